// Shared reader helpers.
#include "catalog/readerhelpers.h"

#include "db/sqltext.h"
#include "model/database.h"

#include <algorithm>

namespace zemra::catalog {

using model::EZemra_Error;
using model::TZemra_Database;

// Runs catalog queries on the database an item belongs to and turns the answers into data sets,
// joined texts and checked counts. The query runners go through DatabaseOf, so an item without a
// database raises before any SQL is sent. A count flows from Count_FetchAll or
// Count_FetchAllOfTable into CountRows, which wraps the reader's own query with CountQuery and
// hands the answer to CatalogCount for checking. Nothing is kept between calls, but JoinPieces
// moves the cursor of the data set it is given.
TZemra_Database &DatabaseOf(const TZemra_BaseItem *AItem)
{
    TZemra_Database *db = AItem ? AItem->DataBase() : nullptr;
    if (!db)
        throw EZemra_Error(QStringLiteral("The item belongs to no database."));
    return *db;
}

std::unique_ptr<db::DataSet> RunCatalogQuery(const TZemra_BaseItem *AItem, const QString &ASQL,
                                             const QVariantList &AParameters)
{
    std::unique_ptr<db::DataSet> r = DatabaseOf(AItem).GetSQLResult(ASQL, AParameters);
    // With an empty data set in place of null, callers can loop on Eof() without a null test.
    if (!r)
        r = std::make_unique<db::DataSet>();
    r->First();
    return r;
}

// The bound is -1 and not 0 because an empty list means "no filter" and must skip nothing.
bool SkipName(const QString &AName, const QStringList &ANames) { return model::IndexOfName(AName, ANames) < -1; }

QString QuotedNames(const QStringList &ANames)
{
    // No names give an empty string, and "in()" is not valid SQL, so callers leave the whole
    // condition out for an empty list.
    QStringList r;
    r.reserve(ANames.size());
    for (const QString &n : ANames)
        r << sql::QuotedNLiteral(n);
    return r.join(u',');
}

QString JoinPieces(db::DataSet &ADs, const QString &ANameField, const QString &ATextField)
{
    if (ADs.Eof())
        return QString();
    const QString name = ADs.AsString(ANameField);
    QString r = ADs.AsString(ATextField);
    ADs.Next();
    // Rows of one name must be adjacent. Rows (v1, "ab"), (V1, "cd"), (v2, "x") give "abcd" and
    // leave the cursor on v2, so a calling loop must not call Next() again.
    while (!ADs.Eof() && model::SameText(ADs.AsString(ANameField), name)) {
        r += ADs.AsString(ATextField);
        ADs.Next();
    }
    return r;
}

QString RemoveOrderBy(const QString &ASQL)
{
    // Searching the reversed text finds the last match first. Only this copy is lowered; the cut
    // is made in ASQL, which keeps its case.
    QString rev = ASQL.toLower();
    std::reverse(rev.begin(), rev.end());
    const qsizetype pp = rev.indexOf(u')') + 1;                 // 1-based, 0 when absent
    const qsizetype po = rev.indexOf(QLatin1String(" redro ")) + 1;
    // A ")" nearer the end than the last " order " means that the ORDER BY may sit inside
    // parentheses, so the query stays whole.
    if (po == 0 || (pp != 0 && pp < po))
        return ASQL;
    // For "select a from t order by a" (26 characters) po is 5, so 16 characters stay: "select a
    // from t" and its blank.
    return ASQL.left(ASQL.size() - po - 5);
}

// Where the select of a query that opens with declarations begins: the
// blank before its first "Select" outside string literals; 0 for any other
// query.
static qsizetype DeclarationsEnd(const QString &ASQL)
{
    if (!ASQL.trimmed().startsWith(QLatin1String("declare "), Qt::CaseInsensitive))
        return 0;
    bool inLiteral = false;
    for (qsizetype i = 0; i < ASQL.size(); ++i) {
        const QChar c = ASQL.at(i);
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == u'\'') {
            inLiteral = !inLiteral;
            continue;
        }
        if (!inLiteral && c.isSpace() && ASQL.mid(i + 1, 7).compare(QLatin1String("select "), Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

QString CountQuery(const QString &ASQL)
{
    // Declarations cannot stand inside the derived table: they stay in front.
    const qsizetype body = DeclarationsEnd(ASQL);
    // "declare @n int select a from t order by a" becomes "declare @n int Select Res = Count(*)
    // From ( select a from t ) a". The ORDER BY has to go because SQL Server refuses one in a
    // derived table without TOP or the like.
    return ASQL.left(body) + QStringLiteral(" Select Res = Count(*) From (") + RemoveOrderBy(ASQL.mid(body))
           + QStringLiteral(") a");
}

int CountRows(const QString &ASQL, const TZemra_BaseItem *AParent, const QString &AWhat)
{
    const std::unique_ptr<db::DataSet> ds = DatabaseOf(AParent).GetSQLResult(CountQuery(ASQL));
    return CatalogCount(ds.get(), QStringLiteral("Res"), AWhat.isEmpty() ? QStringLiteral("rows") : AWhat);
}

int CatalogCount(const db::DataSet *ADs, const QString &AField, const QString &AWhat)
{
    if (!ADs || ADs->FieldCount() == 0)
        return 0;
    // Checked before the row count, so an answer of the wrong shape raises even when it is empty,
    // and FindField below is sure to find the field.
    RequireFields(*ADs, {AField}, QStringLiteral("the count of ") + AWhat);
    if (ADs->RecordCount() == 0)
        return 0;
    const QVariant v = ADs->ValueAt(0, ADs->FindField(AField));
    if (v.isNull())
        return 0;
    bool ok = false;
    // Read as 64 bits so that the range is tested before the value is narrowed to int. QVariant
    // converts a double such as 2.5 with ok true, hence the search for a point in its text.
    const qint64 n = v.toLongLong(&ok);
    // A fraction or a text is no count either.
    if (!ok || v.toString().contains(u'.') || n < 0 || n > kMaxCatalogCount)
        throw EZemra_Error(QStringLiteral("The server answered \"%1\" to the count of %2: no count of objects "
                                          "(a whole number from 0 to %3). The load is stopped.")
                               .arg(v.toString().left(40), AWhat)
                               .arg(kMaxCatalogCount));
    return int(n);
}

void RequireFields(const db::DataSet &ADs, const QStringList &AFields, const QString &AWhat)
{
    // Gathered in full before raising, so that one error names every missing field.
    QStringList missing;
    for (const QString &f : AFields)
        if (ADs.FindField(f) < 0)
            missing << f;
    if (missing.isEmpty())
        return;
    const QStringList has = ADs.FieldNames();
    throw EZemra_Error(QStringLiteral("The server's answer to the query for %1 has no field %2 (it has %3). The load "
                                      "is stopped.")
                           .arg(AWhat, missing.join(QStringLiteral(", ")),
                                has.isEmpty() ? QStringLiteral("no fields") : has.join(QStringLiteral(", "))));
}

// How errors name what a reader counts: its item class.
static QString ReaderWhat(const TZemra_ClassReader &AReader)
{
    return AReader.Class ? AReader.Class->Name() : QStringLiteral("rows");
}

int Count_FetchAll(const TZemra_ClassReader &AReader, const QStringList &AItemNames, TZemra_BaseItem *AParent,
                   const QString &ASchema)
{
    if (!AReader.SQL_FetchAll)
        return 0;
    return CountRows(AReader.SQL_FetchAll(AItemNames, ASchema), AParent, ReaderWhat(AReader));
}

int Count_FetchAllOfTable(const TZemra_ClassReader &AReader, const QString &ATableName,
                          const QStringList &AItemNames, TZemra_BaseItem *AParent, const QString &ASchema)
{
    if (!AReader.SQL_FetchAllOfTable)
        return 0;
    // The table form takes the schema before the names, the reverse of SQL_FetchAll.
    return CountRows(AReader.SQL_FetchAllOfTable(ATableName, ASchema, AItemNames), AParent,
                     ReaderWhat(AReader) + QStringLiteral(" of table ") + ATableName);
}

} // namespace zemra::catalog
