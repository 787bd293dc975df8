// The catalog fixture: the rows SQL Server answers for each catalog query.
#include "catalogfixture.h"

#include "catalog/driver.h"
#include "catalog/foreignkeys.h"
#include "catalog/ordering.h"
#include "catalog/reader.h"
#include "catalog/readerhelpers.h"
#include "catalog/types.h"
#include "db/sqltext.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/textitems.h"
#include "model/userdatatype.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/indexes.h"
#include "model/table.h"

#include <QHash>

#include <functional>

namespace zemra::testsupport {

using db::DataSet;
using db::FieldDef;
using db::FieldType;
using namespace zemra::model;

namespace {

// Query texts are matched character for character once their outer blanks are trimmed, so the
// texts built here must use the same line ends as the reader's. A bare line feed inside one would
// leave its query unanswered.
const QString kCrLf = QStringLiteral("\r\n");
// Key slots per row: an index row spends 10 fields, 16 column slots and the index id, 27 in all,
// and a foreign key row carries two runs of 16. Unused slots are null, and a seventeenth column
// would find no slot.
constexpr int kMaxKeyColumns = 16;

// A result set; each field's type is taken from its first non-null value.
DataSet resultSet(const QStringList &AFields, const QList<QVariantList> &ARows)
{
    QList<FieldDef> defs;
    for (int f = 0; f < AFields.size(); ++f) {
        FieldType t = FieldType::String;
        // The size test lets a row be shorter than the field list. A field that is null in all
        // rows, or a set without rows, keeps String. Flags made by bit() are ints and so come out
        // as Integer, while a bool put into a row directly, as in HelpType, gives Boolean.
        for (const QVariantList &r : ARows)
            if (f < r.size() && !r[f].isNull()) {
                const int id = r[f].typeId();
                t = id == QMetaType::Int || id == QMetaType::LongLong ? FieldType::Integer
                    : id == QMetaType::Bool                           ? FieldType::Boolean
                                                                      : FieldType::String;
                break;
            }
        defs << FieldDef{AFields[f], t};
    }
    return DataSet(defs, ARows);
}

QStringList fields(const char *AList) { return QString::fromLatin1(AList).split(u',', Qt::SkipEmptyParts); }

// "owner.name" of a need, dbo when no owner is given, folded for lookups.
QString objectKey(const QString &AOwner, const QString &AName) { return FoldText(AOwner + u'.' + AName); }
// "Customers" and "dbo.Customers" give the same key, so a need may be written either way. A name
// with a dot is taken whole as owner and name, which is how a need reaches another owner, as
// "sales.Orders" does.
QString needKey(const QString &ANeed)
{
    const qsizetype dot = ANeed.indexOf(u'.');
    return dot < 0 ? objectKey(QStringLiteral("dbo"), ANeed) : FoldText(ANeed);
}

// A system type's INFORMATION_SCHEMA facts.
struct TypeFacts
{
    QString Name;             // DATA_TYPE
    QVariant MaxLength;       // CHARACTER_MAXIMUM_LENGTH
    QVariant OctetLength;     // CHARACTER_OCTET_LENGTH
    QVariant Precision;       // NUMERIC_PRECISION
    QVariant Radix;           // NUMERIC_PRECISION_RADIX
    QVariant Scale;           // NUMERIC_SCALE
    QVariant DateTimePrecision;
    bool Character = false;
};

// Splits a declared type into its name and arguments, then fills just the facts that apply; the
// rest stay null and reach the rows as SQL nulls. "decimal(12,2)" gives name decimal, precision
// 12, radix 10 and scale 2. A type without a branch here, such as bit or uniqueidentifier, yields
// its name and nothing else.
TypeFacts factsOf(const QString &AType)
{
    TypeFacts r;
    const qsizetype open = AType.indexOf(u'(');
    r.Name = (open < 0 ? AType : AType.left(open)).trimmed().toLower();
    QStringList args;
    // Takes the text between the first opening and the last closing bracket. In "decimal(12,2)"
    // these stand at 7 and 12, so 12 - 7 - 1 = 4 characters, "12,2", are split at the comma.
    if (open >= 0)
        args = AType.mid(open + 1, AType.lastIndexOf(u')') - open - 1).split(u',');
    // A missing argument takes the type's default, so plain "decimal" becomes precision 18 and
    // scale 0, and plain "char" length 1. The word max, in any case, becomes -1.
    auto arg = [&args](int i, int dflt) {
        if (i >= args.size())
            return dflt;
        const QString a = args[i].trimmed();
        return a.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ? -1 : a.toInt();
    };
    // The scale is a QVariant so that float and real, counted in binary digits with radix 2, can
    // pass a null scale where the integer types pass 0.
    auto numeric = [&r](int p, int radix, QVariant s) {
        r.Precision = p;
        r.Radix = radix;
        r.Scale = s;
    };
    const QString &n = r.Name;
    if (n == u"int")
        numeric(10, 10, 0);
    else if (n == u"bigint")
        numeric(19, 10, 0);
    else if (n == u"smallint")
        numeric(5, 10, 0);
    else if (n == u"tinyint")
        numeric(3, 10, 0);
    else if (n == u"decimal" || n == u"numeric")
        numeric(arg(0, 18), 10, arg(1, 0));
    else if (n == u"money")
        numeric(19, 10, 4);
    else if (n == u"smallmoney")
        numeric(10, 10, 4);
    else if (n == u"float")
        numeric(53, 2, QVariant());
    else if (n == u"real")
        numeric(24, 2, QVariant());
    else if (n == u"datetime")
        r.DateTimePrecision = 3;
    else if (n == u"smalldatetime")
        r.DateTimePrecision = 0;
    else if (n == u"char" || n == u"varchar" || n == u"nchar" || n == u"nvarchar") {
        const int len = arg(0, 1);
        r.MaxLength = len;
        // The octet length is twice the character length for the types starting with n:
        // nvarchar(100) gives 100 and 200. The -1 of max must be passed on as it is, since
        // doubling it would give -2.
        r.OctetLength = len < 0 ? -1 : (n.startsWith(u'n') ? 2 * len : len);
        r.Character = true;
    } else if (n == u"text") {
        r.MaxLength = 2147483647;
        r.OctetLength = 2147483647;
        r.Character = true;
    } else if (n == u"ntext") {
        r.MaxLength = 1073741823;
        r.OctetLength = 2147483646;
        r.Character = true;
    } else if (n == u"image") {
        r.MaxLength = 2147483647;
        r.OctetLength = 2147483647;
    } else if (n == u"binary" || n == u"varbinary") {
        const int len = arg(0, 1);
        r.MaxLength = len;
        r.OctetLength = len;
    }
    return r;
}

// Empty text in the fixture means "not set"; it has to become a null here, or the reader would be
// handed an empty name instead of no name.
QVariant orNull(const QString &AText) { return AText.isEmpty() ? QVariant() : QVariant(AText); }
// Returns an int rather than a bool, so resultSet types the flag as an Integer field.
QVariant bit(bool AValue) { return AValue ? 1 : 0; }

// The pieces of a text as rows: one per piece, at least one.
QStringList piecesOf(const QStringList &AText) { return AText.isEmpty() ? QStringList{QString()} : AText; }

} // namespace

QString CatalogFixture::ConnectionString() const
{
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Password=fixture-pw;"
                          "Initial Catalog=")
           + Database + QStringLiteral(";Data Source=FIXTURE");
}

