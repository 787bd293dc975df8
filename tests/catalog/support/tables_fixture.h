// A database item on the fake server, with the three groups a load reads
// first, and rows as the table catalog queries answer them.
#pragma once

#include "db/fakeconnection.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/userdatatype.h"

#include <QStringList>
#include <QVariant>

#include <memory>

namespace tables_fixture {

using namespace zemra;

// Builds a strict fake server with a database item on it, and turns short row descriptions into
// the full-width answers of the column, index and foreign key queries. Each row struct's Values()
// yields its values in the order of the matching field list, so a list and its Values() must
// change together. Group() and Member() hand the items they create to the tree under Db and return
// plain pointers for further use.
inline const QString CRLF = QStringLiteral("\r\n");

// Declared first so that the database (and its connection) goes first.
struct CatalogDb
{
    db::FakeServer Server;
    std::unique_ptr<model::TZemra_SQLServer> Db =
        std::make_unique<model::TZemra_SQLServer>(QStringLiteral("Shop"), QStringLiteral("srv"), QStringLiteral("sa"),
                                                  QString());
    // These three point into the tree that Db owns, so they are valid only while Db keeps the
    // groups.
    model::TZemra_Defaults *Defaults = nullptr;
    model::TZemra_Rules *Rules = nullptr;
    model::TZemra_UserDefinedDataTypes *Types = nullptr;

    CatalogDb()
    {
        // The member initialisers have already built Db here; the body adds the groups in the
        // order defaults, rules, types, which is also their order among the database's children.
        Server.SetStrict(true);
        Db->SetDBVersion(QStringLiteral("8"));
        Defaults = Group<model::TZemra_Defaults>(&model::TZemra_Default::StaticClass);
        Rules = Group<model::TZemra_Rules>(&model::TZemra_Rule::StaticClass);
        Types = Group<model::TZemra_UserDefinedDataTypes>(&model::TZemra_UserDefinedDataType::StaticClass);
    }

    template <class G>
    G *Group(const model::TZemra_ItemClass *AMember)
    {
        auto g = model::TZemra_BaseItems::CreateGroup<G>(Db.get(), AMember);
        // Taken before the move, which leaves g without the object.
        G *r = g.get();
        Db->Add(std::move(g));
        return r;
    }

    // AGroup is dereferenced unchecked and must not be null. The parent is set before the group
    // receives the item.
    template <class T>
    T *Member(model::TZemra_BaseItem *AGroup, const QString &AName, const QString &ASchema)
    {
        auto m = model::TZemra_BaseItem::Create<T>(AName, ASchema);
        T *r = m.get();
        m->SetParent(AGroup);
        AGroup->Add(std::move(m));
        return r;
    }
};

// --- Columns ------------------------------------------------------------

inline const QString ColumnFields = QStringLiteral(
    "Text,Rule_FullName,NotForReplication,IsRowGuid,IDENT_INCR,IDENT_SEED,Collation,DefaultName,"
    "TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,ORDINAL_POSITION,COLUMN_DEFAULT,IS_NULLABLE,DATA_TYPE,"
    "CHARACTER_MAXIMUM_LENGTH,NUMERIC_PRECISION,NUMERIC_SCALE,COLLATION_NAME,DOMAIN_NAME");

struct ColumnRow
{
    QString Name{};
    QString DataType{};
    QVariant MaxLen{};
    QVariant Precision{};
    QVariant Scale{};
    bool Nullable = true;
    QVariant Collation{};
    QVariant Text{};    // a formula piece
    QVariant Domain{};  // a user type
    QVariant Rule{};    // owner.name
    QVariant Default{}; // owner.name of a bound default object
    QVariant Seed = QStringLiteral("0"); // numeric, as IDENT_SEED answers
    QVariant Incr = QStringLiteral("0");
    int NotForRepl = 0;
    int RowGuid = 0;

