// Foreign keys: sp_MStablerefs lists the keys on both sides of a table
// into a temporary table; a key between two tables is read with the first
// of them only.
#include "catalog/foreignkeys.h"

#include "catalog/readerhelpers.h"
#include "catalog/tables.h"
#include "db/sqltext.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/database.h"
#include "model/foreignkey.h"
#include "model/table.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace zemra::catalog {

using namespace model;

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int kMaxKeyColumns = 16;
constexpr qint64 kStatusNoCheck = 0x4000;
constexpr qint64 kStatusNotForReplication = 0x200000;

QString Collated(const char *AHead) { return QLatin1String(AHead) + QLatin1String("COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"); }

// The columns of #Sp_MsTableRef, each written after a blank and a tab.
QStringList TempTableColumns()
{
    QStringList r{QStringLiteral("[PK_Table] [sysname] NOT NULL ,"), QStringLiteral("[FK_Table] [sysname] NOT NULL ,"),
                  Collated("[Constraint] [nvarchar] (128) "), QStringLiteral("[status] [int] NULL ,")};
    for (const char *side : {"cKeyCol", "cRefCol"})
        for (int j = 1; j <= kMaxKeyColumns; ++j)
            r << QLatin1String("[") + QLatin1String(side) + QString::number(j) + QLatin1String("] [nvarchar] (132) ")
                     + QLatin1String("COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,");
    r << Collated("[PK_Table_Owner] [nvarchar] (128) ") << Collated("[FK_Table_Owner] [nvarchar] (128) ")
      << QStringLiteral("[DeleteCascade] [int] NULL ,") << QStringLiteral("[UpdateCascade] [int] NULL");
    return r;
}

// Adds the columns named by APrefix1.. of the row to AColumns and returns
// their list text.
QString KeyList(const db::DataSet &ADs, const char *APrefix, const TZemra_Table *ATable, TZemra_ColumnArray &AColumns)
{
    QString r;
    for (int j = 1; j <= kMaxKeyColumns; ++j) {
        const QString name = ADs.AsString(QLatin1String(APrefix) + QString::number(j));
        if (name.isEmpty())
            break;
        const TZemra_Columns *cols = ATable ? ATable->Columns() : nullptr;
        AColumns.push_back(cols ? dynamic_cast<TZemra_Column *>(cols->FindItem(name, ATable->Schema(), nullptr))
                                : nullptr);
        if (j > 1)
            r += u',' + CRLF;
        r += QLatin1String("   ") + sql::BracketName(name);
    }
    return r;
}

// FindItem over the database's children through hashes of folded names:
// every key row asks for its name and its two tables, and a search of all
// children per question makes a load of many tables quadratic. The keys of
// each table are appended to the children, so the index of the last fetch
// is extended over the positions added since; a database other than the
// last one, or children that no longer end as they did, start it again.
// It keeps positions, not items: an answer is always read from the tree.
class TChildIndex
{
public:
    static TChildIndex &Of(const TZemra_Database *ADb)
    {
        thread_local TChildIndex index;
        index.Sync(ADb);
        return index;
    }

    TZemra_BaseItem *Find(const QString &AName, const QString &AOwner, const TZemra_ItemClass *AClass) const
    {
        const QString name = FoldText(AName);
        const int at = AOwner.isEmpty() ? FByName.value(name, -1)
                                        : FByKey.value(Key{name + QChar(0) + FoldText(AOwner), AClass}, -1);
        return at < 0 ? nullptr : FDb->Items(at);
    }

private:
    using Key = QPair<QString, const TZemra_ItemClass *>;

    void Sync(const TZemra_Database *ADb)
    {
        const int n = ADb ? ADb->Count() : 0;
        const int seen = int(FSeen.size());
        if (ADb != FDb || n < seen || (seen > 0 && (ADb->Items(seen - 1) != FSeen.back() || ADb->Items(0) != FSeen[0]))) {
            FDb = ADb;
            FSeen.clear();
            FByName.clear();
            FByKey.clear();
        }
        for (int i = int(FSeen.size()); i < n; ++i) {
            const TZemra_BaseItem *c = ADb->Items(i);
            FSeen.push_back(c);
            if (!c)
                continue;
            const QString name = FoldText(c->Name());
            if (!FByName.contains(name))
                FByName.insert(name, i);
            const Key key{name + QChar(0) + FoldText(c->Schema()), c->ItemType()};
            if (!FByKey.contains(key))
                FByKey.insert(key, i);
        }
    }

    const TZemra_Database *FDb = nullptr;
    std::vector<const TZemra_BaseItem *> FSeen; // compared, never followed
    QHash<QString, int> FByName;
    QHash<Key, int> FByKey;
};

TZemra_Table *FindTable(const TZemra_Database *ADb, const QString &AName, const QString &AOwner)
{
    return ADb ? dynamic_cast<TZemra_Table *>(TChildIndex::Of(ADb).Find(AName, AOwner, &TZemra_Table::StaticClass))
               : nullptr;
}