// Plays the server's ordering batch in memory: objects without needs come at level 1, and each
// later level takes those whose known needs are already placed. In Shop the four tables and the
// three spAux procedures get level 1; dbo.vCustomerOrders, sales.vCustomerOrders, fnOrderTotal and
// the trigger level 2; vBigOrders and spGetOrders level 3. Build calls it too, to find the
// function batches and trigger owners, so a change in order here also changes which queries are
// answered.
DataSet CatalogFixture::OrderingRows() const
{
    struct Obj
    {
        int Kind;
        QString Schema, Name;
        int Id;
        QStringList Needs;
    };
    QList<Obj> objects;
    // Ids follow the order of the fixture, tables first, starting at 1001. They serve this result
    // set alone; Programs numbers its rows from another base, so the two must not be joined by id.
    int id = 1000;
    for (const FixTable &t : Tables)
        objects << Obj{catalog::okTable, t.Schema, t.Name, ++id, {}};
    for (const FixProgram &p : Programs) {
        const int kind = p.Kind == FixKind::View        ? catalog::okView
                         : p.Kind == FixKind::Procedure ? catalog::okProcedure
                         : p.Kind == FixKind::Function  ? catalog::okFunction
                                                        : catalog::okTrigger;
        QStringList needs;
        // A trigger's own table counts as a need without being listed, which puts the trigger
        // after its table. Duplicates are dropped after folding, and so is a need for the object
        // itself, because an object waiting for itself could not be placed by the level loop.
        for (const QString &n : p.Needs + (p.Table.isEmpty() ? QStringList() : QStringList{p.Schema + u'.' + p.Table}))
            if (!needs.contains(needKey(n)) && needKey(n) != objectKey(p.Schema, p.Name))
                needs << needKey(n);
        objects << Obj{kind, p.Schema, p.Name, ++id, needs};
    }
    // Keyed by owner and name together, so dbo.Orders and sales.Orders keep separate ids. The map
    // must be complete before the edges are made, because a program may need one that is listed
    // after it.
    QHash<QString, int> idOf;
    for (const Obj &o : objects)
        idOf.insert(objectKey(o.Schema, o.Name), o.Id);

    // The dependency edges, as the batch collects them.
    struct Edge
    {
        // Points into the objects list, which therefore must not grow or be reordered once edges
        // exist.
        const Obj *O;
        QVariant NeedId;
        // 0 means still waiting; other values are the level at which the edge was settled, with 1
        // for an object that needs nothing.
        int Sequence;
    };
    QList<Edge> edges;
    for (const Obj &o : objects) {
        if (o.Needs.isEmpty())
            edges << Edge{&o, QVariant(), 1};
        // One edge for each need. A need that names nothing in the fixture gets a null id, and a
        // null id holds nothing back: the object still waits for level 2 but is not blocked by it.
        for (const QString &n : o.Needs)
            edges << Edge{&o, idOf.contains(n) ? QVariant(idOf[n]) : QVariant(), 0};
    }
    QList<QVariantList> rows;
    QSet<int> placed;
    // An object with several needs has several edges and reaches this more than once; the first
    // call makes its row and the others return. The last field is the running row number from 1,
    // while the object id goes out as text.
    auto place = [&](const Obj *o, int level) {
        if (placed.contains(o->Id))
            return;
        placed.insert(o->Id);
        rows << QVariantList{o->Kind, QString::number(o->Id), o->Name, o->Schema, level, int(rows.size()) + 1};
    };
    for (const Edge &e : edges)
        if (e.Sequence == 1)
            place(e.O, 1);
    int level = 1;
    auto pending = [&edges] {
        for (const Edge &e : edges)
            if (e.Sequence == 0)
                return true;
        return false;
    };
    while (pending()) {
        ++level;
        // Collects the objects with at least one need not yet placed, before anything of this
        // level is settled. Doing it in the same pass as the settling would let an object go by
        // its first satisfied edge while another edge still waits.
        QSet<int> held;
        for (const Edge &e : edges)
            if (e.Sequence == 0 && !e.NeedId.isNull() && !placed.contains(e.NeedId.toInt()))
                held.insert(e.O->Id);
        bool any = false;
        for (Edge &e : edges)
            if (e.Sequence == 0 && !held.contains(e.O->Id)) {
                e.Sequence = level;
                any = true;
            }
        // Nothing could be settled, so the objects left need each other in a ring or depend on
        // such a ring. Without this break the loop would not end.
        if (!any)
            break;
        for (const Edge &e : edges)
            if (e.Sequence == level)
                place(e.O, level);
    }
    // The leftovers of a ring still get rows, in edge order and at the last level tried. If two
    // views that need each other are all that waits after level 1, both come out at level 2.
    for (const Edge &e : edges)
        if (e.Sequence == 0)
            place(e.O, level);
    return resultSet(fields("oType,oObjId,oObjName,oOwner,oSequence,oId"), rows);
}

// --- Serving ------------------------------------------------------------------

struct CatalogFixture::Served
{
    using Answer = std::function<bool(const db::SqlCommand &, db::ExecResult &)>;
    // A query the server knows and how to answer it. The text is kept as a function and not as a
    // string, so a large fixture holds a hash per query instead of the whole SQL.
    struct Entry
    {
        std::function<QString()> Text; // rebuilt to confirm a match
        Answer Reply;
    };
    // A copy of the fixture, owned here. The answers read it through a pointer to this object, so
    // the fixture that was installed may change or go away afterwards.
    CatalogFixture F;
    QList<Entry> Entries;
    // Positions in Entries by the hash of the trimmed text. It is a list because different texts
    // can share a hash, and Respond tells them apart by rebuilding them.
    QHash<size_t, QList<int>> ByHash;
    // The foreign keys by the folded owner and name of the table they refer
    // to and of their own table, in order: a search of all keys per table
    // would make a large fixture's answers quadratic.
    QHash<QString, QList<int>> KeysByRefTable, KeysByTable;

    // The null character between the two names keeps keys apart when names contain dots: owner
    // "a.b" with table "c" cannot meet owner "a" with table "b.c". Both parts are folded, so
    // lookups ignore case.
    static QString TableKey(const QString &ASchema, const QString &AName)
    {
        return FoldText(ASchema) + QChar(0) + FoldText(AName);
    }
    // Must run once, after F is set and before the first foreign key query is answered. A second
    // run would append the same positions again and double the keys in the answers.
    void IndexForeignKeys()
    {
        for (int i = 0; i < F.ForeignKeys.size(); ++i) {
            KeysByRefTable[TableKey(F.ForeignKeys[i].RefSchema, F.ForeignKeys[i].RefTable)] << i;
            KeysByTable[TableKey(F.ForeignKeys[i].Schema, F.ForeignKeys[i].Table)] << i;
        }
    }

    void Add(std::function<QString()> AText, Answer AReply)
    {
        // The text function is called right here for the hash, so whatever it reads, F above all,
        // must already be in place. It also has to return the same text on later calls; if it does
        // not, Respond finds the hash but the comparison fails.
        const QString text = AText().trimmed();
        // The size before the append is the position the new entry is about to take, so these two
        // statements must keep their order.
        ByHash[qHash(text)] << int(Entries.size());
        Entries << Entry{std::move(AText), std::move(AReply)};
    }
    // A query answering one result set, and its counting form.
    void AddQuery(std::function<QString()> AText, std::function<DataSet()> ARows, bool ACounted = false)
    {
        Add(AText, [ARows](const db::SqlCommand &, db::ExecResult &r) {
            r.ResultSets << ARows();
            return true;
        });
        // The counting form wraps the same query in CountQuery and answers one row with the field
        // Res, holding the number of rows the plain form would return. The rows are built afresh
        // for it, so the two answers cannot disagree.
        if (ACounted)
            Add([AText] { return catalog::CountQuery(AText()); },
                [ARows](const db::SqlCommand &, db::ExecResult &r) {
                    r.ResultSets << resultSet({QStringLiteral("Res")}, {{ARows().RecordCount()}});
                    return true;
                });
    }

