// Change scripts: the SQL that turns an object of the base tree into the
// object of the same kind and name in the current tree, per item class
// (the general form, groups, columns and tables with their rebuild), and
// the text helpers the scripts are joined with.
#pragma once

#include "db/sqltext.h"

#include <QString>
#include <QStringList>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Column;
struct TZemra_ItemClass;
} // namespace zemra::model

namespace zemra::update {

// The line break of every generated script.
inline const QString Zemra_CrLf = QStringLiteral("\r\n");

using sql::SQLMerge;

// Appends CR LF and ASQL to AResult when ASQL is not blank.
void AddLine(QString &AResult, const QString &ASQL);

// [AOwner].[AName] of AItem, its own schema or name standing in for a blank argument.
QString GetNameBy(const model::TZemra_BaseItem &AItem, const QString &AName, const QString &AOwner = QString());

// The three parts of a change script: create, change, drop.
struct TZemra_Leakage
{
    QString Create;
    QString Change;
    QString Drop;
    // SQLMerge of the three in the order create, change, drop.
    QString Merged() const;
};

// The change script from AFrom (the base object) to AChangeTo (the current
// one) as the class AClass writes it: its table, column or group form, or
// the general form for every other class. Either side may be null or a
// placeholder. The outputs are cleared first. True when the two sides
// differ; a table whose columns are equal answers false. Items changed
// while the script is made (names, lengths, identity) are restored before
// it returns, also when it raises.
bool SQL_Leakage(const model::TZemra_ItemClass *AClass, model::TZemra_BaseItem *AFrom,
                 model::TZemra_BaseItem *AChangeTo, QString &oCreate, QString &oChange, QString &oDrop);

// The same with the class of whichever side is given (a placeholder
// answers the class it stands for).
bool SQL_Leakage(model::TZemra_BaseItem *AFrom, model::TZemra_BaseItem *AChangeTo, QString &oCreate,
                 QString &oChange, QString &oDrop);
bool SQL_Leakage(model::TZemra_BaseItem *AFrom, model::TZemra_BaseItem *AChangeTo, TZemra_Leakage &oLeakage);

// A base column that the user added to the base database: its row in the
// base's viewer says it is not a factory column. A rebuild keeps such a
// column when the current table lacks it; without a row it is not one.
bool IsUserAddedColumn(const model::TZemra_Column *E);

// The name of the table a rebuild creates before it takes the old name.
QString RebuildTempName(const QString &ATableName);

} // namespace zemra::update
