// Small schema trees built in code for the update tests.
#pragma once

#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/datatype.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/table.h"
#include "model/textitems.h"

#include <QString>

#include <memory>

namespace zemra::update::test {

// A database with its three leading groups (defaults, rules, types).
std::unique_ptr<model::TZemra_SQLServer> NewDatabase(const QString &AName);

// A table with its four groups and no columns.
model::TZemra_Table *AddTable(model::TZemra_BaseItem *ADatabase, const QString &AName);

// A column; nullable unless ANotNull.
model::TZemra_Column *AddColumn(model::TZemra_Table *ATable, const QString &AName, model::TZemra_DataType AType,
                                int ALen = 0, bool ANotNull = false);

// A default constraint on AColumn with the expression AExpression.
model::TZemra_ConstraintDefault *AddDefault(model::TZemra_Table *ATable, const QString &AName,
                                            model::TZemra_Column *AColumn, const QString &AExpression);

// A check constraint whose create text is ASQL.
model::TZemra_ConstraintCheck *AddCheck(model::TZemra_Table *ATable, const QString &AName, const QString &ASQL);

// A unique index on the columns, with ASQL as its create text.
model::TZemra_Index *AddIndex(model::TZemra_Table *ATable, const QString &AName,
                              const model::TZemra_ColumnArray &AColumns, const QString &ASQL);

// A foreign key from AColumns of AFrom to ARefColumns of ATo, with ASQL as its create text.
model::TZemra_ForeignKey *AddForeignKey(model::TZemra_BaseItem *ADatabase, const QString &AName,
                                        model::TZemra_Table *AFrom, const model::TZemra_ColumnArray &AColumns,
                                        model::TZemra_Table *ATo, const model::TZemra_ColumnArray &ARefColumns,
                                        const QString &ASQL);

model::TZemra_Procedure *AddProcedure(model::TZemra_BaseItem *ADatabase, const QString &AName, const QString &ASQL);

// The snapshot text of a tree: a fingerprint that shows any change to it.
QString TreeText(const model::TZemra_BaseItem &AItem);

// A text file of the test data folder, its line ends as CR LF.
QString ReadGolden(const QString &AName);
// Writes the text to the temporary folder as "zemra-update-" + AName, for inspection.
void WriteActual(const QString &AName, const QString &AText);

} // namespace zemra::update::test