    // Finds the entries by hash, confirms by the rebuilt text and lets the first match reply, so
    // of two entries with equal text the later one is not reached. False means that the fixture
    // has no answer for the command.
    bool Respond(const db::SqlCommand &ACommand, db::ExecResult &AResult) const
    {
        const QString text = ACommand.Text.trimmed();
        const auto it = ByHash.constFind(qHash(text));
        if (it == ByHash.constEnd())
            return false;
        for (int i : *it)
            if (Entries[i].Text().trimmed() == text)
                return Entries[i].Reply(ACommand, AResult);
        return false;
    }

    // --- Rows ---------------------------------------------------------------

    const FixType *TypeNamed(const QString &AName) const
    {
        // Compares the name without its owner, so of two types with the same name under different
        // owners the first in the list is found. The pointer refers into F.Types and lives as long
        // as this object does.
        for (const FixType &t : F.Types)
            if (SameText(t.Name, AName))
                return &t;
        return nullptr;
    }

    // One row for each piece of text, with colid counting from 1 again for each definition so that
    // the reader can put the pieces in order. In Shop, DF_Zero has two pieces and gives two rows
    // with id 101 and colid 1 and 2. The flag chooses the layout: defaults carry a creation date
    // and an id, rules do not.
    DataSet Definitions(const QList<FixDefinition> &AList, bool ADefaults) const
    {
        QList<QVariantList> rows;
        int id = ADefaults ? 100 : 200;
        for (const FixDefinition &d : AList) {
            ++id;
            int colid = 0;
            for (const QString &piece : piecesOf(d.Text)) {
                if (ADefaults)
                    rows << QVariantList{d.Name, d.Schema, QStringLiteral("2024-01-02T03:04:05"), id, piece, ++colid};
                else
                    rows << QVariantList{d.Name, d.Schema, piece, ++colid};
            }
        }
        return resultSet(ADefaults ? fields("name,FetchedSchema,crdate,id,FetchedSQL,colid")
                                   : fields("Name,FetchedSchema,FetchedSQL,colid"),
                         rows);
    }

    // One row per user type, described through its base type: Money2 over decimal(12,2) shows as
    // decimal with precision 12 and scale 2. The collation fields are filled for character types
    // alone. Values are matched to the field names by position, so a change to one list needs the
    // same change in the other.
    DataSet Domains() const
    {
        QList<QVariantList> rows;
        for (const FixType &t : F.Types) {
            const TypeFacts f = factsOf(t.BaseType);
            rows << QVariantList{F.Database, t.Schema, t.Name, f.Name, f.MaxLength, f.OctetLength,
                                 f.Character ? QVariant(F.Database) : QVariant(),
                                 f.Character ? QVariant(QStringLiteral("dbo")) : QVariant(),
                                 f.Character ? QVariant(F.Collation) : QVariant(), QVariant(), QVariant(), QVariant(),
                                 f.Precision, f.Radix, f.Scale, f.DateTimePrecision, QVariant()};
        }
        return resultSet(fields("DOMAIN_CATALOG,DOMAIN_SCHEMA,DOMAIN_NAME,DATA_TYPE,CHARACTER_MAXIMUM_LENGTH,"
                                "CHARACTER_OCTET_LENGTH,COLLATION_CATALOG,COLLATION_SCHEMA,COLLATION_NAME,"
                                "CHARACTER_SET_CATALOG,CHARACTER_SET_SCHEMA,CHARACTER_SET_NAME,NUMERIC_PRECISION,"
                                "NUMERIC_PRECISION_RADIX,NUMERIC_SCALE,DATETIME_PRECISION,DOMAIN_DEFAULT"),
                         rows);
    }

    // An unknown name gives a set with all fields and no rows, not a failure. The owner reported
    // for a bound default or rule is the type's own owner, since FixType is read for their names
    // alone; both owner fields are null when nothing is bound.
    DataSet HelpType(const QString &AName) const
    {
        QList<QVariantList> rows;
        if (const FixType *t = TypeNamed(AName))
            rows << QVariantList{t->Name, t->Schema, factsOf(t->BaseType).Name, orNull(t->Default),
                                 t->Default.isEmpty() ? QVariant() : QVariant(t->Schema), orNull(t->Rule),
                                 t->Rule.isEmpty() ? QVariant() : QVariant(t->Schema), t->Nullable};
        return resultSet(fields("typename,owner,basetypename,defaultname,defaultowner,rulename,ruleowner,nullable"),
                         rows);
    }

    // Views, procedures and triggers (all owners), or the functions of a batch.
    DataSet Programs(FixKind AKind, const QStringList &ANames = {}, const QString &AOwner = {}) const
    {
        QList<QVariantList> rows;
        int id = 5000;
        for (const FixProgram &p : F.Programs) {
            // Counts programs of all kinds before the filter, so a program keeps its id whichever
            // query asks for it. In Shop spGetOrders is the fourth program and has id 5004 in any
            // answer.
            ++id;
            // An empty name list or owner means no restriction. Build passes names for functions,
            // an owner for triggers, and neither for views and procedures.
            if (p.Kind != AKind || (!ANames.isEmpty() && model::IndexOfName(p.Name, ANames) < 0)
                || (!AOwner.isEmpty() && !SameText(p.Schema, AOwner)))
                continue;
            int colid = 0;
            for (const QString &piece : piecesOf(p.Text)) {
                ++colid;
                const QVariant qi = bit(p.QuotedIdentifier), an = bit(p.AnsiNulls);
                switch (AKind) {
                case FixKind::View:
                    // The length is given in bytes, two for each UTF-16 unit, so a piece of 50
                    // characters reports 100. The order of values differs between the four kinds
                    // and has to follow the field lists in the second switch.
                    rows << QVariantList{p.Name, id, piece, p.Schema, qi, an, 0, colid, 0,
                                         int(piece.size() * 2), QVariant()};
                    break;
                case FixKind::Procedure:
                    rows << QVariantList{p.Name, id, colid, p.Schema, qi, an, piece};
                    break;
                case FixKind::Trigger:
                    rows << QVariantList{p.Name, id, colid, p.Schema, qi, an, p.Table, piece};
                    break;
                case FixKind::Function:
                    rows << QVariantList{qi, an, piece, p.Schema, p.Name, id, colid};
                    break;
                }
            }
        }
        switch (AKind) {
        case FixKind::View:
            return resultSet(
                fields("Name,id,text,Owner,QuotedIdentifier,AnsiNulls,SchemaBound,ColId,Encrypted,Length,TextBinary"),
                rows);
        case FixKind::Procedure:
            return resultSet(fields("name,id,ColId,Owner,QuotedIdentifier,AnsiNulls,Text"), rows);
        case FixKind::Trigger:
            return resultSet(fields("name,id,ColId,Owner,QuotedIdentifier,AnsiNulls,ParentName,Text"), rows);
        // Functions leave the switch and use the return below it, which also gives the method a
        // result on every path.
        case FixKind::Function:
            break;
        }
        return resultSet(
            fields("QuotedIdentifier,AnsiNulls,ROUTINE_DEFINITION,ROUTINE_SCHEMA,ROUTINE_NAME,id,colid"), rows);
    }

