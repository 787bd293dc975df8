// Shared reader helpers.
#include "catalog/readerhelpers.h"

#include "db/sqltext.h"
#include "model/database.h"

#include <algorithm>

namespace zemra::catalog {

using model::EZemra_Error;
using model::TZemra_Database;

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
    if (!r)
        r = std::make_unique<db::DataSet>();
    r->First();
    return r;
}

bool SkipName(const QString &AName, const QStringList &ANames) { return model::IndexOfName(AName, ANames) < -1; }

QString QuotedNames(const QStringList &ANames)
{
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
    while (!ADs.Eof() && model::SameText(ADs.AsString(ANameField), name)) {
        r += ADs.AsString(ATextField);
        ADs.Next();
    }
    return r;
}

QString RemoveOrderBy(const QString &ASQL)
{
    QString rev = ASQL.toLower();
    std::reverse(rev.begin(), rev.end());
    const qsizetype pp = rev.indexOf(u')') + 1;                 // 1-based, 0 when absent
    const qsizetype po = rev.indexOf(QLatin1String(" redro ")) + 1;
    if (po == 0 || (pp != 0 && pp < po))
        return ASQL;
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
    return ASQL.left(body) + QStringLiteral(" Select Res = Count(*) From (") + RemoveOrderBy(ASQL.mid(body))
           + QStringLiteral(") a");
}

int CountRows(const QString &ASQL, const TZemra_BaseItem *AParent)
{
    const QVariantList v = DatabaseOf(AParent).GetSQLResult(QStringList{QStringLiteral("Res")}, CountQuery(ASQL));
    return v.isEmpty() ? 0 : v[0].toInt();
}

int Count_FetchAll(const TZemra_ClassReader &AReader, const QStringList &AItemNames, TZemra_BaseItem *AParent,
                   const QString &ASchema)
{
    if (!AReader.SQL_FetchAll)
        return 0;
    return CountRows(AReader.SQL_FetchAll(AItemNames, ASchema), AParent);
}

int Count_FetchAllOfTable(const TZemra_ClassReader &AReader, const QString &ATableName,
                          const QStringList &AItemNames, TZemra_BaseItem *AParent, const QString &ASchema)
{
    if (!AReader.SQL_FetchAllOfTable)
        return 0;
    return CountRows(AReader.SQL_FetchAllOfTable(ATableName, ASchema, AItemNames), AParent);
}

} // namespace zemra::catalog
