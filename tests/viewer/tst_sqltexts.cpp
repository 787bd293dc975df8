// The text part of equality for columns, primary keys and default
// constraints: pairs that differ in one value against the state a reader
// expects, and the shortcut that answers "same texts" without generating
// them on many generated pairs.
#include "model/equality.h"
#include "support/trees.h"

#include <QRandomGenerator>
#include <QTest>

using namespace zemra::model;
using namespace zemra::viewer::test;

namespace {

// Everything a column's texts may be built from, and what surrounds it.
struct ColumnSpec
{
    // Build only creates a user type, default or rule when its name is not empty, so RuleSchema
    // has no effect while Rule is empty, and DefaultSchema none while Default is empty. Two specs
    // can therefore differ in such a schema and still build columns with the same values.
    QString Table, TableSchema, Name, Formula, Collation, UDType, Rule, RuleSchema, Default, DefaultSchema;
    TZemra_DataType Type = s_dt_Int;
    int Len = 0, Scale = 0, Seed = 0, Increment = 0;
    bool NotForReplication = false, Nullable = true, RowGuid = false;
};

// Pools with letter-case, blank and line-break variants of one another, so
// that many pairs are identical, many differ only where the text rule
// forgives it, and many really differ.
const QStringList Tables{"T", "t", "T]x", "T x"};
const QStringList Schemas{"dbo", "DBO", "Sales", ""};
const QStringList Names{"Col1", "col1", "COL1", "Col]1", "Order", "Col 1"};
// The variants cover the three line-end styles inside the text, line ends added at its very end,
// and blanks around the operator. columnPairs_data states which of these the text rule forgives:
// CR LF, LF and CR count alike, an added blank or an added inner break does not.
const QStringList Formulas{"",           "([a]+[b])",     "([A]+[B])", "([a] + [b])", "([a]\r\n+[b])",
                           "([a]\n+[b])", "([a]\r+[b])", "([a]+[b])\r\n", "([a]+[b])\n\n"};
// The last entry differs from the second only in a trailing blank, which counts as a real
// difference, while the entry before it differs only in letter case.
const QStringList Collations{"", "Latin1_General_CI_AS", "latin1_general_ci_as", "Latin1_General_CI_AS "};
const QStringList UDTypes{"", "", "Money2", "MONEY2", "Money 2"};
const QStringList RefNames{"", "", "R1", "r1", "R 1", "R]1"};
const QList<TZemra_DataType> Types{s_dt_Int, s_dt_nVarChar, s_dt_Decimal, s_dt_DateTime2, s_dt_BigInt};

// Has to match the case numbers in Draw, which run from 0 to 16. The generated test loops up to it
// and also passes it to bounded(), which excludes its upper limit, so a new case is not drawn
// until this number grows with it.
constexpr int FieldCount = 17;

// Redraws the one value that AField selects and leaves the others alone; a number without a case
// changes nothing. Every draw advances the shared generator, so adding a case, reordering draws or
// resizing a pool changes the pairs that each seed produces from there on.
void Draw(ColumnSpec &s, int AField, QRandomGenerator &r)
{
    auto pick = [&r](const QStringList &l) { return l[int(r.bounded(l.size()))]; };
    switch (AField) {
    case 0: s.Table = pick(Tables); break;
    case 1: s.TableSchema = pick(Schemas); break;
    case 2: s.Name = pick(Names); break;
    case 3: s.Formula = pick(Formulas); break;
    case 4: s.Collation = pick(Collations); break;
    case 5: s.UDType = pick(UDTypes); break;
    case 6: s.Rule = pick(RefNames); break;
    case 7: s.RuleSchema = pick(Schemas); break;
    case 8: s.Default = pick(RefNames); break;
    case 9: s.DefaultSchema = pick(Schemas); break;
    case 10: s.Type = Types[int(r.bounded(Types.size()))]; break;
    case 11: s.Len = QList<int>{0, 4, 100}[int(r.bounded(3))]; break;
    case 12: s.Scale = int(r.bounded(3)); break;
    // Seed and increment change together, so 17 cases cover 18 fields. The increment is -1, 0 or
    // 1: a draw of 0 gives 0 - 1 = -1, a draw of 2 gives 1.
    case 13: s.Seed = int(r.bounded(2)); s.Increment = int(r.bounded(3)) - 1; break;
    case 14: s.NotForReplication = r.bounded(2) == 1; break;
    case 15: s.Nullable = r.bounded(2) == 1; break;
    case 16: s.RowGuid = r.bounded(2) == 1; break;
    }
}

// A database holding one table with the column; the rule, default and user
// type the column refers to live in the database's groups.
TZemra_Column *Build(TZemra_BaseItem *ADb, const ColumnSpec &s)
{
    // The table starts without columns, so the one added below is its only column and sits at
    // index 0.
    TZemra_Table *t = AddTable(ADb, s.Table, {});
    t->SetSchema(s.TableSchema);
    TZemra_Column *c = t->Columns()->AddNew<TZemra_Column>(s.Name);
    c->SetType(s.Type);
    c->SetLen(s.Len);
    c->SetScale(s.Scale);
    c->SetFormula(s.Formula);
    c->SetCollation(s.Collation);
    c->SetIdentitySeed(s.Seed);
    c->SetIdentityIncrement(s.Increment);
    c->SetNotForReplication(s.NotForReplication);
    c->SetNullable(s.Nullable);
    c->SetIsRowGuid(s.RowGuid);
    // The user type is an int of length 4 whatever Type and Len say, so two columns with user
    // types can differ in the type's name but not in its definition. Each call creates its own
    // type object, and compared columns never share one.
    if (!s.UDType.isEmpty())
        c->SetUDDataType(AddType(ADb, s.UDType, s_dt_Int, 4, QString()));
    // The group is picked by position: Items(0) of the database receives defaults and Items(1),
    // below, receives rules. If NewDatabase arranged its groups in another order, both calls would
    // file the items in the wrong place.
    if (!s.Default.isEmpty())
        c->SetDefault(Adopt(ADb->Items(0), TZemra_BaseItem::Create<TZemra_Default>(s.Default, s.DefaultSchema)));
    if (!s.Rule.isEmpty())
        c->SetRule(Adopt(ADb->Items(1), TZemra_BaseItem::Create<TZemra_Rule>(s.Rule, s.RuleSchema)));
    // A plain pointer into the tree under ADb, so the caller has to keep the database alive for as
    // long as it uses the column.
    return c;
}

// Describes a key together with its table. Columns names both the table's columns and the key's,
// in the same order, so a key over only some of its table's columns cannot be expressed here.
struct KeySpec
{
    QString Table, TableSchema, Name, Desc, AfterCreate;
    QStringList Columns;
    bool Clustered = true;
    int FillFact = 0;
};

// Besides case and blank variants there is a name with a closing bracket and one with a single
// quote, characters that matter where a name is written inside brackets or inside a string
// literal.
const QStringList KeyNames{"PK_T", "pk_t", "PK T", "PK]T", "PK_T'1"};
// Drawn independently of the columns, so the length need not match their number: "10" can meet a
// key with one column, and "1" a key with three.
const QStringList Descs{"", "0", "1", "01", "10"};
const QStringList AfterCreates{"", "", "Exec sp_x", "EXEC SP_X", "Exec sp_x\r\n", "Exec  sp_x"};
// Matches cases 0 to 7 of DrawKey, one for each field of KeySpec, and has to grow with them.
constexpr int KeyFieldCount = 8;

void DrawKey(KeySpec &s, int AField, QRandomGenerator &r)
{
    auto pick = [&r](const QStringList &l) { return l[int(r.bounded(l.size()))]; };
    switch (AField) {
    case 0: s.Table = pick(Tables); break;
    case 1: s.TableSchema = pick(Schemas); break;
    case 2: s.Name = pick(KeyNames); break;
    case 3: s.Desc = pick(Descs); break;
    case 4: s.AfterCreate = pick(AfterCreates); break;
    case 5:
        // A redraw works on a copy that already has columns; without the clear the new names would
        // be appended to the old ones instead of replacing them.
        s.Columns.clear();
        // The count is drawn once, in the loop's initializer, and is 1 to 3. Names are drawn with
        // repetition, so a table may hold the same column name twice, or two names that differ
        // only in case.
        for (int k = 0, n = 1 + int(r.bounded(3)); k < n; ++k)
            s.Columns << pick(Names);
        break;
    case 6: s.Clustered = r.bounded(2) == 1; break;
    // Zero is listed twice, so half the draws leave the fill factor at 0 and a quarter each give
    // 80 and 90.
    case 7: s.FillFact = QList<int>{0, 0, 80, 90}[int(r.bounded(4))]; break;
    }
}

// A table whose columns are the key's, and the key on them.
TZemra_PrimaryKey *BuildKey(TZemra_BaseItem *ADb, const KeySpec &s)
{
    TZemra_Table *t = AddTable(ADb, s.Table, s.Columns);
    t->SetSchema(s.TableSchema);
    // The key's own schema is fixed to dbo whatever TableSchema says, so the schema varies between
    // two keys only through their tables.
    auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(s.Name, QStringLiteral("dbo"));
    pk->SetParent(t);
    // The key refers to the table's own column objects rather than to copies, in table order,
    // which is how the order in KeySpec::Columns reaches the key.
    for (int k = 0; k < t->Columns()->Count(); ++k)
        pk->Columns().push_back(static_cast<TZemra_Column *>(t->Columns()->Items(k)));
    pk->SetClustered(s.Clustered);
    pk->SetFillFact(s.FillFact);
    pk->SetDesc(s.Desc);
    pk->SetSQL_AfterCreate(s.AfterCreate);
    // Taken before the move below, because pk is empty once the table's slot has taken ownership.
    // The returned pointer stays usable only while that table keeps the key.
    TZemra_PrimaryKey *r = pk.get();
    t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    return r;
}

struct DefaultSpec
{
    QString Table, TableSchema, Name, Column, Expression, AfterCreate;
    // When set, the constraint is attached to no column, but the table still gets the column named
    // in Column.
    bool NoColumn = false;
};

const QStringList DefaultNames{"DF_T", "df_t", "DF T", "DF]T", "DF_T'1"};
// The plain zero is listed twice to make equal pairs more frequent. The literals differ in letter
// case or hold a doubled quote, and the last two entries add blanks or a final line end to the
// first.
const QStringList Expressions{"((0))", "((0))", "(N'x')", "(N'X')", "(N'x''y')", "( (0) )", "((0))\r\n"};
// Matches cases 0 to 6 of DrawDefault, one for each field of DefaultSpec.
constexpr int DefaultFieldCount = 7;

void DrawDefault(DefaultSpec &s, int AField, QRandomGenerator &r)
{
    auto pick = [&r](const QStringList &l) { return l[int(r.bounded(l.size()))]; };
    switch (AField) {
    case 0: s.Table = pick(Tables); break;
    case 1: s.TableSchema = pick(Schemas); break;
    case 2: s.Name = pick(DefaultNames); break;
    case 3: s.Column = pick(Names); break;
    case 4: s.Expression = pick(Expressions); break;
    case 5: s.AfterCreate = pick(AfterCreates); break;
    // True for one draw in four, so most constraints keep their column.
    case 6: s.NoColumn = r.bounded(4) == 0; break;
    }
}

// A table with one column and a default constraint on it (or on none).
TZemra_ConstraintDefault *BuildDefault(TZemra_BaseItem *ADb, const DefaultSpec &s)
{
    TZemra_Table *t = AddTable(ADb, s.Table, {s.Column});
    t->SetSchema(s.TableSchema);
    // A null column is a legal argument to AddDefault here and stands for a constraint without a
    // column.
    auto *column = s.NoColumn ? nullptr : static_cast<TZemra_Column *>(t->Columns()->Items(0));
    TZemra_ConstraintDefault *d = AddDefault(t, s.Name, column, s.Expression);
    d->SetSQL_AfterCreate(s.AfterCreate);
    return d;
}

// Identical inputs give the texts to the letter.
bool LetterSame(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    // QString's == is exact, so letter case, blanks and line ends all count, unlike in
    // SameSQLTexts. The generated tests demand this strict match whenever the shortcut says yes.
    return A->SQL_Create() == B->SQL_Create() && A->SQL_AfterCreate() == B->SQL_AfterCreate();
}

// One value of a column description, named as in the tables below.
void SetColumnValue(ColumnSpec &s, const QString &AField, const QString &AValue)
{
    // An unknown field name fails the test with that name as the message, so a new field in the
    // table needs a branch here. "Seed" also sets the increment to 1, so both columns of such a
    // pair share the increment and differ in the seed alone. A "Type" other than bigint or
    // nvarchar becomes int.
    if (AField == u"Table") s.Table = AValue;
    else if (AField == u"TableSchema") s.TableSchema = AValue;
    else if (AField == u"Name") s.Name = AValue;
    else if (AField == u"Formula") s.Formula = AValue;
    else if (AField == u"Collation") s.Collation = AValue;
    else if (AField == u"UDType") s.UDType = AValue;
    else if (AField == u"Rule") s.Rule = AValue;
    else if (AField == u"Default") s.Default = AValue;
    else if (AField == u"Type") s.Type = AValue == u"bigint" ? s_dt_BigInt : AValue == u"nvarchar" ? s_dt_nVarChar : s_dt_Int;
    else if (AField == u"Len") s.Len = AValue.toInt();
    else if (AField == u"Seed") { s.Seed = AValue.toInt(); s.Increment = 1; }
    else if (AField == u"Nullable") s.Nullable = AValue == u"yes";
    else if (AField == u"RowGuid") s.RowGuid = AValue == u"yes";
    else QFAIL(qPrintable(AField));
}

// Same scheme as SetColumnValue. "Columns" takes a comma-separated list, so "Col1,Col2" becomes
// two names with nothing trimmed, and a blank after the comma would become part of the second
// name. Only the exact word "yes" turns Clustered on.
void SetKeyValue(KeySpec &s, const QString &AField, const QString &AValue)
{
    if (AField == u"Table") s.Table = AValue;
    else if (AField == u"Name") s.Name = AValue;
    else if (AField == u"Desc") s.Desc = AValue;
    else if (AField == u"AfterCreate") s.AfterCreate = AValue;
    else if (AField == u"Columns") s.Columns = AValue.split(u',');
    else if (AField == u"Clustered") s.Clustered = AValue == u"yes";
    else if (AField == u"FillFact") s.FillFact = AValue.toInt();
    else QFAIL(qPrintable(AField));
}

// Has a branch for every field of DefaultSpec; NoColumn is set only by the exact word "yes".
void SetDefaultValue(DefaultSpec &s, const QString &AField, const QString &AValue)
{
    if (AField == u"Table") s.Table = AValue;
    else if (AField == u"TableSchema") s.TableSchema = AValue;
    else if (AField == u"Name") s.Name = AValue;
    else if (AField == u"Column") s.Column = AValue;
    else if (AField == u"Expression") s.Expression = AValue;
    else if (AField == u"AfterCreate") s.AfterCreate = AValue;
    else if (AField == u"NoColumn") s.NoColumn = AValue == u"yes";
    else QFAIL(qPrintable(AField));
}

// Builds the failure message for a pair: create text and after-create text of each item, joined by
// a bar, with "vs" between the items.
QByteArray Texts(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    // Line ends are spelled out as backslash sequences, since a pair that differs only in CR LF
    // against LF would otherwise look the same in the log. The parameter is taken by value because
    // replace() changes the string in place.
    auto show = [](QString s) { return s.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n")); };
    return (show(A->SQL_Create() + u'|' + A->SQL_AfterCreate()) + QLatin1String("  vs  ")
            + show(B->SQL_Create() + u'|' + B->SQL_AfterCreate()))
        .toUtf8();
}

} // namespace

// Columns, primary keys and default constraints each get a table of hand-written pairs with the
// expected answer and a generated test that checks the shortcut against the texts. Qt Test calls a
// slot's _data function first and then runs the slot once for each row.
class TestSqlTexts : public QObject
{
    Q_OBJECT
private slots:
    void columnPairs_data();
    void columnPairs();
    void primaryKeyPairs_data();
    void primaryKeyPairs();
    void shortcutAgreesWithTexts_data();
    void shortcutAgreesWithTexts();
    // Forwards to the column test's rows, so all three generated tests run with the same seeds.
    void primaryKeyShortcutAgreesWithTexts_data() { shortcutAgreesWithTexts_data(); }
    void primaryKeyShortcutAgreesWithTexts();
    void defaultPairs_data();
    void defaultPairs();
    void defaultShortcutAgreesWithTexts_data() { shortcutAgreesWithTexts_data(); }
    void defaultShortcutAgreesWithTexts();
    void tablesAndProcedures();
};

// Two columns that differ in one value (or in none): letter case and line
// ends are forgiven, blanks and every other value are not.
void TestSqlTexts::columnPairs_data()
{
    // The names given here are the ones QFETCH looks up. "field" selects a branch of
    // SetColumnValue, "base" goes to the first column and "current" to the second. "same" is the
    // answer expected from SameSQLTexts; the shortcut's answer is not listed, because columnPairs
    // derives it from base and current.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("same");
    // The only row with equal values, and so the only one where the shortcut is expected to say
    // yes.
    QTest::newRow("nothing differs") << "Name" << "Col1" << "Col1" << true;
    QTest::newRow("name case") << "Name" << "Col1" << "COL1" << true;
    QTest::newRow("name with a blank") << "Name" << "Col1" << "Col 1" << false;
    QTest::newRow("table name case") << "Table" << "T" << "t" << true;
    QTest::newRow("other table") << "Table" << "T" << "T x" << false;
    QTest::newRow("table schema case") << "TableSchema" << "dbo" << "DBO" << true;
    QTest::newRow("other table schema") << "TableSchema" << "dbo" << "Sales" << false;
    QTest::newRow("formula case") << "Formula" << "([a]+[b])" << "([A]+[B])" << true;
    QTest::newRow("formula blanks") << "Formula" << "([a]+[b])" << "([a] + [b])" << false;
    QTest::newRow("formula LF for CR LF") << "Formula" << "([a]\r\n+[b])" << "([a]\n+[b])" << true;
    QTest::newRow("formula CR for CR LF") << "Formula" << "([a]\r\n+[b])" << "([a]\r+[b])" << true;
    QTest::newRow("formula line break added") << "Formula" << "([a]+[b])" << "([a]\r\n+[b])" << false;
    QTest::newRow("collation case") << "Collation" << "Latin1_General_CI_AS" << "latin1_general_ci_as" << true;
    QTest::newRow("collation trailing blank") << "Collation" << "Latin1_General_CI_AS" << "Latin1_General_CI_AS "
                                              << false;
    QTest::newRow("no collation") << "Collation" << "Latin1_General_CI_AS" << "" << false;
    QTest::newRow("user type case") << "UDType" << "Money2" << "MONEY2" << true;
    QTest::newRow("other user type") << "UDType" << "Money2" << "Money 2" << false;
    QTest::newRow("own type for user type") << "UDType" << "Money2" << "" << false;
    QTest::newRow("rule case") << "Rule" << "R1" << "r1" << true;
    QTest::newRow("other rule") << "Rule" << "R1" << "R 1" << false;
    QTest::newRow("no rule") << "Rule" << "R1" << "" << false;
    QTest::newRow("default case") << "Default" << "R1" << "r1" << true;
    QTest::newRow("other default") << "Default" << "R1" << "R]1" << false;
    QTest::newRow("other type") << "Type" << "int" << "bigint" << false;
    QTest::newRow("other length") << "Len" << "4" << "100" << false;
    // Both columns have increment 1, so the pair is seed 0, increment 1 against seed 1, increment
    // 1.
    QTest::newRow("identity") << "Seed" << "0" << "1" << false;
    QTest::newRow("nullability") << "Nullable" << "yes" << "no" << false;
    QTest::newRow("row guid") << "RowGuid" << "no" << "yes" << false;
}

void TestSqlTexts::columnPairs()
{
    QFETCH(QString, field);
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(bool, same);
    ColumnSpec a;
    a.Table = QStringLiteral("T");
    a.TableSchema = QStringLiteral("dbo");
    a.Name = QStringLiteral("Col1");
    a.RuleSchema = a.DefaultSchema = QStringLiteral("dbo");
    // A length and a collation belong to character types in SQL Server, not to int, so these rows
    // start from nvarchar to let the changed value show in the text.
    if (field == u"Len" || field == u"Collation")
        a.Type = s_dt_nVarChar;
    // Copied before either value is set, so the tested field is the only one in which the two
    // descriptions can differ.
    ColumnSpec b = a;
    SetColumnValue(a, field, base);
    SetColumnValue(b, field, current);
    // The databases have different names, yet the row where nothing differs expects equality, so a
    // database's name must not count in the comparison.
    auto dbA = NewDatabase(QStringLiteral("A"));
    auto dbB = NewDatabase(QStringLiteral("B"));
    const TZemra_Column *ca = Build(dbA.get(), a);
    const TZemra_Column *cb = Build(dbB.get(), b);
    QVERIFY2(SameSQLTexts(ca, cb) == same, Texts(ca, cb).constData());
    // The comparison has to be symmetric; a rule that normalised only one side would pass the
    // check above and fail here.
    QCOMPARE(SameSQLTexts(cb, ca), same);
    // The shortcut is stricter than the text rule and must say yes exactly when the values match
    // to the letter. For "Col1" against "COL1", same is true but base == current is false, so the
    // shortcut has to decline and leave the answer to the texts.
    QCOMPARE(IdenticalTextInputs(ca, cb), base == current);
}

void TestSqlTexts::primaryKeyPairs_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("same");
    QTest::newRow("nothing differs") << "Name" << "PK_T" << "PK_T" << true;
    QTest::newRow("name case") << "Name" << "PK_T" << "pk_t" << true;
    QTest::newRow("other name") << "Name" << "PK_T" << "PK T" << false;
    QTest::newRow("table case") << "Table" << "T" << "t" << true;
    QTest::newRow("column case") << "Columns" << "Col1,Col2" << "COL1,col2" << true;
    // The same two names in both keys: the order of key columns counts, not just the set of names.
    QTest::newRow("columns in another order") << "Columns" << "Col1,Col2" << "Col2,Col1" << false;
    QTest::newRow("one column less") << "Columns" << "Col1,Col2" << "Col1" << false;
    QTest::newRow("descending column") << "Desc" << "0" << "1" << false;
    QTest::newRow("clustering") << "Clustered" << "yes" << "no" << false;
    QTest::newRow("fill factor") << "FillFact" << "0" << "80" << false;
    QTest::newRow("after-create case") << "AfterCreate" << "Exec sp_x" << "EXEC SP_X" << true;
    // A line end after the last statement is forgiven, while the row below shows that a second
    // blank inside the statement is not.
    QTest::newRow("after-create final line end") << "AfterCreate" << "Exec sp_x" << "Exec sp_x\r\n" << true;
    QTest::newRow("after-create blanks") << "AfterCreate" << "Exec sp_x" << "Exec  sp_x" << false;
    QTest::newRow("no after-create") << "AfterCreate" << "Exec sp_x" << "" << false;
}

