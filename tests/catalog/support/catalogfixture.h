// A database described in a few lines, served through the fake server: each
// catalog query the readers send is answered with the rows SQL Server
// returns for it (texts in their stored pieces, nulls where the catalog has
// nulls), and the ordering batch with the levels the server computes.
#pragma once

#include "db/dataset.h"
#include "db/fakeconnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <optional>

namespace zemra::testsupport {

struct FixColumn
{
    QString Name;
    // A system type as written in a definition ("int", "varchar(20)",
    // "nvarchar(max)", "decimal(10,2)"), or the name of a user-defined type.
    QString Type = QStringLiteral("int");
    bool Nullable = true;
    int IdentitySeed = 0;
    int IdentityIncrement = 0; // 0: not an identity column
    bool NotForReplication = false;
    bool RowGuid = false;
    QStringList Formula;       // a computed column's text, in its stored pieces
    QString Default;           // a bound default, owner.name
    QString Rule;              // a bound rule, owner.name
    QString Collation;         // character columns; empty: the database's
};

struct FixIndex
{
    QString Name;
    QStringList Columns;
    QString Desc; // one '0' or '1' per key column; missing ones are '0'
    bool Clustered = false;
    bool Unique = false;
    bool Constraint = false; // a UNIQUE constraint
    bool IgnoreDupKey = false;
    bool PadIndex = false;
    int FillFactor = 0;
};

struct FixDefaultConstraint
{
    QString Name;
    QString Column;
    QStringList Text; // in stored pieces, e.g. {"((0))"}
};

struct FixCheck
{
    QString Name;
    QStringList Text; // in stored pieces, e.g. {"([Qty] > 0)"}
    bool NoCheck = false;
    bool NotForReplication = false;
    bool Disabled = false; // a disabled constraint is not trusted either
};

struct FixTable
{
    QString Schema = QStringLiteral("dbo");
    QString Name;
    QList<FixColumn> Columns;
    std::optional<FixIndex> PrimaryKey;
    QList<FixIndex> Indexes;
    QList<FixDefaultConstraint> Defaults;
    QList<FixCheck> Checks;
};

struct FixForeignKey
{
    QString Name;
    QString Schema = QStringLiteral("dbo");
    QString Table; // the referencing table
    QStringList Columns;
    QString RefSchema = QStringLiteral("dbo");
    QString RefTable;
    QStringList RefColumns;
    bool DeleteCascade = false;
    bool UpdateCascade = false;
    bool NoCheck = false;
    bool NotForReplication = false;
};

// A default or a rule.
struct FixDefinition
{
    QString Schema = QStringLiteral("dbo");
    QString Name;
    QStringList Text; // e.g. {"CREATE DEFAULT DF_Zero AS 0"}
};

struct FixType
{
    QString Schema = QStringLiteral("dbo");
    QString Name;
    QString BaseType = QStringLiteral("int"); // as FixColumn::Type
    bool Nullable = true;
    QString Default; // bound default, name only (as sp_MShelptype answers)
    QString Rule;
};

enum class FixKind { View, Procedure, Function, Trigger };

struct FixProgram
{
    FixKind Kind = FixKind::Procedure;
    QString Schema = QStringLiteral("dbo");
    QString Name;
    QStringList Text;  // in stored pieces
    QStringList Needs; // objects it depends on: "name" (owner dbo) or "owner.name"
    QString Table;     // a trigger's table (owner of the trigger); also a need
    bool AnsiNulls = true;
    bool QuotedIdentifier = true;
    // What running the procedure answers (auxiliary procedures): fields
    // separated by "," and rows.
    QString ResultFields;
    QList<QVariantList> ResultRows;
};

class CatalogFixture
{
public:
    QString Database = QStringLiteral("Shop");
    QString Version = QStringLiteral("8");
    QString Collation = QStringLiteral("SQL_Latin1_General_CP1_CI_AS");
    QList<FixDefinition> Defaults;
    QList<FixDefinition> Rules;
    QList<FixType> Types;
    QList<FixTable> Tables;
    QList<FixForeignKey> ForeignKeys;
    QList<FixProgram> Programs;

    // A connection string to this database on the fake server.
    QString ConnectionString() const;

    // The rows of the ordering batch (oType, oObjId, oObjName, oOwner,
    // oSequence, oId) in the order the server answers them.
    db::DataSet OrderingRows() const;

    // Makes the server answer this database's catalog queries (through its
    // responder; rules of the server still come first). Statements it does
    // not know get the server's default answer.
    // ARowsServed, when given, counts the rows of every answer.
    void Install(db::FakeServer &AServer, std::atomic<qint64> *ARowsServed = nullptr) const;

    // A small shop database with one of everything: texts in several
    // pieces, bound defaults and rules, a user-defined type, identity,
    // computed and max-length columns, descending key columns, a disabled
    // check, cascading keys, views on views, a trigger, auxiliary
    // procedures, and a second owner whose objects share names with dbo's.
    static CatalogFixture Shop();

    // A generated database: ATables tables of AColumns columns each, with a
    // primary key, an index and a foreign key to the previous table.
    static CatalogFixture Generated(int ATables, int AColumns);

private:
    struct Served;
    std::shared_ptr<const Served> Build() const;
};

} // namespace zemra::testsupport