    // Joins a column's own settings with the facts of its type and gives one row per column, or
    // one per piece of a computed column's formula. In Shop, Total in Orders gives two rows, both
    // with ordinal 5, which differ in Text alone.
    DataSet Columns(const FixTable &T) const
    {
        // Looks at the whole table first, because the identity fields depend on it: with an
        // identity column somewhere, the other columns report 0 and 0; without one, all report
        // null. In Shop, Id of Orders gives 5 and 100 and Qty gives 0 and 0, while the columns of
        // OrderLines give nulls.
        bool identity = false;
        for (const FixColumn &c : T.Columns)
            identity = identity || c.IdentityIncrement != 0;
        QList<QVariantList> rows;
        int ordinal = 0;
        for (const FixColumn &c : T.Columns) {
            ++ordinal;
            // The name before any bracket is looked up among the user types. If it is one, the
            // base type supplies the facts and the DOMAIN fields name the user type; for a system
            // type those fields are null.
            const FixType *udt = TypeNamed(c.Type.section(u'(', 0, 0).trimmed());
            const TypeFacts f = factsOf(udt ? udt->BaseType : c.Type);
            // A column without a collation of its own takes the database's. Other than character
            // types get none, even if the fixture sets one.
            const QString collation = f.Character ? (c.Collation.isEmpty() ? F.Collation : c.Collation) : QString();
            // The text of a default constraint on this column, its pieces joined into one string
            // for COLUMN_DEFAULT. A bound default object is a different thing and goes out by name
            // in DefaultName.
            QString columnDefault;
            for (const FixDefaultConstraint &d : T.Defaults)
                if (SameText(d.Column, c.Name))
                    columnDefault = d.Text.join(QString());
            const QVariant incr = identity ? QVariant(c.IdentityIncrement) : QVariant();
            const QVariant seed = identity ? QVariant(c.IdentityIncrement != 0 ? c.IdentitySeed : 0) : QVariant();
            const QStringList pieces = c.Formula.isEmpty() ? QStringList{QString()} : c.Formula;
            for (const QString &piece : pieces)
                rows << QVariantList{c.Formula.isEmpty() ? QVariant() : QVariant(piece), orNull(c.Rule),
                                     bit(c.NotForReplication), bit(c.RowGuid), incr, seed, orNull(collation),
                                     orNull(c.Default), F.Database, T.Schema, T.Name, c.Name, ordinal,
                                     orNull(columnDefault), c.Nullable ? QStringLiteral("YES") : QStringLiteral("NO"),
                                     f.Name, f.MaxLength, f.OctetLength, f.Precision, f.Radix, f.Scale,
                                     f.DateTimePrecision, QVariant(), QVariant(),
                                     f.Character ? QVariant(QStringLiteral("iso_1")) : QVariant(), QVariant(),
                                     QVariant(), orNull(collation), udt ? QVariant(F.Database) : QVariant(),
                                     udt ? QVariant(udt->Schema) : QVariant(), udt ? QVariant(udt->Name) : QVariant()};
        }
        return resultSet(fields("Text,Rule_FullName,NotForReplication,IsRowGuid,IDENT_INCR,IDENT_SEED,Collation,"
                                "DefaultName,TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,COLUMN_NAME,ORDINAL_POSITION,"
                                "COLUMN_DEFAULT,IS_NULLABLE,DATA_TYPE,CHARACTER_MAXIMUM_LENGTH,"
                                "CHARACTER_OCTET_LENGTH,NUMERIC_PRECISION,NUMERIC_PRECISION_RADIX,NUMERIC_SCALE,"
                                "DATETIME_PRECISION,CHARACTER_SET_CATALOG,CHARACTER_SET_SCHEMA,CHARACTER_SET_NAME,"
                                "COLLATION_CATALOG,COLLATION_SCHEMA,COLLATION_NAME,DOMAIN_CATALOG,DOMAIN_SCHEMA,"
                                "DOMAIN_NAME"),
                         rows);
    }

    // Same piece-per-row form as Definitions, but tied to the column by name. The owner is the
    // table's, as the constraint has none of its own.
    DataSet ConstraintDefaults(const FixTable &T) const
    {
        QList<QVariantList> rows;
        for (const FixDefaultConstraint &d : T.Defaults) {
            int colid = 0;
            for (const QString &piece : piecesOf(d.Text))
                rows << QVariantList{d.Column, T.Schema, piece, ++colid, d.Name};
        }
        return resultSet(fields("Column_Name,FetchedSchema,FetchedSQL,colid,Name"), rows);
    }

    // A disabled check is reported as WITH NOCHECK as well, so CK_Orders_Qty in Shop has both
    // flags set. CK_Orders_Price has two pieces and gives two rows, with colid 1 and 2 and the
    // same flags.
    DataSet Checks(const FixTable &T) const
    {
        QList<QVariantList> rows;
        for (const FixCheck &c : T.Checks) {
            int colid = 0;
            for (const QString &piece : piecesOf(c.Text))
                rows << QVariantList{c.Name, ++colid, T.Name, T.Schema, piece, bit(c.NotForReplication),
                                     bit(c.NoCheck || c.Disabled), bit(c.Disabled)};
        }
        return resultSet(fields("name,colid,Table_Name,Table_Schema,Text,NotRepl,WithNoCheck,IsDisabled"), rows);
    }

    // The sysindexes rows of the table: the primary key or every other index
    // (with the heap's entry when nothing is clustered).
    DataSet Indexes(const FixTable &T, bool APrimaryKey) const
    {
        QList<QVariantList> rows;
        // Index ids: 0 is the heap, 1 the clustered index, and the others count from 2. Starting
        // at 1 and incrementing before use keeps 1 free for the clustered one.
        int indid = 1;
        // Has to take in the primary key and the other indexes whichever of the two is asked for,
        // because a clustered primary key also means that the table has no heap row.
        bool clustered = T.PrimaryKey && T.PrimaryKey->Clustered;
        for (const FixIndex &i : T.Indexes)
            clustered = clustered || i.Clustered;
        auto row = [&](const FixIndex &i, bool pk, int id) {
            QVariantList r{i.Name, bit(pk || i.Constraint), bit(pk), bit(i.Clustered), bit(i.IgnoreDupKey),
                           i.FillFactor, bit(pk || i.Unique || i.Constraint), bit(i.PadIndex),
                           int(i.Columns.size())};
            // One character per key slot, 1 for descending. The fixture's string may be shorter
            // than the column list: "10" on two columns becomes 1 followed by fifteen zeros, and
            // an empty string means all ascending.
            QString desc;
            for (int k = 0; k < kMaxKeyColumns; ++k)
                desc += k < i.Desc.size() && k < i.Columns.size() && i.Desc[k] == u'1' ? u'1' : u'0';
            r << desc;
            for (int k = 0; k < kMaxKeyColumns; ++k)
                r << (k < i.Columns.size() ? QVariant(i.Columns[k]) : QVariant());
            r << id;
            rows << r;
        };
        // The heap row bears the table's name, has no columns and ends with id 0. It belongs to
        // the query for the other indexes; in Shop sales.Orders has no index at all, so this row
        // is its whole answer.
        if (!clustered && !APrimaryKey) {
            QVariantList heap{T.Name, 0, 0, QVariant(), 0, 0, QVariant(), QVariant(), QVariant(),
                              QString(kMaxKeyColumns, u'0')};
            for (int k = 0; k < kMaxKeyColumns; ++k)
                heap << QVariant();
            heap << 0;
            rows << heap;
        }
        if (T.PrimaryKey) {
            // A nonclustered primary key uses up an id even when its row is not wanted, so that
            // both queries number the table alike. In Shop PK_Orders gets 2 and the clustered
            // IX_Orders_Created 1; for Customers the primary key is 1, the name index 2 and the
            // unique constraint 3.
            const int id = T.PrimaryKey->Clustered ? 1 : ++indid;
            if (APrimaryKey)
                row(*T.PrimaryKey, true, id);
        }
        if (!APrimaryKey)
            for (const FixIndex &i : T.Indexes)
                row(i, false, i.Clustered ? 1 : ++indid);
        QStringList names = fields("Name,IsConstraint,IsPrimaryKey,IsClustered,IgnoreDupKey,OrigFillFactor,IsUnique,"
                                   "IsPadIndex,ColCount,ColDescending");
        // Column names have two digits, Col01 to Col16. The foreign key set below numbers its own
        // without a leading zero, so the two loops cannot share a format.
        for (int k = 1; k <= kMaxKeyColumns; ++k)
            names << QStringLiteral("Col%1").arg(k, 2, 10, QLatin1Char('0'));
        names << QStringLiteral("indId");
        return resultSet(names, rows);
    }