void TestSqlTexts::primaryKeyPairs()
{
    QFETCH(QString, field);
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(bool, same);
    // Fields not set here keep the defaults of KeySpec, clustered with fill factor 0, so a row
    // only has to name the value it changes.
    KeySpec a;
    a.Table = QStringLiteral("T");
    a.TableSchema = QStringLiteral("dbo");
    a.Name = QStringLiteral("PK_T");
    a.Columns = QStringList{QStringLiteral("Col1"), QStringLiteral("Col2")};
    KeySpec b = a;
    SetKeyValue(a, field, base);
    SetKeyValue(b, field, current);
    auto dbA = NewDatabase(QStringLiteral("A"));
    auto dbB = NewDatabase(QStringLiteral("B"));
    const TZemra_PrimaryKey *ka = BuildKey(dbA.get(), a);
    const TZemra_PrimaryKey *kb = BuildKey(dbB.get(), b);
    QVERIFY2(SameSQLTexts(ka, kb) == same, Texts(ka, kb).constData());
    QCOMPARE(SameSQLTexts(kb, ka), same);
    QCOMPARE(IdenticalTextInputs(ka, kb), base == current);
}

void TestSqlTexts::shortcutAgreesWithTexts_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make each run repeatable, and the row is named after its seed, so a failure
    // report says which sequence to run again.
    for (quint32 seed : {1u, 7u, 2024u, 99991u})
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void TestSqlTexts::shortcutAgreesWithTexts()
{
    QFETCH(quint32, seed);
    QRandomGenerator r(seed);
    // Local to one run, so each seed has to reach the minimum counts at the end by itself.
    int shortcut = 0, forgiven = 0, different = 0;
    for (int n = 0; n < 3000; ++n) {
        ColumnSpec a;
        // Every field is drawn once, in case order, so no default value from ColumnSpec survives.
        for (int f = 0; f < FieldCount; ++f)
            Draw(a, f, r);
        ColumnSpec b = a;
        // Half the pairs are built from one description; the others differ
        // in one to three values, drawn again from the same pools.
        if (r.bounded(2) == 1)
            for (int k = 0, m = 1 + int(r.bounded(3)); k < m; ++k)
                Draw(b, int(r.bounded(FieldCount)), r);
        // New databases for each pair, so types, rules and defaults created for earlier pairs
        // cannot collide with the current ones.
        auto dbA = NewDatabase(QStringLiteral("A"));
        auto dbB = NewDatabase(QStringLiteral("B"));
        const TZemra_Column *ca = Build(dbA.get(), a);
        const TZemra_Column *cb = Build(dbB.get(), b);
        const bool fast = IdenticalTextInputs(ca, cb);
        // The central property: a yes from the shortcut requires texts that are equal to the
        // letter. A no is always allowed, since it only means that the texts have to be compared.
        QVERIFY2(!fast || LetterSame(ca, cb), Texts(ca, cb).constData());
        QCOMPARE(IdenticalTextInputs(cb, ca), fast);
        const bool slow = SameSQLTexts(ca, cb);
        QCOMPARE(SameSQLTexts(cb, ca), slow);
        shortcut += fast;
        // Pairs that the shortcut declined but the text rule accepts, such as "dbo" against "DBO".
        // While every yes from the shortcut is also a yes from the texts, each pair lands in
        // exactly one counter and the three add up to 3000.
        forgiven += !fast && slow;
        different += !slow;
    }
    // All three kinds of pair occur, so the agreement above means something.
    QVERIFY(shortcut > 300);
    // Forgiven pairs come only from the redrawn half, and only when the new values are variants
    // that the rule ignores, so the minimum is lower than for the other two kinds.
    QVERIFY(forgiven > 100);
    QVERIFY(different > 300);
}