bool NameTaken(const TZemra_Database *ADb, const QSet<QString> &ARead, const QString &AName)
{
    if (ADb && TChildIndex::Of(ADb).Find(AName, QString(), nullptr))
        return true;
    // A key listed twice for the same table (one referring to its own table).
    return ARead.contains(FoldText(AName));
}

TZemra_ItemList FetchForeignKeys(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_Table *t = TableOf(AParent);
    TZemra_Database *db = AParent->DataBase();
    QString query = ForeignKeysSQL(t->Name(), t->Schema(), QStringList(), false);
    if (db && db->DBVersion().trimmed().toInt() > 8)
        query = QLatin1String(" set fmtonly off") + CRLF + query;
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, query);
    TZemra_ItemList r;
    QSet<QString> read; // the folded names in r
    for (; !ds->Eof(); ds->Next()) {
        const QString name = ds->AsString(QStringLiteral("Constraint"));
        if (SkipName(name, AItemNames) || NameTaken(db, read, name))
            continue;
        read.insert(FoldText(name));
        const QString fOwner = ds->AsString(QStringLiteral("FK_Table_Owner"));
        const QString fName = ds->AsString(QStringLiteral("FK_Table"));
        const QString pOwner = ds->AsString(QStringLiteral("PK_Table_Owner"));
        const QString pName = ds->AsString(QStringLiteral("PK_Table"));
        auto fk = TZemra_BaseItem::Create<TZemra_ForeignKey>(name, fOwner);
        fk->SetParent(db);
        fk->SetP_Table(FindTable(db, pName, pOwner));
        fk->SetF_Table(FindTable(db, fName, fOwner));
        // The tables are named from the row, so that the text stands even
        // when a table is not found.
        const QString fTable = sql::BracketTwoPart(fOwner, fName);
        const QString pTable = sql::BracketTwoPart(pOwner, pName);
        const qint64 status = ds->AsInteger(QStringLiteral("status"));

        QString s = QLatin1String(" ALTER TABLE ") + fTable;
        if (status & kStatusNoCheck)
            s += QLatin1String(" WITH NOCHECK");
        s += QLatin1String(" ADD CONSTRAINT ") + sql::BareOrBracketed(name) + QLatin1String(" FOREIGN KEY (") + CRLF;
        s += KeyList(*ds, "cKeyCol", fk->F_Table(), fk->P_Columns());
        s += CRLF + QLatin1String(" ) REFERENCES ") + pTable + QLatin1String(" (") + CRLF;
        s += KeyList(*ds, "cRefCol", fk->P_Table(), fk->F_Columns());
        s += CRLF + QLatin1String(" )");
        if (ds->AsInteger(QStringLiteral("DeleteCascade")) == 1)
            s += QLatin1String(" ON DELETE CASCADE");
        if (ds->AsInteger(QStringLiteral("UpdateCascade")) == 1)
            s += QLatin1String(" ON UPDATE CASCADE");
        if (status & kStatusNotForReplication)
            s += QLatin1String(" NOT FOR REPLICATION");
        fk->SetSQL_Create(s);
        r.push_back(std::move(fk));
    }
    return r;
}

int CountForeignKeys(const QString &ATableName, const QStringList &AItemNames, TZemra_BaseItem *AParent,
                     const QString &ASchema)
{
    const std::unique_ptr<db::DataSet> ds =
        DatabaseOf(AParent).GetSQLResult(ForeignKeysSQL(ATableName, ASchema, AItemNames, true));
    return CatalogCount(ds.get(), QStringLiteral("Res"), QStringLiteral("foreign keys of table ") + ATableName);
}

QString ForeignKeysOfTableSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    return ForeignKeysSQL(ATableName, ATableSchema, AItemNames, false);
}

} // namespace

QString ForeignKeysSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames,
                       bool ACount)
{
    QString r = QStringLiteral(" if exists (select * from tempdb.dbo.sysobjects where id = "
                               "object_id(N'tempdb.dbo.#Sp_MsTableRef'))"
                               " drop table #Sp_MsTableRef"
                               " CREATE TABLE #Sp_MsTableRef (");
    for (const QString &c : TempTableColumns())
        r += QLatin1String(" \t") + c;
    r += QLatin1String(" ) ON [PRIMARY]"
                       " Insert Into #Sp_MsTableRef");
    // The name argument is parsed by the server as a two-part name.
    r += QLatin1String(" exec sp_MStablerefs N")
         + sql::QuotedLiteral(sql::BareOrBracketed(ATableSchema) + u'.' + sql::BareOrBracketed(ATableName))
         + QLatin1String(", N'actualtables', N'both', null");
    r += ACount ? QLatin1String(" Select Res = Count(*) From #Sp_MsTableRef") : QLatin1String(" Select * From #Sp_MsTableRef");
    if (!AItemNames.isEmpty())
        r += QLatin1String(" Where [Constraint] in(") + QuotedNames(AItemNames) + u')';
    r += QLatin1String(" DROP TABLE #Sp_MsTableRef");
    return r;
}

const TZemra_ClassReader ForeignKeyReader{&TZemra_ForeignKey::StaticClass, &FetchForeignKeys, nullptr, nullptr,
                                          &ForeignKeysOfTableSQL, &CountForeignKeys};

} // namespace zemra::catalog
