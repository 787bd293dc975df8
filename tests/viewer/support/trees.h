// The shared schema trees, and how the viewer tests read a viewer's rows.
#pragma once

#include "model/schematrees.h"

#include <QString>

namespace zemra::viewer::test {
using namespace zemra::testsupport;
} // namespace zemra::viewer::test

namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::viewer::test {

// Every row of table 0 in Id order, one line each: Id, Parent,
// RowChildCount, Level, Type, Owner, Name, then the equality of every
// loaded database, separated by blanks ("-" for an empty field).
QString RowsText(const TZemra_ViewerInfo &AViewer);
// The row position of the first row with that name and level; -1 when none.
int RowOf(const TZemra_ViewerInfo &AViewer, const QString &AName, int ALevel);

} // namespace zemra::viewer::test