void TestSqlTexts::primaryKeyShortcutAgreesWithTexts()
{
    QFETCH(quint32, seed);
    QRandomGenerator r(seed);
    int shortcut = 0, forgiven = 0, different = 0;
    for (int n = 0; n < 3000; ++n) {
        KeySpec a;
        for (int f = 0; f < KeyFieldCount; ++f)
            DrawKey(a, f, r);
        KeySpec b = a;
        // A redraw may return the old value or pick the same field twice, so a pair from this
        // branch can still be identical.
        if (r.bounded(2) == 1)
            for (int k = 0, m = 1 + int(r.bounded(3)); k < m; ++k)
                DrawKey(b, int(r.bounded(KeyFieldCount)), r);
        auto dbA = NewDatabase(QStringLiteral("A"));
        auto dbB = NewDatabase(QStringLiteral("B"));
        const TZemra_PrimaryKey *ka = BuildKey(dbA.get(), a);
        const TZemra_PrimaryKey *kb = BuildKey(dbB.get(), b);
        const bool fast = IdenticalTextInputs(ka, kb);
        QVERIFY2(!fast || LetterSame(ka, kb), Texts(ka, kb).constData());
        QCOMPARE(IdenticalTextInputs(kb, ka), fast);
        const bool slow = SameSQLTexts(ka, kb);
        QCOMPARE(SameSQLTexts(kb, ka), slow);
        shortcut += fast;
        forgiven += !fast && slow;
        different += !slow;
    }
    QVERIFY(shortcut > 300);
    // A lower minimum than the 100 asked of columns; default constraints use 40 as well.
    QVERIFY(forgiven > 40);
    QVERIFY(different > 300);
}

