// Small schema trees built in code: a database with its leading groups,
// tables, columns, constraints, indexes, foreign keys and text objects.
// Every object is in schema dbo.
#pragma once

#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/datatype.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zemra::testsupport {

// Appends AItem to AParent as its child and returns it.
template <class T>
T *Adopt(model::TZemra_BaseItem *AParent, std::unique_ptr<T> AItem)
{
    T *r = AItem.get();
    r->SetParent(AParent);
    AParent->Add(std::move(AItem));
    return r;
}

// A database with its three leading groups (defaults, rules, types).
std::unique_ptr<model::TZemra_SQLServer> NewDatabase(const QString &AName);

// A table with its four groups and no columns.
model::TZemra_Table *AddTable(model::TZemra_BaseItem *ADatabase, const QString &AName);
// A table with int columns of the given names and, when APrimaryKey is not
// empty, a primary key of that name on the first column.
model::TZemra_Table *AddTable(model::TZemra_BaseItem *ADatabase, const QString &AName, const QStringList &AColumns,
                              const QString &APrimaryKey = QString());

// A column; nullable unless ANotNull.
model::TZemra_Column *AddColumn(model::TZemra_Table *ATable, const QString &AName, model::TZemra_DataType AType,
                                int ALen = 0, bool ANotNull = false);

// A default constraint on AColumn with the expression AExpression.
model::TZemra_ConstraintDefault *AddDefault(model::TZemra_Table *ATable, const QString &AName,
                                            model::TZemra_Column *AColumn, const QString &AExpression);

// A check constraint whose create text is ASQL.
model::TZemra_ConstraintCheck *AddCheck(model::TZemra_Table *ATable, const QString &AName, const QString &ASQL);

// An index on the columns, with ASQL as its create text.
model::TZemra_Index *AddIndex(model::TZemra_Table *ATable, const QString &AName,
                              const model::TZemra_ColumnArray &AColumns = {}, const QString &ASQL = QString());

// A foreign key from AColumns of AFrom to ARefColumns of ATo, with ASQL as its create text.
model::TZemra_ForeignKey *AddForeignKey(model::TZemra_BaseItem *ADatabase, const QString &AName,
                                        model::TZemra_Table *AFrom, const model::TZemra_ColumnArray &AColumns,
                                        model::TZemra_Table *ATo, const model::TZemra_ColumnArray &ARefColumns,
                                        const QString &ASQL);

model::TZemra_Procedure *AddProcedure(model::TZemra_BaseItem *ADatabase, const QString &AName, const QString &ASQL);

// A user-defined type in the database's type group.
model::TZemra_UserDefinedDataType *AddType(model::TZemra_BaseItem *ADatabase, const QString &AName,
                                           model::TZemra_DataType AType, int ALen, const QString &ASQL);

// A placeholder standing for an object of class AType, appended to AParent.
model::TZemra_Null *AddPlaceholder(model::TZemra_BaseItem *AParent, const model::TZemra_ItemClass *AType,
                                   const QString &AName);

} // namespace zemra::testsupport
