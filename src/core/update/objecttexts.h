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
// side is shown). The change script is the create, change and drop parts
// of the row's class, joined; empty when the two sides do not differ or
// either is a script item or group. Where the current database lacks a
// base object that its row marks as no factory object, the base object
// stands in for it, so that no script is proposed for it. Raises what the
// change scripts raise.
ObjectTexts ObjectTextsOf(const viewer::TZemra_ViewerInfo &AViewer, int ARowPos, int ACurrentIndex);

} // namespace zemra::update