    // sp_MStablerefs 'both': the keys that refer to the table, then its own.
    DataSet ForeignKeys(const FixTable &T) const
    {
        QList<QVariantList> rows;
        auto add = [&rows](const FixForeignKey &k) {
            // The status packs two flags into one int: 0x4000 for NoCheck and 0x200000 for
            // NotForReplication. A key with NoCheck alone, such as FK_OrderLines_Orders in Shop,
            // gives 16384, and one with neither gives 0.
            QVariantList r{k.RefTable, k.Table, k.Name,
                           (k.NoCheck ? 0x4000 : 0) | (k.NotForReplication ? 0x200000 : 0)};
            for (int j = 0; j < kMaxKeyColumns; ++j)
                r << (j < k.Columns.size() ? QVariant(k.Columns[j]) : QVariant());
            for (int j = 0; j < kMaxKeyColumns; ++j)
                r << (j < k.RefColumns.size() ? QVariant(k.RefColumns[j]) : QVariant());
            r << k.RefSchema << k.Schema << bit(k.DeleteCascade) << bit(k.UpdateCascade);
            rows << r;
        };
        // For Orders in Shop this gives FK_OrderLines_Orders first, which refers to it, and then
        // its own FK_Orders_Customers. A table without keys gets empty lists from value() and so a
        // set without rows.
        const QString table = TableKey(T.Schema, T.Name);
        for (int i : KeysByRefTable.value(table))
            add(F.ForeignKeys[i]);
        // A key from a table to itself stands in both lists and was added by the loop above; the
        // test keeps it from appearing twice.
        for (int i : KeysByTable.value(table))
            if (TableKey(F.ForeignKeys[i].RefSchema, F.ForeignKeys[i].RefTable) != table)
                add(F.ForeignKeys[i]);
        QStringList names = fields("PK_Table,FK_Table,Constraint,status");
        for (const char *side : {"cKeyCol", "cRefCol"})
            for (int j = 1; j <= kMaxKeyColumns; ++j)
                names << QLatin1String(side) + QString::number(j);
        names << fields("PK_Table_Owner,FK_Table_Owner,DeleteCascade,UpdateCascade");
        return resultSet(names, rows);
    }
};