    // Values are matched to ColumnFields by position, 21 in all. Collation fills both Collation
    // and COLLATION_NAME, COLUMN_DEFAULT is always null, and the catalog and schema are fixed to
    // Shop and dbo, so a table of another owner can't be described here.
    QVariantList Values(const QString &ATable, int AOrdinal) const
    {
        return {Text,      Rule,           NotForRepl, RowGuid,   Incr,
                Seed,      Collation,      Default,    "Shop",    "dbo",
                ATable,    Name,           AOrdinal,   QVariant(), Nullable ? "YES" : "NO",
                DataType,  MaxLen,         Precision,  Scale,     Collation,
                Domain};
    }
};

// --- Indexes ------------------------------------------------------------

inline QString IndexFields()
{
    QString r = QStringLiteral("Name,IsConstraint,IsPrimaryKey,IsClustered,IgnoreDupKey,OrigFillFactor,IsUnique,"
                               "IsPadIndex,ColCount,ColDescending");
    // Numbers are padded to two digits: Col01 to Col16.
    for (int k = 1; k <= 16; ++k)
        r += QStringLiteral(",Col%1").arg(k, 2, 10, QLatin1Char('0'));
    return r + QStringLiteral(",indId");
}

struct IndexRow
{
    QString Name{};
    QStringList Columns{};
    QString Desc{}; // one character per key column
    int IsConstraint = 0;
    int IsPrimaryKey = 0;
    int Clustered = 0;
    int IgnoreDup = 0;
    int Fill = 0;
    int Unique = 0;
    int Pad = 0;

    // Gives 27 values whatever the number of key columns. With Columns {"A","B"} and Desc "01",
    // ColCount is 2, ColDescending is "01" followed by fourteen zeros, Col01 and Col02 hold A and
    // B, and the other fourteen are null. Without columns, ColCount is null rather than 0.
    QVariantList Values(int AIndId) const
    {
        QVariantList r{Name, IsConstraint, IsPrimaryKey, Clustered, IgnoreDup, Fill, Unique, Pad,
                       Columns.isEmpty() ? QVariant() : QVariant(int(Columns.size())),
                       Desc.leftJustified(16, QLatin1Char('0'))};
        for (int k = 0; k < 16; ++k)
            r << (k < Columns.size() ? QVariant(Columns[k]) : QVariant());
        return r << AIndId;
    }
};

// --- Foreign keys -------------------------------------------------------

inline QString ForeignKeyFields()
{
    QString r = QStringLiteral("PK_Table,FK_Table,Constraint,status");
    // All sixteen cKeyCol names come before the first cRefCol name, and the numbers are not
    // padded: cKeyCol1, not cKeyCol01.
    for (const char *side : {"cKeyCol", "cRefCol"})
        for (int j = 1; j <= 16; ++j)
            r += u',' + QLatin1String(side) + QString::number(j);
    return r + QStringLiteral(",PK_Table_Owner,FK_Table_Owner,DeleteCascade,UpdateCascade");
}

struct ForeignKeyRow
{
    QString Name{};
    QString PTable{}, POwner = QStringLiteral("dbo");
    QStringList RefColumns{}; // of PTable
    QString FTable{}, FOwner = QStringLiteral("dbo");
    QStringList KeyColumns{}; // of FTable
    qint64 Status = 0;
    int DeleteCascade = 0;
    int UpdateCascade = 0;

    QVariantList Values() const
    {
        QVariantList r{PTable, FTable, Name, Status};
        // Key columns of the referencing table go first, then the referenced ones, each filled up
        // with nulls to sixteen. A one-column key thus gives one name and fifteen nulls, twice,
        // which keeps the owners and cascade flags at their places after the 36th value.
        for (const QStringList *cols : {&KeyColumns, &RefColumns})
            for (int j = 0; j < 16; ++j)
                r << (j < cols->size() ? QVariant(cols->at(j)) : QVariant());
        return r << POwner << FOwner << DeleteCascade << UpdateCascade;
    }
};

} // namespace tables_fixture