void TestSqlTexts::defaultPairs_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("same");
    QTest::newRow("nothing differs") << "Name" << "DF_T" << "DF_T" << true;
    QTest::newRow("name case") << "Name" << "DF_T" << "df_t" << true;
    QTest::newRow("other name") << "Name" << "DF_T" << "DF T" << false;
    QTest::newRow("table case") << "Table" << "T" << "t" << true;
    QTest::newRow("other table") << "Table" << "T" << "T x" << false;
    QTest::newRow("other table schema") << "TableSchema" << "dbo" << "Sales" << false;
    QTest::newRow("column case") << "Column" << "Col1" << "COL1" << true;
    QTest::newRow("other column") << "Column" << "Col1" << "Col 1" << false;
    // Both tables have the column Col1; only the constraint's link to it differs.
    QTest::newRow("no column") << "NoColumn" << "no" << "yes" << false;
    // The rule does not look at SQL syntax: letter case is forgiven inside a string literal too,
    // so N'x' and N'X' count as the same text.
    QTest::newRow("expression case") << "Expression" << "(N'x')" << "(N'X')" << true;
    QTest::newRow("expression blanks") << "Expression" << "((0))" << "( (0) )" << false;
    QTest::newRow("other expression") << "Expression" << "((0))" << "((1))" << false;
    QTest::newRow("after-create case") << "AfterCreate" << "Exec sp_x" << "EXEC SP_X" << true;
    QTest::newRow("no after-create") << "AfterCreate" << "Exec sp_x" << "" << false;
}

