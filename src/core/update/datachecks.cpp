// Unique data of keys and indexes, and the related objects and existing
// data of foreign keys.
#include "update/datachecks.h"

#include "update/relatedchecker.h"

#include "model/database.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/table.h"

#include "db/sqltext.h"

#include <functional>

namespace zemra::update {

using namespace zemra::model;

namespace {

// Builds and runs the queries that decide whether a unique key, an index or a foreign key can be
// created on the database being updated. Each query has its own text builder, and the matching
// check reads one named column of the answer. In foreign keys, P_Columns are columns of F_Table
// and F_Columns are columns of P_Table, paired by position, so the lists must keep their order.
// Failed foreign key checks are logged together with the statement that was held back.
const QString CRLF = QStringLiteral("\r\n");

// A null column gives an empty name instead of being left out, so positions still pair up with the
// other list of a foreign key.
QStringList Names(const TZemra_ColumnArray &AColumns)
{
    QStringList r;
    for (const TZemra_Column *c : AColumns)
        r << (c ? c->Name() : QString());
    return r;
}

QStringList Bracketed(const TZemra_ColumnArray &AColumns)
{
    QStringList r;
    for (const QString &n : Names(AColumns))
        r << sql::BracketName(n);
    return r;
}

QString TableName(const TZemra_Table *ATable) { return ATable ? ATable->NameFullBracket() : QString(); }

void AddMessage(TZemra_Database &ADatabase, const QString &AMessage, const QString &AStatement, const QString &AError)
{
    ADatabase.SQLSaver().AddMessage(db::TSQLSaver::MessageBlock(AMessage, AStatement), AError);
}

// The pairs of key columns, "L.p Op R.f", joined with ASeparator.
QString Terms(const QStringList &ALeft, const QStringList &ARight, const std::function<QString(int)> &ATerm,
              const QString &ASeparator)
{
    // The number of terms comes from ALeft alone, so a callback that indexes the right list needs
    // it to be at least as long.
    QStringList r;
    for (int i = 0; i < ALeft.size(); ++i)
        r << ATerm(i);
    return r.join(ASeparator);
}

} // namespace

QString IsDataUniqueSQL(const TZemra_BaseIndex &K)
{
    // For columns A and B the grouping is by [A],[B], and a group of two rows gives C = 1. Group
    // by puts nulls together, so two rows with null keys count as duplicates, just as a SQL Server
    // unique index treats them.
    const QString cols = Bracketed(K.Columns()).join(u',');
    return QLatin1String(" if Exists( Select ") + cols + QLatin1String(", C = Count(*) From ") + TableName(K.Table())
           + QLatin1String(" Group by ") + cols
           + QLatin1String(" Having Count(*) > 1) Select C = 1 else Select C = 0");
}

bool IsDataUnique(const TZemra_BaseIndex &K, TZemra_Database &ADataBase)
{
    if (!K.Unique())
        return true;
    const QVariantList v = ADataBase.GetSQLResult(QStringList{QStringLiteral("C")}, IsDataUniqueSQL(K));
    // Only a clear 0 lets a unique index be created.
    return !v.isEmpty() && !v[0].isNull() && v[0].toInt() == 0;
}

QString RelatedCheckerCallSQL(const TZemra_ForeignKey &FK)
{
    // Table names go in bracketed and column names bare, joined by commas, each list as one quoted
    // literal. The order is F_Table, P_Columns, P_Table, F_Columns.
    return QLatin1String("Exec ") + Zemra_ForeignKeyCheckerName + u' ' + sql::QuotedNLiteral(TableName(FK.F_Table()))
           + QLatin1String(", ") + sql::QuotedNLiteral(Names(FK.P_Columns()).join(u',')) + QLatin1String(", ")
           + sql::QuotedNLiteral(TableName(FK.P_Table())) + QLatin1String(", ")
           + sql::QuotedNLiteral(Names(FK.F_Columns()).join(u',')) + u' ';
}

bool NotExistsRelatedsDB_Exists(const TZemra_ForeignKey &FK, TZemra_Database &ADatabase)
{
    QString M;
    // Captures M by reference, so the message shows what M holds when the report is made, not when
    // the lambda is defined.
    auto report = [&] {
        const QString what = M + QLatin1String(" not exists in new arrangement!");
        AddMessage(ADatabase, what, FK.SQL_AddForUpdate(),
                   QLatin1String("Foreign key ") + FK.NameBracket() + QLatin1String("not created becoause ") + what);
    };
    try {
        if (RelatedChecker_Create(FK, ADatabase)) {
            const QVariantList v = ADatabase.GetSQLResult(QStringList{QStringLiteral("M")}, RelatedCheckerCallSQL(FK));
            M = v.isEmpty() || v[0].isNull() ? QString() : v[0].toString();
            // An empty M means the checker found nothing missing. This is the only path that
            // answers false.
            if (M.isEmpty())
                return false;
        }
    } catch (...) {
        report();
        throw;
    }
    report();
    return true;
}

bool NotExistsRelateds_Exists(const TZemra_BaseItem &AItem, TZemra_Database &ADatabase)
{
    // The foreign key test comes first, so that a foreign key gets the full check and not just the
    // table lookup below.
    if (const auto *fk = dynamic_cast<const TZemra_ForeignKey *>(&AItem))
        return NotExistsRelatedsDB_Exists(*fk, ADatabase);
    if (dynamic_cast<const TZemra_Constraint *>(&AItem)) {
        const TZemra_Table *t = AItem.Table();
        return !t || !ADatabase.FindItem(t->Name(), t->Schema(), &TZemra_Table::StaticClass);
    }
    return false;
}

QString ErrorInExistingDataSQL(const TZemra_ForeignKey &FK)
{
    const QStringList p = Bracketed(FK.P_Columns());
    const QStringList f = Bracketed(FK.F_Columns());
    // Cutting both lists to the shorter length keeps every pn[i] and fn[i] in the callbacks within
    // range.
    const int n = int(std::min(p.size(), f.size()));
    const QStringList pn = p.mid(0, n), fn = f.mid(0, n);
    QString r = QLatin1String(" Declare @Res Int") + CRLF + QLatin1String(" Select @Res = 0") + CRLF
                + QLatin1String(" Select Top 1 @Res = 1") + CRLF;
    r += QLatin1String(" From ") + TableName(FK.F_Table()) + QLatin1String(" d") + CRLF;
    r += QLatin1String("   Left Join ") + TableName(FK.P_Table()) + QLatin1String(" m") + CRLF;
    r += QLatin1String("     On ")
         + Terms(pn, fn, [&](int i) { return QLatin1String("d.") + pn[i] + QLatin1String(" = m.") + fn[i]; },
                 QLatin1String(" And ") + CRLF + QString(8, u' '))
         + CRLF;
    // A row d without a match has nulls in all columns of m. The parentheses keep the Or terms
    // together, since And binds tighter in SQL. The Is Not Null terms then leave out rows with a
    // null in any key column, which a foreign key does not check.
    r += QLatin1String(" Where (")
         + Terms(pn, fn, [&](int i) { return QLatin1String("m.") + fn[i] + QLatin1String(" Is Null"); },
                 QLatin1String(" Or ") + CRLF + QString(7, u' '))
         + u')' + CRLF;
    r += QLatin1String("   And ")
         + Terms(pn, fn, [&](int i) { return QLatin1String("d.") + pn[i] + QLatin1String(" Is Not Null"); },
                 QLatin1String(" And ") + CRLF + QString(7, u' '))
         + CRLF;
    r += QLatin1String(" Select Res = @Res") + CRLF;
    return r;
}

bool ErrorInExistingData(const TZemra_ForeignKey &FK, TZemra_Database &ADatabase)
{
    const QVariantList v = ADatabase.GetSQLResult(QStringList{QStringLiteral("Res")}, ErrorInExistingDataSQL(FK));
    // Only a clear 1 counts as broken data; no row or a null answers false, the opposite of
    // IsDataUnique, where a missing answer blocks the index.
    if (v.isEmpty() || v[0].isNull() || v[0].toInt() != 1)
        return false;
    AddMessage(ADatabase, Zemra_ExistingDataMessage, FK.SQL_AddForUpdate(), Zemra_ExistingDataMessage);
    return true;
}

} // namespace zemra::update
