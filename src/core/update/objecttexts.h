// The SQL texts shown side by side for one object row of the viewer: the
// base database's text, the current database's text and the change script
// from the one to the other.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_BaseItem;
}
namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::update {

struct ObjectTexts
{
    QString Base;
    QString Current;
    QString ChangeScript;
};

// The create script, two line breaks and the after-create script of the
// item; empty for no item, a placeholder, a script item or a script group.
QString ObjectText(const model::TZemra_BaseItem *AItem);

// The texts of the row at ARowPos of the viewer's master table, with the
// database at ACurrentIndex as the current one (-1: none, only the base
// side is shown). The change script is the one of the update's step for the
// row (updateplan.h), written by the row's class: from the base object to
// what the update makes of it. Of the members of a table that only the
// base has, a column whose base row says "Is Fact" False is the user's own
// and kept (no script); every other one is dropped. Empty when either side
// is a script item or group. Raises what the change scripts raise.
ObjectTexts ObjectTextsOf(const viewer::TZemra_ViewerInfo &AViewer, int ARowPos, int ACurrentIndex);

} // namespace zemra::update