void TestSqlTexts::defaultPairs()
{
    QFETCH(QString, field);
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(bool, same);
    DefaultSpec a;
    a.Table = QStringLiteral("T");
    a.TableSchema = QStringLiteral("dbo");
    a.Name = QStringLiteral("DF_T");
    a.Column = QStringLiteral("Col1");
    a.Expression = QStringLiteral("((0))");
    // As in the other pair tests, the copy comes before the tested value is set, so both sides
    // share all the remaining values.
    DefaultSpec b = a;
    SetDefaultValue(a, field, base);
    SetDefaultValue(b, field, current);
    auto dbA = NewDatabase(QStringLiteral("A"));
    auto dbB = NewDatabase(QStringLiteral("B"));
    const TZemra_ConstraintDefault *da = BuildDefault(dbA.get(), a);
    const TZemra_ConstraintDefault *db = BuildDefault(dbB.get(), b);
    QVERIFY2(SameSQLTexts(da, db) == same, Texts(da, db).constData());
    QCOMPARE(SameSQLTexts(db, da), same);
    QCOMPARE(IdenticalTextInputs(da, db), base == current);
}

void TestSqlTexts::defaultShortcutAgreesWithTexts()
{
    QFETCH(quint32, seed);
    QRandomGenerator r(seed);
    int shortcut = 0, forgiven = 0, different = 0;
    for (int n = 0; n < 3000; ++n) {
        DefaultSpec a;
        for (int f = 0; f < DefaultFieldCount; ++f)
            DrawDefault(a, f, r);
        DefaultSpec b = a;
        if (r.bounded(2) == 1)
            for (int k = 0, m = 1 + int(r.bounded(3)); k < m; ++k)
                DrawDefault(b, int(r.bounded(DefaultFieldCount)), r);
        auto dbA = NewDatabase(QStringLiteral("A"));
        auto dbB = NewDatabase(QStringLiteral("B"));
        const TZemra_ConstraintDefault *da = BuildDefault(dbA.get(), a);
        const TZemra_ConstraintDefault *db = BuildDefault(dbB.get(), b);
        const bool fast = IdenticalTextInputs(da, db);
        // On failure the message shows both pairs of texts, which is the quickest way to see which
        // value the shortcut overlooked.
        QVERIFY2(!fast || LetterSame(da, db), Texts(da, db).constData());
        QCOMPARE(IdenticalTextInputs(db, da), fast);
        const bool slow = SameSQLTexts(da, db);
        QCOMPARE(SameSQLTexts(db, da), slow);
        shortcut += fast;
        forgiven += !fast && slow;
        different += !slow;
    }
    QVERIFY(shortcut > 300);
    QVERIFY(forgiven > 40);
    QVERIFY(different > 300);
}