// Registers an entry for each query the fixture can answer. The copy of the fixture and the
// foreign key index come first, because Add builds each text at once and the texts read the copy.
// Query texts come from the catalog's own readers where they have them, so a change in a reader's
// SQL is followed here without an edit.
std::shared_ptr<const CatalogFixture::Served> CatalogFixture::Build() const
{
    auto s = std::make_shared<Served>();
    s->F = *this;
    s->IndexForeignKeys();
    // The answers are stored inside the object they point to, so a plain pointer stays valid for
    // as long as they can be called. A shared pointer here would make the object own itself, and
    // it would not be freed.
    const Served *self = s.get();
    using catalog::ReaderOf;
    // Accepts the command and adds no result set; it serves the fix-up statements, which just have
    // to succeed.
    auto none = [](const db::SqlCommand &, db::ExecResult &) { return true; };

    s->Add([self] { return QStringLiteral("exec sp_MSdbuseraccess N'db', N") + sql::QuotedLiteral(self->F.Database); },
           [self](const db::SqlCommand &, db::ExecResult &r) {
               r.ResultSets << resultSet(fields("dbid,name,Collation"), {{7, self->F.Database, self->F.Collation}});
               return true;
           });
    s->AddQuery(
        [] {
            QString b;
            for (const char *l : {" Declare @Ver nvarchar(4000)", " Select @Ver = @@Version",
                                  " Select @Ver = Substring(@Ver, CharIndex('-', @Ver, 1)+1, 4000)",
                                  " Select @Ver = Substring(@Ver, 1, CharIndex('.', @Ver)-1)",
                                  " Select @Ver = LTrim(RTrim(@Ver))", " Select Res = @Ver"})
                b += QLatin1String(l) + kCrLf;
            return b;
        },
        [self] { return resultSet({QStringLiteral("Res")}, {{self->F.Version}}); });
    for (const QString &fix : catalog::FixUpStatements())
        s->Add([fix] { return fix; }, none);
    s->AddQuery([self] { return catalog::SQL_GetObjectOrders(self->F.Version); },
                [self] { return self->F.OrderingRows(); });
    s->AddQuery([] { return catalog::SQL_ObjectCount(); },
                [self] {
                    // Tables count twice and programs once. Shop has 9 programs and 4 tables, so
                    // the answer is 9 + 2 * 4 = 17, more than the 13 rows that OrderingRows gives.
                    const int n = int(self->F.Programs.size()) + 2 * int(self->F.Tables.size());
                    return resultSet({QStringLiteral("ObjCount")}, {{n}});
                });

    // Defaults, rules and types.
    const catalog::TZemra_ClassReader *defaults = ReaderOf(&TZemra_Default::StaticClass);
    const catalog::TZemra_ClassReader *rules = ReaderOf(&TZemra_Rule::StaticClass);
    const catalog::TZemra_ClassReader *types = ReaderOf(&TZemra_UserDefinedDataType::StaticClass);
    // A reader that is missing, or that has no statement for fetching all, adds no entry; the same
    // test guards the other kinds below. The final true adds the counting form of the query.
    if (defaults && defaults->SQL_FetchAll)
        s->AddQuery([defaults] { return defaults->SQL_FetchAll({}, QString()); },
                    [self] { return self->Definitions(self->F.Defaults, true); }, true);
    if (rules && rules->SQL_FetchAll)
        s->AddQuery([rules] { return rules->SQL_FetchAll({}, QString()); },
                    [self] { return self->Definitions(self->F.Rules, false); }, true);
    if (types && types->SQL_FetchAll)
        s->AddQuery([types] { return types->SQL_FetchAll({}, QString()); }, [self] { return self->Domains(); }, true);
    // The type's name travels as the first parameter and not in the text, so one entry serves all
    // types and the name is read when the command arrives.
    s->Add([] { return catalog::Zemra_HelpTypeSQL; },
           [self](const db::SqlCommand &c, db::ExecResult &r) {
               r.ResultSets << self->HelpType(c.Parameters.value(0).toString());
               return true;
           });

    // Views and procedures: one query for all; functions per batch; triggers per owner.
    const catalog::TZemra_ClassReader *views = ReaderOf(&TZemra_View::StaticClass);
    const catalog::TZemra_ClassReader *procedures = ReaderOf(&TZemra_Procedure::StaticClass);
    const catalog::TZemra_ClassReader *functions = ReaderOf(&TZemra_Function::StaticClass);
    const catalog::TZemra_ClassReader *triggers = ReaderOf(&TZemra_Trigger::StaticClass);
    if (views && views->SQL_FetchAll)
        s->AddQuery([views] { return views->SQL_FetchAll({}, QString()); },
                    [self] { return self->Programs(FixKind::View); }, true);
    if (procedures && procedures->SQL_FetchAll)
        s->AddQuery([procedures] { return procedures->SQL_FetchAll({}, QString()); },
                    [self] { return self->Programs(FixKind::Procedure); }, true);
    const DataSet orders = OrderingRows();
    QList<QStringList> functionBatches;
    QStringList triggerOwners;
    // Cuts the ordered rows into runs of the same kind and owner; the level plays no part. The
    // inner loop does the stepping and takes at least the row it starts on, so the outer loop
    // needs no increment and still ends.
    for (int i = 0; i < orders.RecordCount();) {
        const qint64 kind = orders.ValueAt(i, 0).toLongLong();
        const QString owner = orders.ValueAt(i, 3).toString();
        QStringList names;
        while (i < orders.RecordCount() && orders.ValueAt(i, 0).toLongLong() == kind
               && SameText(orders.ValueAt(i, 3).toString(), owner))
            names << orders.ValueAt(i++, 2).toString();
        // Each run of functions is a query of its own, since its names are passed to SQL_FetchAll.
        // Splitting runs otherwise than the catalog does would give texts that match no command.
        // For triggers the owner is enough, so it is noted once.
        if (kind == catalog::okFunction)
            functionBatches << names;
        if (kind == catalog::okTrigger && !triggerOwners.contains(owner))
            triggerOwners << owner;
    }
    if (functions && functions->SQL_FetchAll)
        for (const QStringList &names : functionBatches)
            s->AddQuery([functions, names] { return functions->SQL_FetchAll(names, QString()); },
                        [self, names] { return self->Programs(FixKind::Function, names); });
    if (triggers && triggers->SQL_FetchAll)
        for (const QString &owner : triggerOwners)
            s->AddQuery([triggers, owner] { return triggers->SQL_FetchAll({}, owner); },
                        [self, owner] { return self->Programs(FixKind::Trigger, {}, owner); });
    for (const FixProgram &p : Programs)
        if (!p.ResultFields.isEmpty()) {
            // Running a program is answered from its ResultFields and ResultRows; its text is not
            // interpreted. A program without result fields gets no entry, so a command that runs
            // it finds no answer.
            const QString name = sql::BracketName(p.Schema) + u'.' + sql::BracketName(p.Name);
            const DataSet rows = resultSet(p.ResultFields.split(u',', Qt::SkipEmptyParts), p.ResultRows);
            s->AddQuery([name] { return QStringLiteral("Exec( ") + sql::QuotedLiteral(name) + QStringLiteral(" )"); },
                        [rows] { return rows; });
        }

    // Tables and their parts.
    struct TablePart
    {
        const TZemra_ItemClass *Class;
        std::function<DataSet(const Served &, const FixTable &)> Rows;
    };
    // Both index queries go to Indexes, the flag telling the primary key from the rest. A further
    // part of a table needs a line here and a method that returns its rows.
    const TablePart parts[] = {
        {&TZemra_Column::StaticClass, [](const Served &x, const FixTable &t) { return x.Columns(t); }},
        {&TZemra_ConstraintDefault::StaticClass,
         [](const Served &x, const FixTable &t) { return x.ConstraintDefaults(t); }},
        {&TZemra_PrimaryKey::StaticClass, [](const Served &x, const FixTable &t) { return x.Indexes(t, true); }},
        {&TZemra_Index::StaticClass, [](const Served &x, const FixTable &t) { return x.Indexes(t, false); }},
        {&TZemra_ConstraintCheck::StaticClass, [](const Served &x, const FixTable &t) { return x.Checks(t); }},
    };
    // The version is read as a whole number, and text that is not one counts as 0. From 9 on, the
    // foreign key query is expected with a leading line that turns fmtonly off; "8" gives the
    // query alone.
    const bool fmtOnlyOff = Version.trimmed().toInt() > 8;
    for (int ti = 0; ti < Tables.size(); ++ti) {
        for (const TablePart &part : parts) {
            const catalog::TZemra_ClassReader *r = ReaderOf(part.Class);
            if (!r || !r->SQL_FetchAllOfTable)
                continue;
            // Copied out because the parts array is gone once Build returns, while the answers run
            // later. For the same reason the lambdas hold the table's position and look it up in
            // the served copy, not a reference into this fixture.
            auto rowsOf = part.Rows;
            s->AddQuery([self, r, ti] {
                            const FixTable &t = self->F.Tables[ti];
                            return r->SQL_FetchAllOfTable(t.Name, t.Schema, {});
                        },
                        [self, rowsOf, ti] { return rowsOf(*self, self->F.Tables[ti]); });
        }
        s->AddQuery(
            [self, ti, fmtOnlyOff] {
                const FixTable &t = self->F.Tables[ti];
                return (fmtOnlyOff ? QStringLiteral(" set fmtonly off") + kCrLf : QString())
                       + catalog::ForeignKeysSQL(t.Name, t.Schema, {}, false);
            },
            [self, ti] { return self->ForeignKeys(self->F.Tables[ti]); });
    }
    return s;
}

// Builds the answers once, from the fixture as it is now; later changes to it need another
// Install. The responder shares ownership of them, so they live as long as it does. The counter is
// a plain pointer that may be null, and otherwise must outlive the responder.
void CatalogFixture::Install(db::FakeServer &AServer, std::atomic<qint64> *ARowsServed) const
{
    std::shared_ptr<const Served> served = Build();
    AServer.SetResponder([served, ARowsServed](const db::SqlCommand &c, db::ExecResult &r) {
        const bool answered = served->Respond(c, r);
        // Adds up the rows of all result sets in the reply, counting queries included, where the
        // one row holding the count adds 1. Unanswered commands add nothing.
        if (answered && ARowsServed)
            for (const DataSet &set : r.ResultSets)
                *ARowsServed += set.RecordCount();
        return answered;
    });
}

