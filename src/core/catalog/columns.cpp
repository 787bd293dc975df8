// Columns: one row per column (per formula piece for a computed column),
// read from INFORMATION_SCHEMA.Columns with the identity, row-guid,
// collation, bound default, rule and user type of syscolumns.
#include "catalog/columns.h"

#include "catalog/readerhelpers.h"
#include "catalog/tables.h"
#include "db/sqltext.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/defaultrule.h"
#include "model/table.h"
#include "model/userdatatype.h"

namespace zemra::catalog {

using namespace model;

namespace {

// The fixed head of the query, in order.
const char *const kColumnsHead[] = {
    " Select Text = cc.Text",
    " , Rule_FullName = user_name(r.uid) + N'.' + r.name",
    " , NotForReplication = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +",
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsIdNotForRepl')",
    " , IsRowGuid = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +",
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsRowGuidCol')",
    " , IDENT_INCR = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +",
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsIdentity')*",
    "   IDENT_INCR(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name))",
    " , IDENT_SEED = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +",
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsIdentity')*",
    "   IDENT_SEED(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name))",
    " , Collation = sc.Collation",
    " , DefaultName = CASE WHEN (OBJECTPROPERTY(sc.cdefault, N'IsDefaultCnst') <> 0) THEN NULL ELSE "
    "USER_NAME(d.uid) + N'.' + d.name END",
    " , c.*",
    " From INFORMATION_SCHEMA.Columns c Join INFORMATION_SCHEMA.Tables t On",
    "      t.Table_Type = 'BASE TABLE' And c.TABLE_CATALOG = t.TABLE_CATALOG",
    "      And c.TABLE_SCHEMA = t.TABLE_SCHEMA And c.TABLE_NAME = t.TABLE_NAME",
    "      And OBJECTPROPERTY(OBJECT_ID(QuoteName(t.TABLE_SCHEMA) + N'.' + QuoteName(t.TABLE_NAME)), 'IsSystemTable') = 0",
    "      And OBJECTPROPERTY(OBJECT_ID(QuoteName(t.TABLE_SCHEMA) + N'.' + QuoteName(t.TABLE_NAME)), 'IsMSShipped') = 0",
    "    Join syscolumns sc on OBJECT_ID(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name)) = sc.id And sc.Name = "
    "c.Column_Name",
    "    left outer Join sysobjects d on d.id = sc.cdefault",
    "    left outer join sysobjects r on r.id = sc.domain",
    "    left outer join syscomments cc on OBJECT_ID(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name)) = cc.id And "
    "sc.colid = cc.number",
};

// Decides in FetchColumns which columns take a collation; types not named here, the binary ones
// included, have none to keep.
bool IsCharacterType(TZemra_DataType AType)
{
    switch (AType) {
    case s_dt_Text:
    case s_dt_nText:
    case s_dt_Char:
    case s_dt_nChar:
    case s_dt_nVarChar:
    case s_dt_VarChar:
        return true;
    default:
        return false;
    }
}

// Walks the rows once and builds one column from each run of rows with the same name. That works
// only because ColumnsSQL sorts by column position and then by formula piece, which keeps the
// pieces of a column together and in order.
TZemra_ItemList FetchColumns(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    // The table is used without a test, so AParent must be a group that belongs to a table.
    TZemra_Table *t = TableOf(AParent);
    // The empty name list asks for all columns of the table; the wanted names are picked out in
    // the loop by SkipName.
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, ColumnsSQL(t->Name(), t->Schema(), QStringList()));
    // The three groups are looked up once for all rows. Where a group is null, the matching link
    // of each column is left unset.
    TZemra_BaseItem *defaults = DatabaseGroup(AParent, &TZemra_Defaults::StaticClass);
    TZemra_BaseItem *rules = DatabaseGroup(AParent, &TZemra_Rules::StaticClass);
    TZemra_BaseItem *types = DatabaseGroup(AParent, &TZemra_UserDefinedDataTypes::StaticClass);

