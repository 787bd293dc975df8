// Statements of tables, columns and groups: column definitions, ADD and
// DROP COLUMN, rule and default bindings, CREATE and DROP TABLE and the
// update forms that drop and re-add a table's keys and constraints.
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/table.h"
#include "model/userdatatype.h"

#include "db/sqltext.h"

#include <limits>

namespace zemra::model {

namespace {

// Turns the table model into T-SQL text and runs none of it. Groups join what their members
// return, and a column's definition is built in GetSQL_AddBase for both CREATE TABLE and ALTER
// TABLE ADD. A new table comes in two stages: GetSQL_Create gives columns and default constraints,
// GetSQL_AfterCreate the bindings, primary key, indexes and checks. The two update forms walk the
// table's slots in opposite orders. Foreign keys stand outside a table's texts and are looked up
// in the database's own list.
const QString CRLF = QStringLiteral("\r\n");

// The members' statements in order; members without one (columns have no
// update statements) add no separator.
template <class F>
QString JoinMembers(const TZemra_BaseItem *AGroup, const QString &ASeparator, F AStatement)
{
    QString r;
    bool first = true;
    for (int i = 0; i < AGroup->Count(); ++i) {
        const TZemra_BaseItem *m = AGroup->Items(i);
        // A null member counts as one without a statement, so gaps in the group leave no trace in
        // the text.
        const QString s = m ? AStatement(m) : QString();
        if (s.isEmpty())
            continue;
        // The flag falls only once text has been written, so "A", "", "B" joined by CRLF gives A,
        // CRLF, B with no doubled or leading separator.
        if (!first)
            r += ASeparator;
        r += s;
        first = false;
    }
    return r;
}

} // namespace

// The length of an nVarChar(n) type text: the part between its first nine
// characters and its last one. A maximum length is the largest; any other
// text gives false.
bool TypeTextLength(const QString &AType, qint64 &oLen)
{
    if (AType.size() < 10)
        return false;
    // For nVarChar(50), 12 characters long, this takes 12 - 10 = 2 characters from index 9: "50".
    // At the minimum size of 10 the part is empty and fails as a number below.
    const QString inner = AType.mid(9, AType.size() - 10).trimmed();
    if (inner.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) {
        oLen = std::numeric_limits<qint64>::max();
        return true;
    }
    bool ok = false;
    // A failed conversion leaves 0 here, and a text that is too short leaves oLen untouched, so
    // callers must test the result before they read the length.
    oLen = inner.toLongLong(&ok);
    return ok;
}

// The two columns whose type follows the longer side of a comparison.
bool IsWideningColumn(const QString &ATable, const QString &AColumn)
{
    return (SameText(ATable, QStringLiteral("Good")) && SameText(AColumn, QStringLiteral("GoodName")))
           || (SameText(ATable, QStringLiteral("CacheBarCode")) && SameText(AColumn, QStringLiteral("CachedBarCode")));
}

// --- Groups -------------------------------------------------------------

QString TZemra_BaseItems::GetSQL_Add() const
{
    return JoinMembers(this, QStringLiteral(" "), [](const TZemra_BaseItem *m) { return m->SQL_Add(); });
}

// Members are dropped in the same forward order in which they are created. Order between kinds of
// parts, such as indexes before columns, is kept by TZemra_Table::GetSQL_DropForUpdate.
QString TZemra_BaseItems::GetSQL_Drop() const
{
    return JoinMembers(this, CRLF, [](const TZemra_BaseItem *m) { return m->SQL_Drop(); });
}

QString TZemra_BaseItems::GetSQL_Create() const
{
    return JoinMembers(this, CRLF, [](const TZemra_BaseItem *m) { return m->SQL_Create(); });
}

QString TZemra_BaseItems::GetSQL_DropForUpdate() const
{
    return JoinMembers(this, CRLF, [](const TZemra_BaseItem *m) { return m->SQL_DropForUpdate(); });
}

QString TZemra_BaseItems::GetSQL_AddForUpdate() const
{
    return JoinMembers(this, CRLF, [](const TZemra_BaseItem *m) { return m->SQL_AddForUpdate(); });
}

// Each member's text starts with a blank, so nothing goes between them.
QString TZemra_Columns::GetSQL_AfterCreate() const
{
    return JoinMembers(this, QString(), [](const TZemra_BaseItem *m) { return m->SQL_AfterCreate(); });
}

QString TZemra_Columns::GetSQL_BeforeDrop() const
{
    return JoinMembers(this, QString(), [](const TZemra_BaseItem *m) { return m->SQL_BeforeDrop(); });
}

// --- Columns ------------------------------------------------------------

QString TZemra_Column::GetSQL_AddBase(const QString &ANewDataType) const
{
    QString r = u' ' + sql::BracketName(Name()) + u' ';
    // A formula only switches clauses: what follows "As" is still the text of DataType(), and the
    // NULL clause further down is left out.
    if (!FFormula.isEmpty())
        r += QLatin1String(" As ");

    QString type = DataType();
    const TZemra_Table *t = Table();
    // Widening needs a type to compare with, so the callers here, which pass an empty string, get
    // the column's own type.
    if (!ANewDataType.isEmpty() && t && IsWideningColumn(t->Name(), Name())) {
        qint64 own = 0, other = 0;
        // Both lengths must be readable and the other one strictly larger. Own nVarChar(50)
        // against nVarChar(100) becomes nVarChar(100); an own length of max is never exceeded and
        // stays.
        if (TypeTextLength(ANewDataType, other) && TypeTextLength(type, own) && other > own)
            type = ANewDataType;
    }
    r += type;

    if (IsIdentity()) {
        r += QLatin1String(" IDENTITY (") + QString::number(FIdentitySeed) + QLatin1String(", ")
             + QString::number(FIdentityIncrement) + u')';
        // Nested under the identity test because the clause belongs to the IDENTITY property; for
        // other columns the flag has no effect.
        if (FNotForReplication)
            r += QLatin1String(" NOT FOR REPLICATION");
    }
    if (!FCollation.isEmpty())
        r += QLatin1String(" COLLATE ") + sql::BareOrBracketed(FCollation);
    // Nullability is always spelled out for plain columns, since the server would otherwise choose
    // it from session and database settings.
    if (FFormula.isEmpty())
        r += FNullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL");
    if (FIsRowGuid)
        r += QLatin1String(" ROWGUIDCOL");
    return r;
}

QString TZemra_Column::GetSQL_Add() const
{
    // "ADD" carries no blank after it because GetSQL_AddBase begins with one.
    return QLatin1String(" ALTER TABLE ") + TableNameFullBracket(this) + QLatin1String(" ADD") + GetSQL_AddBase(QString());
}

QString TZemra_Column::GetSQL_Create() const { return GetSQL_Add(); }

// The server refuses to drop a column that a constraint or index still uses, so those have to go
// first.
QString TZemra_Column::GetSQL_Drop() const
{
    return QLatin1String(" ALTER TABLE ") + TableNameFullBracket(this) + QLatin1String(" DROP COLUMN ")
           + sql::BareOrBracketed(Name());
}

QString TZemra_Column::GetSQL_AfterAdd() const
{
    // The object names stand inside N'...' literals.
    const QString target = sql::InLiteral(TableNameFullBracket(this) + u'.' + sql::BracketName(Name()));
    QString rule, def;
    // Rules and bound defaults are no part of a column definition; they are attached by procedure
    // calls that need the column to exist, which is why this text is kept apart from GetSQL_Add.
    if (FRule)
        rule = QLatin1String(" EXECUTE sp_bindrule N'") + sql::InLiteral(FRule->NameFullBracket()) + QLatin1String("', N'")
               + target + u'\'';
    if (FDefault)
        def = QLatin1String(" EXECUTE sp_bindefault N'") + sql::InLiteral(FDefault->NameFullBracket())
              + QLatin1String("', N'") + target + u'\'';
    return sql::SQLMerge({rule, def});
}

QString TZemra_Column::GetSQL_AfterCreate() const { return GetSQL_AfterAdd(); }

// --- Tables -------------------------------------------------------------

QString TZemra_Table::GetSQL_Create() const
{
    const TZemra_Columns *cols = Columns();
    if (!cols)
        return QString();
    QString r;
    if (cols->Count() > 0) {
        AddLine(r, QLatin1String("CREATE TABLE ") + sql::BracketName(Schema()) + u'.' + sql::BracketName(Name())
                       + CRLF + u'(');
        bool first = true;
        for (int i = 0; i < cols->Count(); ++i) {
            // Items that are not columns, or that report IsNull, are passed over. The comma
            // depends on "first" and not on the index, so skipping item 0 doesn't leave a comma
            // right after the bracket.
            const auto *c = dynamic_cast<const TZemra_Column *>(cols->Items(i));
            if (!c || c->IsNull())
                continue;
            if (!first)
                r += CRLF + u',';
            r += QLatin1String("  ") + c->GetSQL_AddBase(QString());
            first = false;
        }
        AddLine(r, QStringLiteral(")"));
        // Ends the CREATE TABLE batch, so the default constraints that follow are sent when the
        // table is already there.
        AddLine(r, QStringLiteral("Go"));
    }
    if (const TZemra_ConstraintDefaults *d = ConstraintDefaults())
        AddLine(r, d->SQL_Create());
    return r;
}

QString TZemra_Table::GetSQL_AfterCreate() const
{
    QString r;
    if (const TZemra_Columns *cols = Columns()) {
        AddLine(r, cols->SQL_AfterCreate());
        if (const TZemra_ConstraintDefaults *d = ConstraintDefaults())
            AddLine(r, d->SQL_AfterCreate());
    }
    // The primary key comes before the indexes: if it is clustered, creating it later would make
    // the server rebuild the nonclustered indexes already made.
    for (const TZemra_BaseItem *part : {static_cast<const TZemra_BaseItem *>(PrimaryKey()),
                                        static_cast<const TZemra_BaseItem *>(Indexs()),
                                        static_cast<const TZemra_BaseItem *>(ConstraintChecks())}) {
        if (!part)
            continue;
        AddLine(r, part->SQL_Create());
        AddLine(r, part->SQL_AfterCreate());
    }
    return r;
}

QString TZemra_Table::GetSQL_Drop() const
{
    return QLatin1String(" DROP TABLE ") + sql::BracketName(Schema()) + u'.' + sql::BracketName(Name());
}

QString TZemra_Table::GetSQL_DropForUpdate() const
{
    QString r;
    // Dependents go first: checks, indexes, the primary key and defaults all refer to columns, so
    // the columns come last. A new slot must be placed here and, mirrored, in GetSQL_AddForUpdate.
    for (int slot : {ConstraintChecksSlot, IndexsSlot, PrimaryKeySlot, ConstraintDefaultsSlot, ColumnsSlot})
        if (const TZemra_BaseItem *part = Items(slot))
            r = sql::SQLMerge({r, part->SQL_DropForUpdate()});
    return r;
}

QString TZemra_Table::GetSQL_AddForUpdate() const
{
    QString r;
    // The mirror of the drop order: columns must be back before anything that names them.
    for (int slot : {ColumnsSlot, ConstraintDefaultsSlot, PrimaryKeySlot, IndexsSlot, ConstraintChecksSlot})
        if (const TZemra_BaseItem *part = Items(slot))
            r = sql::SQLMerge({r, part->SQL_AddForUpdate()});
    return r;
}

std::vector<TZemra_ForeignKey *> TZemra_Table::GetForeignKeys(bool AGetP_Table) const
{
    std::vector<TZemra_ForeignKey *> r;
    const TZemra_Database *db = DataBase();
    if (!db)
        return r;
    // Keys are items of the database and not of the table, so each call scans the whole list.
    // AGetP_Table chooses which end must be this table; a key whose two ends are the same table is
    // found either way. The pointers returned are the database's own items, not copies.
    for (int i = 0; i < db->Count(); ++i) {
        auto *fk = dynamic_cast<TZemra_ForeignKey *>(db->Items(i));
        if (fk && (AGetP_Table ? fk->P_Table() : fk->F_Table()) == this)
            r.push_back(fk);
    }
    return r;
}

} // namespace zemra::model
