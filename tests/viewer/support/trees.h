// Small schema trees built in code for the viewer tests.
#pragma once

#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"

#include <QStringList>

#include <memory>

namespace zemra::viewer::test {

// A database with its three leading groups (defaults, rules, types).
std::unique_ptr<model::TZemra_SQLServer> NewDatabase(const QString &AName);

// A table with the given columns, its four groups and, when APrimaryKey is
// not empty, a primary key of that name on the first column.
model::TZemra_Table *AddTable(model::TZemra_BaseItem *ADatabase, const QString &AName, const QStringList &AColumns,
                              const QString &APrimaryKey = QString());
model::TZemra_Index *AddIndex(model::TZemra_Table *ATable, const QString &AName);
model::TZemra_Procedure *AddProcedure(model::TZemra_BaseItem *ADatabase, const QString &AName, const QString &ASQL);
model::TZemra_UserDefinedDataType *AddType(model::TZemra_BaseItem *ADatabase, const QString &AName,
                                           model::TZemra_DataType AType, int ALen, const QString &ASQL);
// A placeholder standing for an object of class AType, appended to AParent.
model::TZemra_Null *AddPlaceholder(model::TZemra_BaseItem *AParent, const model::TZemra_ItemClass *AType,
                                   const QString &AName);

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
