// Primary keys and indexes: one sysindexes row per index with up to 16
// key columns and their sort order; an index keeps the create and drop
// texts built from its row.
#include "catalog/keys.h"

#include "catalog/readerhelpers.h"
#include "catalog/tables.h"
#include "db/sqltext.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/indexes.h"
#include "model/table.h"

namespace zemra::catalog {

using namespace model;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Shared by the query builder and the row reader, so that the Col fields asked for are the ones
// read back.
constexpr int kMaxKeyColumns = 16;

// Gives 3 as "03" and 16 as "16". The query's column aliases and the field names read back both go
// through here, so they must keep the same form.
QString TwoDigits(int AValue) { return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0')); }

// The key-column names of the current row, Col01 onwards.
QStringList KeyColumnNames(const db::DataSet &ADs, int ACount)
{
    // ACount is capped at the 16 fields the query delivers; zero or less gives an empty list.
    QStringList r;
    for (int k = 1; k <= ACount && k <= kMaxKeyColumns; ++k)
        r << ADs.AsString(QLatin1String("Col") + TwoDigits(k));
    return r;
}

// The result has one entry per name, in key order. A name that is not found, or a table without a
// column list, gives a null entry rather than a shorter list, so positions still match the names
// and callers must test each pointer.
TZemra_ColumnArray KeyColumns(const TZemra_Table *ATable, const QStringList &ANames)
{
    TZemra_ColumnArray r;
    const TZemra_Columns *cols = ATable->Columns();
    for (const QString &n : ANames)
        r.push_back(cols ? dynamic_cast<TZemra_Column *>(cols->FindItem(n, ATable->Schema(), nullptr)) : nullptr);
    return r;
}

// "   [A]," CR LF "   [B] DESC": one line per key column.
QString KeyColumnList(const QStringList &ANames, const QString &ADesc)
{
    QString r;
    for (int k = 0; k < ANames.size(); ++k) {
        if (k > 0)
            r += u',' + CRLF;
        r += QLatin1String("   ") + sql::BracketName(ANames[k]);
        // ADesc holds one character per key position, '1' meaning descending. A position beyond
        // its end is written as ascending.
        if (k < ADesc.size() && ADesc.at(k) == u'1')
            r += QLatin1String(" DESC");
    }
    return r;
}

// Sets what primary keys and indexes have in common from the current row. For an index it must run
// before BuildIndexTexts, which takes the clustering, fill factor and sort order from the item.
void FillIndexFields(TZemra_BaseIndex &AIndex, const db::DataSet &ADs, const TZemra_Table *ATable,
                     const QStringList &AKeyNames)
{
    AIndex.SetClustered(ADs.AsInteger(QStringLiteral("IsClustered")) == 1);
    AIndex.SetFillFact(int(ADs.AsInteger(QStringLiteral("OrigFillFactor"))));
    AIndex.SetDesc(ADs.AsString(QStringLiteral("ColDescending")));
    AIndex.SetColumns(KeyColumns(ATable, AKeyNames));
}

// The query is sent without names, and AItemNames is applied to the rows here through SkipName. No
// create or drop text is built for a primary key.
TZemra_ItemList FetchPrimaryKeys(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_Table *t = TableOf(AParent);
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, PrimaryKeySQL(t->Name(), t->Schema(), QStringList()));
    TZemra_ItemList r;
    for (; !ds->Eof(); ds->Next()) {
        const QString name = ds->AsString(QStringLiteral("Name"));
        if (ds->AsInteger(QStringLiteral("IsPrimaryKey")) != 1 || SkipName(name, AItemNames))
            continue;
        auto k = TZemra_BaseItem::Create<TZemra_PrimaryKey>(name, t->Schema());
        k->SetParent(AParent);
        k->SetUnique(true);
        k->SetConstraint(false);
        FillIndexFields(*k, *ds, t, KeyColumnNames(*ds, int(ds->AsInteger(QStringLiteral("ColCount")))));
        r.push_back(std::move(k));
    }
    return r;
}

// The create and drop texts of a UNIQUE constraint or a plain index.
void BuildIndexTexts(TZemra_Index &AIndex, const TZemra_Table &ATable, const QStringList &AKeyNames,
                     bool AComputedKey, bool AIgnoreDupKey, bool APadIndex)
{
    const QString name = sql::BareOrBracketed(AIndex.Name());
    const QString clustered = (AIndex.Clustered() ? QString() : QStringLiteral("NON")) + QLatin1String("CLUSTERED");
    // Holds the key lines and the closing parenthesis; both create texts below supply the opening
    // one.
    const QString keys = CRLF + KeyColumnList(AKeyNames, AIndex.Desc()) + CRLF + QLatin1String(" )");
    // A fill factor of 0 leaves the FILLFACTOR option out.
    const bool fill = AIndex.FillFact() > 0;
    const QString fillText = QLatin1String("FILLFACTOR = ") + QString::number(AIndex.FillFact());
    QString create, drop;
    // A UNIQUE constraint is made and dropped through ALTER TABLE, a plain index through CREATE
    // INDEX and DROP INDEX. AComputedKey and APadIndex affect the plain index only.
    if (AIndex.Constraint()) {
        create = QLatin1String(" ALTER TABLE ") + ATable.NameFullBracket() + QLatin1String(" ADD CONSTRAINT ") + name
                 + QLatin1String(" UNIQUE ") + clustered + QLatin1String(" (") + keys;
        // WITH is written only when an option follows, and the comma only when both do: fill
        // factor 80 with duplicate keys ignored gives WITH FILLFACTOR = 80, then IGNORE_DUP_KEY.
        if (fill || AIgnoreDupKey) {
            create += QLatin1String(" WITH");
            if (fill)
                create += u' ' + fillText;
            if (AIgnoreDupKey)
                create += (fill ? QStringLiteral(", ") : QString()) + QLatin1String(" IGNORE_DUP_KEY");
        }
        create += QLatin1String(" ON [PRIMARY]");
        drop = QLatin1String(" SET ARITHABORT OFF") + CRLF + QLatin1String(" ALTER TABLE ") + ATable.NameFullBracket()
               + QLatin1String(" DROP CONSTRAINT ") + name + CRLF + QLatin1String(" SET ARITHABORT ON");
    } else {
        const QString table = sql::BareOrBracketed(ATable.Schema()) + u'.' + sql::BareOrBracketed(ATable.Name());
        // SQL Server demands these settings ON when an index is created on a computed column. Go
        // is a batch separator for client tools and no SQL statement, so whatever runs this text
        // has to split it there.
        if (AComputedKey)
            create = QLatin1String(" set ANSI_PADDING, ANSI_WARNINGS, CONCAT_NULL_YIELDS_NULL, ARITHABORT, "
                                   "QUOTED_IDENTIFIER, ANSI_NULLS ON")
                     + CRLF + QLatin1String(" Go") + CRLF;
        // Appended, not assigned, as the text may already begin with the settings above.
        create += QLatin1String(" CREATE ") + (AIndex.Unique() ? QStringLiteral("UNIQUE ") : QString()) + clustered
                  + QLatin1String(" INDEX ") + name + QLatin1String(" ON ") + table + QLatin1String(" (") + keys;
        if (fill || AIgnoreDupKey || APadIndex) {
            create += QLatin1String(" WITH ");
            if (fill)
                create += fillText;
            if (AIgnoreDupKey)
                create += (fill ? QStringLiteral(", ") : QString()) + QLatin1String(" IGNORE_DUP_KEY");
            // The comma depends on either earlier option being present. With no fill factor, but
            // with the other two options, the list is IGNORE_DUP_KEY, PAD_INDEX.
            if (APadIndex)
                create += (fill || AIgnoreDupKey ? QStringLiteral(", ") : QString()) + QLatin1String("PAD_INDEX");
        }
        create += QLatin1String(" ON [PRIMARY]");
        drop = QLatin1String(" DROP INDEX ") + table + u'.' + name;
    }
    AIndex.SetSQL_Create(create);
    AIndex.SetSQL_Drop(drop);
}

// Reads the table's indexes other than its primary key, UNIQUE constraints included. The table's
// columns must be loaded first, as the key columns are looked up in them.
TZemra_ItemList FetchIndexes(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_Table *t = TableOf(AParent);
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, IndexSQL(t->Name(), t->Schema(), QStringList()));
    TZemra_ItemList r;
    for (; !ds->Eof(); ds->Next()) {
        const QString name = ds->AsString(QStringLiteral("Name"));
        const int colCount = int(ds->AsInteger(QStringLiteral("ColCount")));
        // A heap's entry has no key columns.
        if (SkipName(name, AItemNames) || colCount <= 0)
            continue;
        auto i = TZemra_BaseItem::Create<TZemra_Index>(name, t->Schema());
        i->SetParent(AParent);
        i->SetUnique(ds->AsInteger(QStringLiteral("IsUnique")) == 1);
        i->SetConstraint(ds->AsInteger(QStringLiteral("IsConstraint")) == 1);
        const QStringList keyNames = KeyColumnNames(*ds, colCount);
        FillIndexFields(*i, *ds, t, keyNames);
        // One key column with a formula is enough. Columns that were not found are null here and
        // count as not computed.
        bool computed = false;
        for (const TZemra_Column *c : i->Columns())
            computed = computed || (c && !c->Formula().isEmpty());
        BuildIndexTexts(*i, *t, keyNames, computed, ds->AsInteger(QStringLiteral("IgnoreDupKey")) == 1,
                        ds->AsInteger(QStringLiteral("IsPadIndex")) == 1);
        r.push_back(std::move(i));
    }
    return r;
}

} // namespace