// Makes a fixture of any size by rule, so equal arguments give equal tables. AColumns includes Id,
// so 10 gives Id and C01 to C09. The index, the default and the foreign key name C01, C03 and C06,
// so a consistent table needs at least 7 columns.
CatalogFixture CatalogFixture::Generated(int ATables, int AColumns)
{
    CatalogFixture f;
    f.Database = QStringLiteral("Generated");
    const char *const kinds[] = {"int", "varchar(50)", "nvarchar(100)", "decimal(18,2)", "datetime", "bit",
                                 "bigint", "nvarchar(max)"};
    for (int t = 1; t <= ATables; ++t) {
        FixTable table;
        table.Name = QStringLiteral("T%1").arg(t, 5, 10, QLatin1Char('0'));
        FixColumn id;
        id.Name = QStringLiteral("Id");
        id.Nullable = false;
        id.IdentitySeed = 1;
        id.IdentityIncrement = 1;
        table.Columns << id;
        for (int c = 1; c < AColumns; ++c) {
            FixColumn col;
            col.Name = QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
            // Shifts the type by table as well as by column, so neighbouring tables differ: C01 is
            // nvarchar(100) in T00001 and decimal(18,2) in T00002. The 8 is the length of the
            // kinds list and must change with it.
            col.Type = QLatin1String(kinds[(t + c) % 8]);
            // Every third column is NOT NULL: C03, C06, C09 and so on.
            col.Nullable = c % 3 != 0;
            table.Columns << col;
        }
        FixIndex pk;
        pk.Name = QStringLiteral("PK_") + table.Name;
        pk.Columns = {QStringLiteral("Id")};
        pk.Clustered = true;
        table.PrimaryKey = pk;
        FixIndex ix;
        ix.Name = QStringLiteral("IX_") + table.Name + QStringLiteral("_C01");
        ix.Columns = {QStringLiteral("C01")};
        table.Indexes << ix;
        table.Defaults << FixDefaultConstraint{QStringLiteral("DF_") + table.Name + QStringLiteral("_C03"),
                                               QStringLiteral("C03"), {QStringLiteral("((0))")}};
        // Each table but the first refers to the one before it, which makes one chain: C06 of
        // T00002 points to Id of T00001. The first has no predecessor and so no key.
        if (t > 1) {
            FixForeignKey fk;
            fk.Name = QStringLiteral("FK_") + table.Name + QStringLiteral("_Prev");
            fk.Table = table.Name;
            fk.Columns = {QStringLiteral("C06")};
            fk.RefTable = QStringLiteral("T%1").arg(t - 1, 5, 10, QLatin1Char('0'));
            fk.RefColumns = {QStringLiteral("Id")};
            f.ForeignKeys << fk;
        }
        f.Tables << table;
    }
    return f;
}

} // namespace zemra::testsupport