    TZemra_ItemList r;
    while (!ds->Eof()) {
        const QString name = ds->AsString(QStringLiteral("COLUMN_NAME"));
        // Only one row is passed over at a time, so a skipped column with several formula pieces
        // comes through here once for each piece.
        if (SkipName(name, AItemNames)) {
            ds->Next();
            continue;
        }
        auto c = TZemra_BaseItem::Create<TZemra_Column>(name, t->Schema());
        c->SetParent(AParent);
        c->SetNotForReplication(ds->AsInteger(QStringLiteral("NotForReplication")) == 1);
        // IDENT_SEED and IDENT_INCR answer for the whole table, so the query multiplies them by
        // the column's IsIdentity, which is 1 or 0. In a table with seed 100 and increment 5, the
        // identity column gets 100 and 5 and its neighbours get 0 and 0.
        c->SetIdentitySeed(int(ds->AsInteger(QStringLiteral("IDENT_SEED"))));
        c->SetIdentityIncrement(int(ds->AsInteger(QStringLiteral("IDENT_INCR"))));
        // This is the first piece of the formula; an ordinary column has no row in syscomments and
        // so no text. The value is needed early, because the test for the data type below asks
        // whether there is a formula.
        c->SetFormula(ds->AsString(QStringLiteral("Text")));

        // The query gives a name only for a default object bound to the column. A default
        // constraint comes back as null here, as it is an item of its own.
        const QString defaultName = ds->AsString(QStringLiteral("DefaultName"));
        if (!defaultName.isEmpty() && defaults)
            c->SetDefault(dynamic_cast<TZemra_Default *>(defaults->FindItem(defaultName, nullptr)));
        const QString domain = ds->AsString(QStringLiteral("DOMAIN_NAME"));
        if (!domain.isEmpty() && types)
            c->SetUDDataType(dynamic_cast<TZemra_UserDefinedDataType *>(
                types->FindItem(domain, QStringLiteral("dbo"), nullptr)));
        const QString ruleName = ds->AsString(QStringLiteral("Rule_FullName"));
        if (!ruleName.isEmpty() && rules)
            c->SetRule(dynamic_cast<TZemra_Rule *>(rules->FindItem(ruleName, nullptr)));

        // A column of a user type or with a formula gets no type, scale or length of its own from
        // the row.
        if (domain.isEmpty() && c->Formula().isEmpty()) {
            const TZemra_DataType type = DataTypeOf(ds->AsString(QStringLiteral("DATA_TYPE")));
            c->SetType(type);
            c->SetScale(int(ds->AsInteger(QStringLiteral("NUMERIC_SCALE"))));
            // For varchar(50) the length is 50. For decimal(18,4) there is no character length, so
            // the precision 18 is stored as the length beside the scale 4. For varchar(max) the
            // server reports -1, which is kept.
            int len = int(ds->AsInteger(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")));
            // The three variable-length types keep -1 for their maximum length.
            if (len < 1 && type != s_dt_VarBinary && type != s_dt_nVarChar && type != s_dt_VarChar)
                len = int(ds->AsInteger(QStringLiteral("NUMERIC_PRECISION")));
            c->SetLen(len);
        }
        // This has to follow SetType, since it asks for the type just stored. A column linked to a
        // user type gets no collation here.
        if (!c->UDDataType() && IsCharacterType(c->Type()))
            c->SetCollation(ds->AsString(QStringLiteral("Collation")));
        // Nullability and row-guid belong to the column's own row, read
        // before the following formula pieces are taken.
        c->SetNullable(ds->AsString(QStringLiteral("IS_NULLABLE")).toUpper() == QLatin1String("YES"));
        c->SetIsRowGuid(ds->AsInteger(QStringLiteral("IsRowGuid")) == 1);

        // From here on the data set stands on the next row, so nothing more may be read for this
        // column except further formula pieces.
        ds->Next();
        QString formula = c->Formula();
        // syscomments stores long text in pieces of up to 4000 characters, so a formula of 9000
        // arrives as 4000, 4000 and 1000. An ordinary column has a single row, and the loop ends
        // at once on the next name or at the end.
        while (!ds->Eof() && SameText(ds->AsString(QStringLiteral("COLUMN_NAME")), name)) {
            formula += ds->AsString(QStringLiteral("Text"));
            ds->Next();
        }
        c->SetFormula(formula);
        r.push_back(std::move(c));
    }
    return r;
}

// Fills the query slot of ColumnReader and only passes its arguments on, so a change to the query
// belongs in ColumnsSQL.
QString ColumnsOfTableSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    return ColumnsSQL(ATableName, ATableSchema, AItemNames);
}

} // namespace

// The pieces of the head are joined with nothing between them, so each has to begin with a space
// or the words at the seams would run together.
QString ColumnsSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    QString r;
    for (const char *piece : kColumnsHead)
        r += QLatin1String(piece);
    r += QLatin1String(" Where t.TABLE_NAME = ") + sql::QuotedNLiteral(ATableName)
         + QLatin1String(" And t.TABLE_SCHEMA = ") + sql::QuotedNLiteral(ATableSchema);
    // An empty list means no filter; an empty pair of brackets after "in" would be a syntax error
    // on the server.
    if (!AItemNames.isEmpty())
        r += QLatin1String(" And c.Column_Name in(") + QuotedNames(AItemNames) + u')';
    // FetchColumns depends on this order. ColId numbers the pieces of one formula, and without it
    // the text could be joined in the wrong sequence.
    r += QLatin1String(" order by ORDINAL_POSITION, cc.ColId");
    return r;
}

// The reader offers the query by itself as well, while FetchColumns builds its own through the
// same ColumnsSQL, so both share one text.
const TZemra_ClassReader ColumnReader{&TZemra_Column::StaticClass, &FetchColumns, nullptr, nullptr,
                                      &ColumnsOfTableSQL};

} // namespace zemra::catalog
