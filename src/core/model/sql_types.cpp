// Statements of bound defaults, rules and user-defined data types: their
// drop texts, the default's create text with its own drop in front, and the
// type's create text in the form of the target server's version.
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/userdatatype.h"

#include "db/sqltext.h"

namespace zemra::model {

namespace {

// Builds the statements for bound defaults, rules and user-defined types. Defaults and rules
// return a stored create text, while a type composes its text on each call from its fields and the
// target server's version. A type binds its rule and default by name right after it is created, so
// both must exist on the server before its text runs. The update forms are empty for all three, so
// dropping and re-adding for an update leaves these objects alone.
const QString CRLF = QStringLiteral("\r\n");

} // namespace

// --- Defaults ----------------------------------------------------------------

std::unique_ptr<TZemra_Default> TZemra_Default::Create(const QString &AName, const QString &ASchema,
                                                       const QString &ASQL_Create)
{
    // Name and schema have to be set at this point, because the drop text built next reads them.
    auto r = TZemra_BaseItem::Create<TZemra_Default>(AName, ASchema);
    // The stored text removes an existing default of that name before it creates the new one, so
    // it can be run again. The drop ends with a "Go" line, which matters because CREATE DEFAULT
    // must stand in a batch of its own.
    r->SetSQL_Create(r->GetSQL_Drop() + ASQL_Create);
    return r;
}

// Because of the stored prefix, the add text drops an existing default as well.
QString TZemra_Default::GetSQL_Add() const { return SQL_Create(); }

QString TZemra_Default::GetSQL_Drop() const
{
    const QString n = sql::QuotedNLiteral(NameFullBracket());
    // The IsDefault test keeps the drop from being tried on another kind of object that has the
    // same name.
    return QStringLiteral("IF  EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(") + n
           + QStringLiteral(") AND OBJECTPROPERTY(id, N'IsDefault') = 1)") + CRLF + QStringLiteral("  Drop Default ")
           + NameFullBracket() + CRLF + QStringLiteral("Go ") + CRLF;
}

QString TZemra_Default::GetSQL_DropForUpdate() const { return QString(); }

QString TZemra_Default::GetSQL_AddForUpdate() const { return QString(); }

// --- Rules -------------------------------------------------------------------

std::unique_ptr<TZemra_Rule> TZemra_Rule::Create(const QString &AName, const QString &ASchema,
                                                 const QString &ASQL_Create)
{
    auto r = TZemra_BaseItem::Create<TZemra_Rule>(AName, ASchema);
    // Stored as given, with no drop in front as a default has, so the rule must not exist yet when
    // this text runs.
    r->SetSQL_Create(ASQL_Create);
    return r;
}

QString TZemra_Rule::GetSQL_Add() const { return SQL_Create(); }

QString TZemra_Rule::GetSQL_Drop() const
{
    // There is no existence test here, and the server refuses to drop a rule that is still bound
    // to a column or type.
    return QStringLiteral(" Drop Rule ") + sql::BracketTwoPart(Schema(), Name());
}

QString TZemra_Rule::GetSQL_DropForUpdate() const { return QString(); }

QString TZemra_Rule::GetSQL_AddForUpdate() const { return QString(); }

// --- User-defined data types -------------------------------------------------

std::unique_ptr<TZemra_UserDefinedDataType>
TZemra_UserDefinedDataType::Create(const QString &AName, const QString &ASchema, TZemra_DataType ADataType,
                                   int ADataLen, int ADataScale, bool AAllowNull, TZemra_Default *ADefault,
                                   TZemra_Rule *ARule)
{
    auto r = TZemra_BaseItem::Create<TZemra_UserDefinedDataType>(AName, ASchema);
    r->FDataType = ADataType;
    r->FDataLen = ADataLen;
    r->FDataScale = ADataScale;
    r->FAllowNull = AAllowNull;
    // Default and rule are held as plain pointers: either may be null, and both must outlive this
    // item because GetSQL_Create reads their names later.
    r->FDefault = ADefault;
    r->FRule = ARule;
    return r;
}

int TZemra_UserDefinedDataType::TargetDBVersion() const
{
    // The version is read from the base database and not from the owning one. No owner, or a
    // version text that isn't a whole number, gives 0.
    const TZemra_Database *own = DataBase();
    if (!own)
        return 0;
    const TZemra_Database *base = own->BaseDatabase();
    bool ok = false;
    const int v = base->DBVersion().trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString TZemra_UserDefinedDataType::GetSQL_Create() const
{
    const QString typeText = TypeAsText(FDataType, FDataLen, FDataScale);
    const QString nullText = FAllowNull ? QStringLiteral("Null") : QStringLiteral("Not Null");
    QString r;
    // An unknown version, 0, takes the sp_addtype form too. The comparison is numeric, so "10"
    // counts as above 9 and gets CREATE TYPE. The old form passes type, nullability and owner as
    // string arguments; the new one writes them as syntax.
    if (TargetDBVersion() < 9)
        r = QStringLiteral(" EXEC sp_addtype ") + sql::QuotedNLiteral(Name()) + QStringLiteral(", ")
            + sql::QuotedNLiteral(typeText) + QStringLiteral(", ") + sql::QuotedNLiteral(nullText)
            + QStringLiteral(", ") + sql::QuotedNLiteral(Schema());
    else
        r = QStringLiteral(" CREATE TYPE ") + NameFullBracket() + QStringLiteral(" From ") + typeText + u' '
            + nullText;
    // One-part name on purpose: the bind procedures first read a two-part name as table and
    // column.
    const QString target = sql::QuotedNLiteral(sql::BracketName(Name()));
    if (FRule)
        r = sql::SQLMerge({r, QStringLiteral(" EXEC sp_bindrule ")
                                    + sql::QuotedNLiteral(sql::BracketTwoPart(FRule->Schema(), FRule->Name()))
                                    + QStringLiteral(", ") + target});
    if (FDefault)
        r = sql::SQLMerge({r, QStringLiteral(" EXEC sp_bindefault ")
                                    + sql::QuotedNLiteral(sql::BracketTwoPart(FDefault->Schema(), FDefault->Name()))
                                    + QStringLiteral(", ") + target});
    // Setuser without a name returns the session to its own identity.
    return r + QStringLiteral(" Setuser");
}

QString TZemra_UserDefinedDataType::GetSQL_Add() const { return GetSQL_Create(); }

QString TZemra_UserDefinedDataType::GetSQL_Drop() const
{
    // Both the lookup and sp_droptype go by the bare type name; the schema plays no part in the
    // drop.
    const QString n = sql::QuotedNLiteral(Name());
    return QStringLiteral(" if exists (select * from dbo.systypes where name = ") + n + u')'
           + QStringLiteral(" exec sp_droptype ") + n;
}

QString TZemra_UserDefinedDataType::GetSQL_DropForUpdate() const { return QString(); }

QString TZemra_UserDefinedDataType::GetSQL_AddForUpdate() const { return QString(); }

} // namespace zemra::model