// Items other than plain columns, keys and default constraints never take
// the shortcut: their texts are compared, whatever they hold.
void TestSqlTexts::tablesAndProcedures()
{
    auto dbA = NewDatabase(QStringLiteral("A"));
    auto dbB = NewDatabase(QStringLiteral("B"));
    // Two tables built alike, so a no from the shortcut below can only come from the kind of item
    // and not from a difference in values.
    TZemra_Table *ta = AddTable(dbA.get(), QStringLiteral("T"), {QStringLiteral("Id")});
    TZemra_Table *tb = AddTable(dbB.get(), QStringLiteral("T"), {QStringLiteral("Id")});
    // The contrast to the next two checks: the column inside these tables does qualify for the
    // shortcut, while the table and its column collection do not.
    QVERIFY(IdenticalTextInputs(ta->Columns()->Items(0), tb->Columns()->Items(0)));
    QVERIFY(!IdenticalTextInputs(ta, tb));
    QVERIFY(!IdenticalTextInputs(ta->Columns(), tb->Columns()));
    QVERIFY(SameSQLTexts(ta, tb));

    // The two texts differ in letter case and in a final line end, both of which the text rule
    // forgives.
    TZemra_Procedure *pa = AddProcedure(dbA.get(), QStringLiteral("P"), QStringLiteral("select 1\r\n"));
    TZemra_Procedure *pb = AddProcedure(dbB.get(), QStringLiteral("P"), QStringLiteral("SELECT 1"));
    QVERIFY(!IdenticalTextInputs(pa, pb));
    QVERIFY(SameSQLTexts(pa, pb));
    // The second blank is a real difference, which shows that the equality above came from
    // comparing the texts and not from the matching names.
    pb->SetSQL_Create(QStringLiteral("select  1"));
    QVERIFY(!SameSQLTexts(pa, pb));

    // A column whose table's name differs only in letter case has other
    // texts to the letter, which the text rule forgives.
    tb->SetName(QStringLiteral("t"));
    // Only the table was renamed and both columns are still called Id, so the shortcut has to look
    // at the owning table's name as well as at the column's own values.
    QVERIFY(!IdenticalTextInputs(ta->Columns()->Items(0), tb->Columns()->Items(0)));
    QVERIFY(SameSQLTexts(ta->Columns()->Items(0), tb->Columns()->Items(0)));
    QVERIFY(tb->IsEqualTo(ta));
}

// The guiless main sets up a QCoreApplication, so the test needs no display. The moc output is
// included afterwards because the Q_OBJECT class is defined in a source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestSqlTexts)
#include "tst_sqltexts.moc"