namespace zemra::testsupport {

namespace {

// These three helpers set the fields that most of Shop's objects need and leave the others at
// their defaults; the rare settings are made on the returned object before it is added.
FixColumn column(const QString &AName, const QString &AType, bool ANullable = true)
{
    FixColumn c;
    c.Name = AName;
    c.Type = AType;
    c.Nullable = ANullable;
    return c;
}

// ADesc has a character for each column in order, 1 for descending and 0 for ascending, and may be
// left empty when all are ascending.
FixIndex index(const QString &AName, const QStringList &AColumns, bool AClustered, const QString &ADesc = {})
{
    FixIndex i;
    i.Name = AName;
    i.Columns = AColumns;
    i.Clustered = AClustered;
    i.Desc = ADesc;
    return i;
}

FixProgram program(FixKind AKind, const QString &ASchema, const QString &AName, const QStringList &AText,
                   const QStringList &ANeeds = {})
{
    FixProgram p;
    p.Kind = AKind;
    p.Schema = ASchema;
    p.Name = AName;
    p.Text = AText;
    p.Needs = ANeeds;
    return p;
}

// The marker line that stands before CREATE PROCEDURE in the three spAux procedures of Shop. It is
// a constant so that the texts carry exactly the same line.
const QString kDetection = QStringLiteral("-- Do Not Remove Or Change This Line -- This Is For Updater Detection");

} // namespace

// A small database picked by hand, in which the objects differ in the settings that lead the row
// builders into their separate branches: split texts, a heap, a nonclustered primary key, a
// disabled check, two owners. The names and positions decide ids and levels, so adding an object
// in the middle shifts those after it.
CatalogFixture CatalogFixture::Shop()
{
    CatalogFixture f;
    f.Defaults << FixDefinition{QStringLiteral("dbo"), QStringLiteral("DF_Zero"),
                                {QStringLiteral("CREATE DEFAULT DF_Zero"), QStringLiteral(" AS 0")}};
    f.Rules << FixDefinition{QStringLiteral("dbo"), QStringLiteral("R_Positive"),
                             {QStringLiteral("CREATE RULE R_Positive AS @v >= 0")}};
    f.Types << FixType{QStringLiteral("dbo"), QStringLiteral("Money2"), QStringLiteral("decimal(12,2)"), false,
                       QStringLiteral("DF_Zero"), QStringLiteral("R_Positive")};

    FixTable customers;
    customers.Name = QStringLiteral("Customers");
    FixColumn id = column(QStringLiteral("Id"), QStringLiteral("int"), false);
    id.IdentitySeed = 1;
    id.IdentityIncrement = 1;
    customers.Columns << id;
    FixColumn name = column(QStringLiteral("Name"), QStringLiteral("nvarchar(100)"), false);
    // Differs from the other character columns, which leave their collation empty and so report
    // the database's.
    name.Collation = QStringLiteral("Latin1_General_CI_AS");
    customers.Columns << name << column(QStringLiteral("Phone"), QStringLiteral("varchar(20)"))
                      << column(QStringLiteral("Notes"), QStringLiteral("nvarchar(max)"));
    // A column of a user type, with the default and rule also bound to the column itself. Its
    // facts come from decimal(12,2), and its DOMAIN fields name Money2.
    FixColumn balance = column(QStringLiteral("Balance"), QStringLiteral("Money2"), false);
    balance.Default = QStringLiteral("dbo.DF_Zero");
    balance.Rule = QStringLiteral("dbo.R_Positive");
    FixColumn guid = column(QStringLiteral("RowId"), QStringLiteral("uniqueidentifier"), false);
    guid.RowGuid = true;
    FixColumn points = column(QStringLiteral("Points"), QStringLiteral("int"));
    points.Default = QStringLiteral("dbo.DF_Zero");
    customers.Columns << balance << guid << points;
    customers.PrimaryKey = index(QStringLiteral("PK_Customers"), {QStringLiteral("Id")}, true);
    customers.Indexes << index(QStringLiteral("IX_Customers_Name"), {QStringLiteral("Name"), QStringLiteral("Phone")},
                               false, QStringLiteral("10"));
    FixIndex unique = index(QStringLiteral("UQ_Customers_RowId"), {QStringLiteral("RowId")}, false);
    // Setting Constraint is enough to make the index report as unique, although Unique is left
    // alone.
    unique.Constraint = true;
    unique.FillFactor = 90;
    customers.Indexes << unique;

    FixTable orders;
    orders.Name = QStringLiteral("Orders");
    FixColumn oid = column(QStringLiteral("Id"), QStringLiteral("int"), false);
    oid.IdentitySeed = 100;
    oid.IdentityIncrement = 5;
    oid.NotForReplication = true;
    FixColumn total = column(QStringLiteral("Total"), QStringLiteral("decimal(21,2)"));
    // Two pieces that make the formula ([Qty] * [Price]) when joined; the blank at the start of
    // the second belongs to the text.
    total.Formula = {QStringLiteral("([Qty]"), QStringLiteral(" * [Price])")};
    orders.Columns << oid << column(QStringLiteral("CustomerId"), QStringLiteral("int"), false)
                   << column(QStringLiteral("Qty"), QStringLiteral("int"), false)
                   << column(QStringLiteral("Price"), QStringLiteral("decimal(10,2)")) << total
                   << column(QStringLiteral("Created"), QStringLiteral("datetime"), false)
                   << column(QStringLiteral("Memo"), QStringLiteral("text"));
    // The primary key is nonclustered and the index on Created takes the clustered place, so the
    // key has index id 2 and the table has no heap row.
    orders.PrimaryKey = index(QStringLiteral("PK_Orders"), {QStringLiteral("Id")}, false);
    orders.Indexes << index(QStringLiteral("IX_Orders_Created"), {QStringLiteral("Created")}, true, QStringLiteral("1"));
    orders.Defaults << FixDefaultConstraint{QStringLiteral("DF_Orders_Qty"), QStringLiteral("Qty"),
                                            {QStringLiteral("((1))")}}
                    << FixDefaultConstraint{QStringLiteral("DF_Orders_Created"), QStringLiteral("Created"),
                                            {QStringLiteral("(getdate())")}}
                    << FixDefaultConstraint{QStringLiteral("DF_Orders_Price"), QStringLiteral("Price"),
                                            {QStringLiteral("((1)+(2))")}};
    FixCheck qty{QStringLiteral("CK_Orders_Qty"), {QStringLiteral("([Qty] > 0)")}};
    qty.Disabled = true;
    FixCheck price{QStringLiteral("CK_Orders_Price"), {QStringLiteral("([Price] >= 0"), QStringLiteral(" or [Price] is null)")}};
    price.NotForReplication = true;
    orders.Checks << qty << price;

    FixTable lines;
    lines.Name = QStringLiteral("OrderLines");
    lines.Columns << column(QStringLiteral("OrderId"), QStringLiteral("int"), false)
                  << column(QStringLiteral("Line"), QStringLiteral("smallint"), false)
                  << column(QStringLiteral("Data"), QStringLiteral("varbinary(max)"))
                  << column(QStringLiteral("Ratio"), QStringLiteral("float"));
    // The string makes OrderId ascending and Line descending.
    lines.PrimaryKey = index(QStringLiteral("PK_OrderLines"), {QStringLiteral("OrderId"), QStringLiteral("Line")}, true,
                             QStringLiteral("01"));

    // A second owner with a table and a view named as dbo's.
    FixTable salesOrders;
    // Shares its name with dbo's Orders and has no keys or indexes. Lookups that forgot the owner
    // would give it the foreign keys of the other table.
    salesOrders.Schema = QStringLiteral("sales");
    salesOrders.Name = QStringLiteral("Orders");
    salesOrders.Columns << column(QStringLiteral("No"), QStringLiteral("char(10)"), false);

    f.Tables << customers << orders << lines << salesOrders;

    FixForeignKey byCustomer;
    byCustomer.Name = QStringLiteral("FK_Orders_Customers");
    byCustomer.Table = QStringLiteral("Orders");
    byCustomer.Columns = {QStringLiteral("CustomerId")};
    byCustomer.RefTable = QStringLiteral("Customers");
    byCustomer.RefColumns = {QStringLiteral("Id")};
    byCustomer.DeleteCascade = true;
    FixForeignKey byOrder;
    byOrder.Name = QStringLiteral("FK_OrderLines_Orders");
    byOrder.Table = QStringLiteral("OrderLines");
    byOrder.Columns = {QStringLiteral("OrderId")};
    byOrder.RefTable = QStringLiteral("Orders");
    byOrder.RefColumns = {QStringLiteral("Id")};
    byOrder.DeleteCascade = true;
    byOrder.UpdateCascade = true;
    // Reported through the status bits and not in a field of its own, unlike the two cascade
    // flags.
    byOrder.NoCheck = true;
    f.ForeignKeys << byCustomer << byOrder;

    f.Programs << program(FixKind::View, QStringLiteral("dbo"), QStringLiteral("vCustomerOrders"),
                          {QStringLiteral("CREATE VIEW dbo.vCustomerOrders AS\r\nSELECT c.Name, o.Id"),
                           QStringLiteral(" FROM dbo.Customers c JOIN dbo.Orders o ON o.CustomerId = c.Id\r\n")},
                          {QStringLiteral("Customers"), QStringLiteral("Orders")})
               << program(FixKind::View, QStringLiteral("dbo"), QStringLiteral("vBigOrders"),
                          {QStringLiteral("CREATE VIEW dbo.vBigOrders AS SELECT * FROM dbo.vCustomerOrders WHERE Id > 1000\r\n")},
                          {QStringLiteral("vCustomerOrders")})
               << program(FixKind::View, QStringLiteral("sales"), QStringLiteral("vCustomerOrders"),
                          {QStringLiteral("CREATE VIEW sales.vCustomerOrders AS SELECT No FROM sales.Orders\r\n")},
                          {QStringLiteral("sales.Orders")})
               << program(FixKind::Procedure, QStringLiteral("dbo"), QStringLiteral("spGetOrders"),
                          {QStringLiteral("CREATE PROCEDURE dbo.spGetOrders @Id int AS\r\n"),
                           QStringLiteral("SELECT * FROM dbo.vCustomerOrders WHERE Id = @Id\r\n")},
                          {QStringLiteral("vCustomerOrders")})
               << program(FixKind::Function, QStringLiteral("dbo"), QStringLiteral("fnOrderTotal"),
                          {QStringLiteral("CREATE FUNCTION dbo.fnOrderTotal (@Id int) RETURNS decimal(21,2) AS\r\n"
                                          "BEGIN RETURN (SELECT Total FROM dbo.Orders WHERE Id = @Id) END\r\n")},
                          {QStringLiteral("Orders")});
    FixProgram trigger = program(FixKind::Trigger, QStringLiteral("dbo"), QStringLiteral("trOrders_Insert"),
                                 {QStringLiteral("CREATE TRIGGER dbo.trOrders_Insert ON dbo.Orders FOR INSERT AS\r\n"
                                                 "UPDATE dbo.Customers SET Points = Points + 1\r\n")});
    // This also makes dbo.Orders a need of the trigger, which is why no needs are passed above.
    trigger.Table = QStringLiteral("Orders");
    trigger.QuotedIdentifier = false;
    f.Programs << trigger;
    FixProgram notUpdate = program(FixKind::Procedure, QStringLiteral("dbo"), QStringLiteral("spAux_DoNotUpdate_2"),
                                   {QStringLiteral("\r\n") + kDetection + QStringLiteral("\r\nCREATE PROCEDURE "
                                                                                       "dbo.spAux_DoNotUpdate_2 AS\r\n"),
                                    QStringLiteral("SELECT Owner = 'dbo', Name = 'Orders', [Column] = NULL\r\n")});
    notUpdate.ResultFields = QStringLiteral("Owner,Name,Column");
    // These rows are what the caller gets, whatever the SELECT in the text says: the text would
    // give one row, the fixture serves two. The first has a null Column, so the field's type is
    // taken from the second.
    notUpdate.ResultRows = {{QStringLiteral("dbo"), QStringLiteral("Orders"), QVariant()},
                            {QStringLiteral("dbo"), QStringLiteral("Customers"), QStringLiteral("Phone")}};
    FixProgram newTran = program(FixKind::Procedure, QStringLiteral("dbo"), QStringLiteral("spAux_DoInNewTran_001"),
                                 {kDetection + QStringLiteral("\r\nCREATE PROCEDURE dbo.spAux_DoInNewTran_001 AS\r\n"
                                                              "SELECT Owner = 'dbo', Name = 'spGetOrders'\r\n")});
    newTran.ResultFields = QStringLiteral("Owner,Name");
    newTran.ResultRows = {{QStringLiteral("dbo"), QStringLiteral("spGetOrders")}};
    FixProgram rejected = program(FixKind::Procedure, QStringLiteral("dbo"), QStringLiteral("spAux_DoInNewTran_0"),
                                  {kDetection + QStringLiteral("\r\nCREATE PROCEDURE dbo.spAux_DoInNewTran_0 AS SELECT 1\r\n")});
    // The last of the three has no result fields and so no answer for being run; it is still
    // listed and fetched like any other procedure.
    f.Programs << notUpdate << newTran << rejected;
    return f;
}

} // namespace zemra::testsupport
