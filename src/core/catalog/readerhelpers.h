// Helpers shared by the catalog readers: running a catalog query on an
// item's database, the row filter by name, joining texts stored in pieces,
// counting the rows of a query, and reading under another schema.
#pragma once

#include "catalog/reader.h"
#include "db/dataset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::catalog {

// Gives the item another schema for a read (the readers take the schema of
// what they read from the database item) and restores the old one when the
// read ends, however it ends.
class TSchemaGuard
{
public:
    TSchemaGuard(TZemra_BaseItem &AItem, const QString &ASchema) : FItem(AItem), FSaved(AItem.Schema())
    {
        FItem.SetSchema(ASchema);
    }
    ~TSchemaGuard() { FItem.SetSchema(FSaved); }
    TSchemaGuard(const TSchemaGuard &) = delete;
    TSchemaGuard &operator=(const TSchemaGuard &) = delete;

private:
    TZemra_BaseItem &FItem;
    QString FSaved;
};

// The database of AItem; raises EZemra_Error when it has none.
model::TZemra_Database &DatabaseOf(const TZemra_BaseItem *AItem);

// Runs the query on AItem's database (logged there) and answers its last
// result set; an empty data set when the batch had none.
std::unique_ptr<db::DataSet> RunCatalogQuery(const TZemra_BaseItem *AItem, const QString &ASQL,
                                             const QVariantList &AParameters = {});

// True when a row of that name is to be skipped: ANames is not empty and
// holds no entry equal to AName ignoring case (IndexOfName below -1).
bool SkipName(const QString &AName, const QStringList &ANames);

// The names as a quoted in-list body: 'a','b' (quotes inside doubled).
QString QuotedNames(const QStringList &ANames);

// Texts stored in pieces, one row per piece in piece order: the text of the
// current row and of every following row whose AField equals the current
// row's ignoring case. The cursor ends on the first row of the next item
// (or at the end).
QString JoinPieces(db::DataSet &ADs, const QString &ANameField, const QString &ATextField);

// The query without a trailing ORDER BY of its outer level: everything
// before the last " order " (blank kept), unless a ")" follows it.
QString RemoveOrderBy(const QString &ASQL);

// " Select Res = Count(*) From (" + query without its ORDER BY + ") a"; the
// declarations a query opens with (up to its first Select) stay in front.
QString CountQuery(const QString &ASQL);
// Runs CountQuery on AParent's database and answers field "Res" as a
// count (CatalogCount); AWhat names what is counted in its errors.
int CountRows(const QString &ASQL, const TZemra_BaseItem *AParent, const QString &AWhat = QString());

// More objects of one kind than any database holds: a count above this
// comes from a broken or hostile server.
inline constexpr qint64 kMaxCatalogCount = 100'000'000;

// The count in field AField of the first row of ADs, the answer to the
// count of AWhat: a whole number from 0 to kMaxCatalogCount. No result or
// no row counts 0; anything else raises EZemra_Error saying which count
// answered what.
int CatalogCount(const db::DataSet *ADs, const QString &AField, const QString &AWhat);

// Raises EZemra_Error when the result of the query for AWhat lacks one of
// the fields, naming the missing fields and those it has.
void RequireFields(const db::DataSet &ADs, const QStringList &AFields, const QString &AWhat);

// The base counting of a reader: its SQL_FetchAll counted on AParent's
// database; 0 for a reader without a query.
int Count_FetchAll(const TZemra_ClassReader &AReader, const QStringList &AItemNames,
                   TZemra_BaseItem *AParent, const QString &ASchema);
// The base counting as a reader's own Count_FetchAll: &CountOf<AReader>.
template <const TZemra_ClassReader &AReader>
int CountOf(const QStringList &AItemNames, TZemra_BaseItem *AParent, const QString &ASchema)
{
    return Count_FetchAll(AReader, AItemNames, AParent, ASchema);
}
// The same around the table form of the query.
int Count_FetchAllOfTable(const TZemra_ClassReader &AReader, const QString &ATableName,
                          const QStringList &AItemNames, TZemra_BaseItem *AParent, const QString &ASchema);

} // namespace zemra::catalog