// Returns a batch that ends inside its Where clause, so that PrimaryKeySQL and IndexSQL can append
// further And conditions. Anything added after that clause here, such as an Order By, would break
// them.
QString BaseIndexSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    QString r = QStringLiteral(" Declare @t_Id int, @tablename nvarchar(517)");
    // Quoted twice: brackets make the two-part name that Object_Id and index_col parse, and the
    // literal quoting then protects the whole as a string.
    r += QLatin1String(" Set @TableName = N")
         + sql::QuotedLiteral(sql::BracketTwoPart(ATableSchema, ATableName));
    // Constraints are told from plain indexes by name: an index counts as one when a PK or UQ
    // object of the same table bears its name.
    r += QLatin1String(" Set @t_Id = Object_Id(@TableName)"
                       " Select i.Name"
                       "   , IsConstraint = Case When i.Name in( Select Name From SysObjects o Where o.parent_obj = "
                       "@t_Id And o.xtype in ('PK', 'UQ')) Then 1 Else 0 End"
                       "   , IsPrimaryKey = Case When i.Name in( Select Name From SysObjects o Where o.parent_obj = "
                       "@t_Id And o.xtype in ('PK')) Then 1 Else 0 End"
                       "   , IsClustered = IndexProperty(@t_Id, i.Name, 'IsClustered')"
                       "   , IgnoreDupKey = CASE WHEN (i.status & 0x1)=0 THEN 0 ELSE 1 END"
                       "   , i.OrigFillFactor"
                       "   , IsUnique = IndexProperty(@t_Id, i.Name, 'IsUnique')"
                       "   , IsPadIndex = IndexProperty(@t_Id, i.Name, 'IsPadIndex')"
                       "   , ColCount = Case");
    // Tests from 16 down, and the first position that has a column wins. For a key of three
    // columns 16 to 04 are null and 03 answers, so ColCount is 3. Counting upwards would stop at 1
    // for every key. With no key column the Case gives null.
    for (int k = kMaxKeyColumns; k >= 1; --k)
        r += QLatin1String("       When index_col(@tablename, i.indid, ") + TwoDigits(k)
             + QLatin1String(") is not Null Then ") + TwoDigits(k);
    r += QLatin1String("     End"
                       "   , ColDescending =");
    // Joins one '0' or '1' per position into a text of 16 characters, whatever the key's length. A
    // key on A and B DESC gives 01 followed by fourteen zeros, which KeyColumnList reads by
    // position.
    for (int k = 1; k <= kMaxKeyColumns; ++k)
        r += QLatin1String("       Case When Indexkey_Property(@t_Id, i.indid, ") + TwoDigits(k)
             + QLatin1String(", 'IsDescending') = 1 Then '1' Else '0' End")
             + (k < kMaxKeyColumns ? QStringLiteral(" +") : QString());
    for (int k = 1; k <= kMaxKeyColumns; ++k)
        r += QLatin1String("   , Col") + TwoDigits(k) + QLatin1String(" = index_col(@tablename, i.indid, ")
             + TwoDigits(k) + u')';
    // SysIndexes also lists column statistics, which are no indexes and are left out here.
    r += QLatin1String("   , i.indId"
                       " From SysIndexes i"
                       " Where id = @t_Id"
                       "   and IndexProperty(@t_Id, i.Name, 'IsStatistics') = 0");
    if (!AItemNames.isEmpty())
        r += QLatin1String(" and i.name in(") + QuotedNames(AItemNames) + u')';
    return r;
}

// Narrows the shared query to indexes named like a PK constraint of the table. It relies on @t_Id,
// which the shared part declares and sets.
QString PrimaryKeySQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    return BaseIndexSQL(ATableName, ATableSchema, AItemNames)
           + QLatin1String(" And( i.Name in( Select Name From SysObjects o"
                           " Where o.parent_obj = @t_Id And o.xtype in ('PK')))");
}

// The exact opposite of the PrimaryKeySQL condition, so an index of the table appears in one of
// the two listings and not in both.
QString IndexSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    return BaseIndexSQL(ATableName, ATableSchema, AItemNames)
           + QLatin1String(" And( i.Name Not in( Select Name From SysObjects o Where o.parent_obj = @t_Id And o.xtype "
                           "in ('PK')))");
}

// The entries go by position: the item class, the function called as FetchAll, two places left
// null, and the query that lists one table's items.
const TZemra_ClassReader PrimaryKeyReader{&TZemra_PrimaryKey::StaticClass, &FetchPrimaryKeys, nullptr, nullptr,
                                          &PrimaryKeySQL};
const TZemra_ClassReader IndexReader{&TZemra_Index::StaticClass, &FetchIndexes, nullptr, nullptr, &IndexSQL};

} // namespace zemra::catalog
