// Tables and columns read from a scripted catalog: the column query as
// sent, the rules that turn rows into columns, and the table and column
// statements.
#include "catalog/columns.h"
#include "catalog/constraints.h"
#include "catalog/keys.h"
#include "catalog/reader.h"
#include "catalog/readerhelpers.h"
#include "catalog/tables.h"
#include "db/dberror.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/table.h"

#include "support/tables_fixture.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace tables_fixture;

namespace {

// The column query up to its WHERE clause, as the server receives it.
const QString kColumnsHead = QStringLiteral(
    " Select Text = cc.Text"
    " , Rule_FullName = user_name(r.uid) + N'.' + r.name"
    " , NotForReplication = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +"
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsIdNotForRepl')"
    " , IsRowGuid = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +"
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsRowGuidCol')"
    " , IDENT_INCR = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +"
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsIdentity')*"
    "   IDENT_INCR(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name))"
    " , IDENT_SEED = COLUMNPROPERTY( OBJECT_ID(QuoteName(t.Table_Schema) +"
    "   N'.' + QuoteName(t.Table_Name)), c.Column_Name, 'IsIdentity')*"
    "   IDENT_SEED(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name))"
    " , Collation = sc.Collation"
    " , DefaultName = CASE WHEN (OBJECTPROPERTY(sc.cdefault, N'IsDefaultCnst') <> 0) THEN NULL ELSE USER_NAME(d.uid) + "
    "N'.' + d.name END"
    " , c.*"
    " From INFORMATION_SCHEMA.Columns c Join INFORMATION_SCHEMA.Tables t On"
    "      t.Table_Type = 'BASE TABLE' And c.TABLE_CATALOG = t.TABLE_CATALOG"
    "      And c.TABLE_SCHEMA = t.TABLE_SCHEMA And c.TABLE_NAME = t.TABLE_NAME"
    "      And OBJECTPROPERTY(OBJECT_ID(QuoteName(t.TABLE_SCHEMA) + N'.' + QuoteName(t.TABLE_NAME)), 'IsSystemTable') = 0"
    "      And OBJECTPROPERTY(OBJECT_ID(QuoteName(t.TABLE_SCHEMA) + N'.' + QuoteName(t.TABLE_NAME)), 'IsMSShipped') = 0"
    "    Join syscolumns sc on OBJECT_ID(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name)) = sc.id And sc.Name = "
    "c.Column_Name"
    "    left outer Join sysobjects d on d.id = sc.cdefault"
    "    left outer join sysobjects r on r.id = sc.domain"
    "    left outer join syscomments cc on OBJECT_ID(QuoteName(t.Table_Schema) + N'.' + QuoteName(t.Table_Name)) = cc.id And "
    "sc.colid = cc.number");

// Builds the answer of the column query: one row per entry, each with its position in the table.
// In the sample, the two "Total" entries both get position 4 and "Code" gets 5.
QList<QVariantList> Rows(const QString &ATable, const QList<ColumnRow> &AColumns)
{
    QList<QVariantList> r;
    int ordinal = 0;
    // The name of the previous row is read from index 11, so this depends on the value order of
    // ColumnRow::Values(). Pieces of one formula must be neighbours; apart, they would count as
    // separate columns.
    for (const ColumnRow &c : AColumns) {
        // Further formula pieces keep the column's position.
        if (r.isEmpty() || r.last()[11].toString() != c.Name)
            ++ordinal;
        r << c.Values(ATable, ordinal);
    }
    return r;
}

// The sample table T: one column of each kind the reader tells apart.
QList<ColumnRow> SampleColumns()
{
    // Seed and increment are given as text, while the expected column holds the numbers 100 and 1.
    ColumnRow id{"Id", "int", {}, 10, 0, false};
    id.Seed = QStringLiteral("100");
    id.Incr = QStringLiteral("1");
    id.NotForRepl = 1;
    // A length of -1 is the server's mark for the maximum length and is written as Max.
    ColumnRow notes{"Notes", "varchar", -1, {}, {}, true, "Arabic_CI_AS"};
    ColumnRow price{"Price", "decimal", {}, 18, 2, false};
    // The server stores a long formula in several rows. The two halves "([Price]" and "*(2))" must
    // be joined in row order to give "([Price]*(2))"; the ten rows of this list therefore make
    // nine columns.
    ColumnRow total1{"Total", "decimal", {}, 38, 2, true, "Arabic_CI_AS", "([Price]"};
    ColumnRow total2 = total1;
    total2.Text = "*(2))";
    ColumnRow code{"Code", "nvarchar", 10, {}, {}, false, "Arabic_CI_AS", {}, "CodeType", "dbo.Positive", "dbo.Zero"};
    ColumnRow rowId{"RowId", "uniqueidentifier", {}, {}, {}, false};
    rowId.RowGuid = 1;
    ColumnRow odd{"My ]Col'x", "nchar", 5, {}, {}, true, "Latin1_General_CI_AS"};
    // Names a user type that the tests do not put into the database, to show what the reader does
    // with a type it cannot find.
    ColumnRow lost{"Lost", "int", {}, 10, 0, false, {}, {}, "Gone"};
    ColumnRow blob{"Doc", "xml", -1, {}, {}, true};
    return {id, notes, price, total1, total2, code, rowId, odd, lost, blob};
}

// The value of a name expression of the column query for a table: string
// literals, QuoteName() and the table's schema and name columns joined by
// "+". Empty when a term is not understood.
QString EvalNameExpression(const QString &AExpr, const QString &ASchema, const QString &AName)
{
    // Gives the value of a column term in any case, or an empty string for anything else. Empty
    // doubles as "not understood", so an empty schema or table name cannot be evaluated.
    auto column = [&](const QString &ATerm) -> QString {
        const QString t = ATerm.trimmed().toLower();
        return t == QLatin1String("t.table_schema") ? ASchema : t == QLatin1String("t.table_name") ? AName : QString();
    };
    QString r;
    QString term;
    bool inQuote = false;
    // The extra plus closes the last term, so the loop needs no separate step for it after its
    // end.
    const QString expr = AExpr + u'+';
    for (qsizetype i = 0; i < expr.size(); ++i) {
        const QChar c = expr[i];
        // A doubled quote inside a literal flips the flag twice and leaves it as it was, so a plus
        // sign within a literal never splits the term.
        if (c == u'\'')
            inQuote = !inQuote;
        // Only plus signs outside quotes separate terms. Parentheses are not followed, so a plus
        // inside QuoteName() would split its argument.
        if (c != u'+' || inQuote) {
            term += c;
            continue;
        }
        const QString t = term.trimmed();
        term.clear();
        static const QRegularExpression literal(QStringLiteral("^N?'((?:[^']|'')*)'$"));
        static const QRegularExpression quoted(QStringLiteral("^QuoteName\\((.*)\\)$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // With schema dbo and table Ord]ers, QuoteName(t.Table_Schema) + N'.' +
        // QuoteName(t.Table_Name) gives [dbo], then a full stop, then [Ord]]ers]. A literal loses
        // its outer quotes and its doubled quotes become single; QuoteName() doubles the closing
        // bracket. One unknown term empties the whole result, so a partly read name is never
        // returned.
        if (const auto m = literal.match(t); m.hasMatch())
            r += m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
        else if (const auto q = quoted.match(t); q.hasMatch() && !column(q.captured(1)).isEmpty())
            r += u'[' + column(q.captured(1)).replace(u']', QLatin1String("]]")) + u']';
        else if (!column(t).isEmpty())
            r += column(t);
        else
            return QString();
    }
    return r;
}

// The parts of a name as the server reads it: bracketed or regular
// identifiers between full stops; empty when it is not a valid name.
QStringList NameParts(const QString &AName)
{
    QStringList parts;
    qsizetype i = 0;
    // The bound includes the end of the text on purpose: after a trailing full stop one more round
    // runs, finds no part and rejects the name.
    while (i <= AName.size()) {
        QString part;
        if (i < AName.size() && AName[i] == u'[') {
            ++i;
            // Reads up to the closing bracket. Two closing brackets in a row stand for one in the
            // name, a single one ends the part, and a text that stops before it is invalid:
            // [Ord]]ers] gives Ord]ers, while [Ord]ers] ends after Ord and is rejected at the "e".
            for (;; ++i) {
                if (i >= AName.size())
                    return {};
                if (AName[i] == u']') {
                    if (i + 1 < AName.size() && AName[i + 1] == u']') {
                        part += u']';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += AName[i];
            }
        } else {
            // Without brackets only letters, digits and the underscore are accepted. A quote,
            // blank or closing bracket ends the part, and the full stop check below then refuses
            // the name.
            while (i < AName.size() && (AName[i].isLetterOrNumber() || AName[i] == u'_'))
                part += AName[i++];
            if (part.isEmpty())
                return {};
        }
        parts << part;
        if (i == AName.size())
            return parts;
        // After a part only a full stop may follow, which is how a name quoted wrongly is noticed.
        if (AName[i] != u'.')
            return {};
        ++i;
    }
    return parts;
}

} // namespace

// The tests script the fake server with exactly the queries the catalog code builds, let the
// readers turn the answers into items, and compare the items' values and the statements they
// write. Items keep pointers to the database and the groups they belong to, so a test declares the
// CatalogDb first and the items after it, which destroys them in the opposite order.
class TestTables : public QObject
{
    Q_OBJECT

    // A table T of schema dbo read through the table reader, every part
    // query answered as given (parts not given answer no rows).
    static std::unique_ptr<TZemra_BaseItem> ReadT(CatalogDb &ADb, const QList<ColumnRow> &AColumns)
    {
        // The answers must be registered before FetchAll(), which asks for all five parts of the
        // table. Four of them name their fields but hold no rows.
        ADb.Server.On(catalog::ColumnsSQL("T", "dbo", {})).Returns(ColumnFields, Rows("T", AColumns));
        ADb.Server.On(catalog::ConstraintDefaultsSQL("T", "dbo", {})).Returns("Column_Name,FetchedSQL,Name");
        ADb.Server.On(catalog::PrimaryKeySQL("T", "dbo", {})).Returns(IndexFields());
        ADb.Server.On(catalog::IndexSQL("T", "dbo", {})).Returns(IndexFields());
        ADb.Server.On(catalog::ConstraintChecksSQL("T", "dbo", {})).Returns("Name,Text,NotRepl,WithNoCheck,IsDisabled");
        TZemra_ItemList tables = catalog::TableReader.FetchAll({"T"}, ADb.Db.get());
        // Any count but one gives null, so callers check the pointer before they use the table.
        // Otherwise the item is moved out and the caller owns it.
        if (tables.size() != 1)
            return nullptr;
        return std::move(tables.front());
    }

private slots:
    void columnsQuery_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("tail");
        QTest::newRow("all columns") << "Orders" << "dbo" << QStringList()
                                     << " Where t.TABLE_NAME = N'Orders' And t.TABLE_SCHEMA = N'dbo'"
                                        " order by ORDINAL_POSITION, cc.ColId";
        // Quotes are doubled in each literal, while the closing bracket stays single because these
        // names are compared as text, not used as identifiers. A non-empty name list adds the "in"
        // condition; an empty one means all columns, not none.
        QTest::newRow("quotes and a name list")
            << "O'Brien]s" << "sa'les" << QStringList{"a", "b'c"}
            << " Where t.TABLE_NAME = N'O''Brien]s' And t.TABLE_SCHEMA = N'sa''les'"
               " And c.Column_Name in(N'a',N'b''c') order by ORDINAL_POSITION, cc.ColId";
    }
    void columnsQuery()
    {
        QFETCH(QString, table);
        QFETCH(QString, schema);
        QFETCH(QStringList, names);
        QFETCH(QString, tail);
        QCOMPARE(catalog::ColumnsSQL(table, schema, names), kColumnsHead + tail);
        // The same query must come out of the reader registered for the column class, since other
        // code reaches it through that function pointer rather than by name.
        const catalog::TZemra_ClassReader *r = catalog::ReaderOf(&TZemra_Column::StaticClass);
        QVERIFY(r && r->SQL_FetchAllOfTable);
        QCOMPARE(r->SQL_FetchAllOfTable(table, schema, names), kColumnsHead + tail);
    }

    // Every object name the query builds from a table's schema and name
    // reads back as that table, whatever characters the names hold.
    void columnsQueryNamesTheTable_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "dbo" << "Orders";
        QTest::newRow("closing bracket") << "dbo" << "Ord]ers";
        QTest::newRow("quote, blank, full stop") << "o'wn" << "Order's no.1";
        QTest::newRow("non-Latin letters") << QString::fromUtf8("продажи") << QString::fromUtf8("Zähler Ω");
    }
    void columnsQueryNamesTheTable()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        const QString sql = catalog::ColumnsSQL(table, schema, {});
        // The parenthesis in the pattern matters: IDENT_INCR is also the name of a result field,
        // and there it is followed by an equals sign and must not be taken for a call.
        static const QRegularExpression call(QStringLiteral("\\b(OBJECT_ID|IDENT_INCR|IDENT_SEED)\\("),
                                             QRegularExpression::CaseInsensitiveOption);
        int seen = 0;
        for (auto it = call.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            qsizetype end = m.capturedEnd();
            // Walks to the parenthesis that closes the call. The depth starts at 1 for the one
            // already matched, QuoteName( raises it to 2 and its end lowers it again; at 0 the
            // index stands one past the end, hence the "- 1" in the length below. Parentheses
            // inside literals are counted too, which holds as long as the query has none there.
            for (int depth = 1; end < sql.size() && depth > 0; ++end)
                depth += sql[end] == u'(' ? 1 : sql[end] == u')' ? -1 : 0;
            const QString expr = sql.mid(m.capturedEnd(), end - 1 - m.capturedEnd());
            if (!expr.contains(QLatin1String("t."), Qt::CaseInsensitive))
                continue;
            ++seen;
            const QString name = EvalNameExpression(expr, schema, table);
            // The round trip is the point: the expression is evaluated as the server would do it
            // and then read back as a name. Joining the parts without QuoteName() would pass for
            // dbo and Orders but fail for Ord]ers or a name with a full stop.
            QCOMPARE(NameParts(name), (QStringList{schema, table}));
        }
        // Without this the test would also pass if the pattern matched nothing.
        QVERIFY(seen > 0);
    }

    // SQL Server refuses a plain ORDER BY inside a derived table, so the count cannot wrap the
    // query as it stands. The result is the number in the "Res" field, not the number of rows
    // received.
    void columnsCounted()
    {
        CatalogDb db;
        // The count drops the trailing ORDER BY, keeping the blank before it.
        db.Server.On(" Select Res = Count(*) From (" + kColumnsHead
                     + " Where t.TABLE_NAME = N'T' And t.TABLE_SCHEMA = N'dbo' ) a")
            .Returns("Res", {{4}});
        QCOMPARE(catalog::Count_FetchAllOfTable(catalog::ColumnReader, "T", {}, db.Db.get(), "dbo"), 4);
    }

    void columnsFromRows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QString>("definition");
        // For numbers the length field takes the precision: Int keeps 10 and Decimal 18, though
        // only Decimal writes it.
        QTest::newRow("identity") << "Id" << int(s_dt_Int) << 10 << 0 << ""
                                  << " [Id] Int IDENTITY (100, 1) NOT FOR REPLICATION NOT NULL";
        QTest::newRow("max length") << "Notes" << int(s_dt_VarChar) << -1 << 0 << "Arabic_CI_AS"
                                    << " [Notes] VarChar(Max) COLLATE Arabic_CI_AS NULL";
        QTest::newRow("decimal") << "Price" << int(s_dt_Decimal) << 18 << 2 << "" << " [Price] Decimal(18,2) NOT NULL";
        // A formula replaces the rest of the definition: type, length, scale and collation stay
        // unset although the rows carry decimal, 38, 2 and a collation, and no NULL or NOT NULL is
        // written.
        QTest::newRow("computed in two pieces") << "Total" << int(s_dt_None) << 0 << 0 << ""
                                                << " [Total]  As ([Price]*(2))";
        // A column of a user type takes its definition from the type's name alone; the nvarchar,
        // 10 and collation in the row belong to the type and are not repeated.
        QTest::newRow("user type") << "Code" << int(s_dt_None) << 0 << 0 << "" << " [Code] CodeType NOT NULL";
        QTest::newRow("row guid") << "RowId" << int(s_dt_UniqueIdentifier) << 0 << 0 << ""
                                  << " [RowId] UniqueIdentifier NOT NULL ROWGUIDCOL";
        QTest::newRow("brackets and quotes") << "My ]Col'x" << int(s_dt_nChar) << 5 << 0 << "Latin1_General_CI_AS"
                                             << " [My ]]Col'x] nChar(5) COLLATE Latin1_General_CI_AS NULL";
        // The type name "Gone" leads to no item, so the data type is empty. That leaves two blanks
        // in the text, and the base type int is not put in its place.
        QTest::newRow("user type not found") << "Lost" << int(s_dt_None) << 0 << 0 << "" << " [Lost]  NOT NULL";
        // The row gives -1 as the length, but xml takes none, so it becomes 0 and no "(Max)" is
        // written.
        QTest::newRow("xml keeps no length") << "Doc" << int(s_dt_Xml) << 0 << 0 << "" << " [Doc] Xml NULL";
    }
    void columnsFromRows()
    {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(int, len);
        QFETCH(int, scale);
        QFETCH(QString, collation);
        QFETCH(QString, definition);

        CatalogDb db;
        // Type, rule and default must be in the database before the table is read, because the
        // reader looks them up there by name and stores pointers to the items it finds.
        db.Member<TZemra_UserDefinedDataType>(db.Types, "CodeType", "dbo");
        auto *rule = db.Member<TZemra_Rule>(db.Rules, "Positive", "dbo");
        auto *def = db.Member<TZemra_Default>(db.Defaults, "Zero", "dbo");
        std::unique_ptr<TZemra_BaseItem> t = ReadT(db, SampleColumns());
        QVERIFY(t);
        auto *table = static_cast<TZemra_Table *>(t.get());
        // Ten rows, nine columns: the two pieces of "Total" are one item.
        QCOMPARE(table->Columns()->Count(), 9);

        auto *c = dynamic_cast<TZemra_Column *>(table->Columns()->FindItem(column, "dbo", nullptr));
        QVERIFY(c);
        QCOMPARE(c->Parent(), table->Columns());
        QCOMPARE(int(c->Type()), type);
        QCOMPARE(c->Len(), len);
        QCOMPARE(c->Scale(), scale);
        QCOMPARE(c->Collation(), collation);
        QCOMPARE(c->GetSQL_AddBase(QString()), definition);

        if (column == "Id") {
            QCOMPARE(c->IdentitySeed(), 100);
            QCOMPARE(c->IdentityIncrement(), 1);
            QCOMPARE(table->Columns()->IdentityColumn(), c);
        } else {
            // Only "Id" may report an identity; for the others the server answers without seed and
            // increment, which must read as 0.
            QCOMPARE(c->IdentitySeed(), 0);
            QVERIFY(!c->IsIdentity());
        }
        if (column == "Code") {
            // Compared as pointers: the column refers to the very items of the database, not to
            // copies with equal names.
            QCOMPARE(c->UDDataType(), db.Types->Items(0));
            QCOMPARE(c->Rule(), rule);
            QCOMPARE(c->Default(), def);
        } else {
            QVERIFY(!c->Rule() && !c->Default());
        }
        if (column == "Lost")
            QCOMPARE(c->DataType(), QString());
    }

    // Asks for single columns but expects the query without a name list. The selection happens on
    // the rows received, in any case, and the items carry the spelling of the table: "total" finds
    // "Total" and "ROWID" finds "RowId". Both rows of the formula have to survive the selection
    // for it to be complete.
    void columnsByName()
    {
        CatalogDb db;
        auto t = TZemra_BaseItem::Create<TZemra_Table>("T", "dbo");
        // The column reader is given only the group. It finds the table through the group's parent
        // and the connection through the table's, so both links must exist before the call.
        t->SetParent(db.Db.get());
        t->CreateEmptyGroups();
        db.Server.On(catalog::ColumnsSQL("T", "dbo", {})).Returns(ColumnFields, Rows("T", SampleColumns()));
        TZemra_ItemList cols = catalog::ColumnReader.FetchAll({"total", "ROWID"}, t->Columns());
        QCOMPARE(int(cols.size()), 2);
        QCOMPARE(cols[0]->Name(), QStringLiteral("Total"));
        QCOMPARE(static_cast<TZemra_Column *>(cols[0].get())->Formula(), QStringLiteral("([Price]*(2))"));
        QCOMPARE(cols[1]->Name(), QStringLiteral("RowId"));
    }

    void tableStatements()
    {
        CatalogDb db;
        const QString t = "Orders";
        db.Server.On(catalog::ColumnsSQL(t, "dbo", {}))
            .Returns(ColumnFields, Rows(t, {{"Id", "int", {}, 10, 0, false, {}, {}, {}, {}, {}, "1", "1"},
                                            {"CustomerId", "int", {}, 10, 0, false},
                                            {"Note", "varchar", 10, {}, {}, true, "C"},
                                            {"Qty", "int", {}, 10, 0, false}}));
        // The server returns the default as "((0))"; the statement further down writes it without
        // the outer parentheses, as DEFAULT 0.
        db.Server.On(catalog::ConstraintDefaultsSQL(t, "dbo", {}))
            .Returns("Column_Name,FetchedSchema,FetchedSQL,colid,Name", {{"Qty", "dbo", "((0))", 1, "DF_Orders_Qty"}});
        db.Server.On(catalog::PrimaryKeySQL(t, "dbo", {}))
            .Returns(IndexFields(), {IndexRow{"PK_Orders", {"Id"}, "0", 1, 1, 1, 0, 0, 1}.Values(1)});
        // The second row carries the table's own name and no columns. It describes the table
        // itself, not an index, so the reader has to leave it out and the count below is 1.
        db.Server.On(catalog::IndexSQL(t, "dbo", {}))
            .Returns(IndexFields(), {IndexRow{"IX_Orders_Customer", {"CustomerId"}, "1"}.Values(2),
                                     IndexRow{"Orders", {}}.Values(0)});
        db.Server.On(catalog::ConstraintChecksSQL(t, "dbo", {}))
            .Returns("name,colid,Table_Name,Table_Schema,Text,NotRepl,WithNoCheck,IsDisabled",
                     {{"CK_Orders_Qty", 1, t, "dbo", "([Qty]>=(0))", 0, 0, 0}});
        TZemra_ItemList tables = catalog::TableReader.FetchAll({t}, db.Db.get());
        QCOMPARE(int(tables.size()), 1);
        auto *table = static_cast<TZemra_Table *>(tables.front().get());

        // Columns first, then the parts that refer to them.
        QCOMPARE(db.Server.Statements(),
                 QStringList({catalog::ColumnsSQL(t, "dbo", {}), catalog::ConstraintDefaultsSQL(t, "dbo", {}),
                              catalog::PrimaryKeySQL(t, "dbo", {}), catalog::IndexSQL(t, "dbo", {}),
                              catalog::ConstraintChecksSQL(t, "dbo", {})}));
        QCOMPARE(table->Parent(), db.Db.get());
        // The five parts are the columns, defaults, primary key, indexes and checks. The key is a
        // direct member of the table, which is why its parent is the table and not a group.
        QCOMPARE(table->Count(), 5);
        QCOMPARE(table->Indexs()->Count(), 1);
        QCOMPARE(table->PrimaryKey()->Parent(), table);
        // The key and the default point at the column items already read. This is why the columns
        // come first: read later, there would be nothing to point at.
        QCOMPARE(table->PrimaryKey()->Columns(), TZemra_ColumnArray{static_cast<TZemra_Column *>(table->Columns()->Items(0))});
        QCOMPARE(static_cast<TZemra_ConstraintDefault *>(table->ConstraintDefaults()->Items(0))->Column(),
                 table->Columns()->Items(3));

        // The create text holds the columns and, behind a Go, the defaults. The key, index and
        // check are missing here on purpose and come from SQL_AfterCreate(). The first column
        // opens with "(" and the others with a comma.
        QCOMPARE(table->SQL_Create(),
                 CRLF + "CREATE TABLE [dbo].[Orders]" + CRLF + "(   [Id] Int IDENTITY (1, 1) NOT NULL" + CRLF
                     + ",   [CustomerId] Int NOT NULL" + CRLF + ",   [Note] VarChar(10) COLLATE C NULL" + CRLF
                     + ",   [Qty] Int NOT NULL" + CRLF + ")" + CRLF + "Go" + CRLF + " Declare @Name sysname" + CRLF
                     + " Select @Name = N'DF_Orders_Qty'" + CRLF
                     + " Exec('ALTER TABLE [dbo].[Orders] ADD CONSTRAINT '+ @Name+ ' DEFAULT 0 FOR Qty')" + CRLF
                     + CRLF + " Go" + CRLF);
        const QString pk = " Exec('ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ("
                           + CRLF + "   [Id]" + CRLF + " ) ON [PRIMARY]')" + CRLF;
        // The "1" given for the index column makes it descending, while the key column with "0"
        // gets no direction.
        const QString ix = " CREATE NONCLUSTERED INDEX IX_Orders_Customer ON dbo.Orders (" + CRLF
                           + "   [CustomerId] DESC" + CRLF + " )" + " ON [PRIMARY]";
        const QString ck = " ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_Orders_Qty] CHECK  (([Qty]>=(0)))";
        QCOMPARE(table->SQL_AfterCreate(), CRLF + pk + CRLF + ix + CRLF + ck);
        QCOMPARE(table->SQL_Drop(), QStringLiteral(" DROP TABLE [dbo].[Orders]"));
        // For an update the parts go in the opposite order of their creation: check, index, then
        // key. SQL_AddForUpdate() puts them back as key, index, check.
        QCOMPARE(table->SQL_DropForUpdate(),
                 " ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [CK_Orders_Qty]" + CRLF
                     + " DROP INDEX dbo.Orders.IX_Orders_Customer" + CRLF
                     + " ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]");
        QCOMPARE(table->SQL_AddForUpdate(), pk + ix + CRLF + ck);
        QCOMPARE(table->SQL_Add(), QString());
    }

    // A table without columns is still a valid item with all its groups, so callers may use them
    // without a null check. Only the primary key slot is null, and the statements are empty
    // instead of a CREATE TABLE with nothing between its parentheses.
    void tableWithoutKeyOrColumns()
    {
        CatalogDb db;
        std::unique_ptr<TZemra_BaseItem> t = ReadT(db, {});
        QVERIFY(t);
        auto *table = static_cast<TZemra_Table *>(t.get());
        QVERIFY(table->Columns() && table->ConstraintDefaults() && table->Indexs() && table->ConstraintChecks());
        QCOMPARE(table->Items(TZemra_Table::PrimaryKeySlot), nullptr);
        QCOMPARE(table->SQL_Create(), QString());
        QCOMPARE(table->SQL_AfterCreate(), QString());
        QCOMPARE(table->SQL_DropForUpdate(), QString());
    }

    void createSkipsPlaceholders()
    {
        auto t = TZemra_BaseItem::Create<TZemra_Table>("T", "dbo");
        t->CreateEmptyGroups();
        auto a = TZemra_BaseItem::Create<TZemra_Column>("a", "dbo");
        a->SetType(s_dt_Int);
        a->SetNullable(false);
        auto b = TZemra_BaseItem::Create<TZemra_Column>("b", "dbo");
        b->SetType(s_dt_VarChar);
        b->SetLen(10);
        b->SetCollation("Latin1_General_CI_AS");
        // The plain pointers are still valid here, before the moves below. Each column gets its
        // parent set by hand as well as being added to the group.
        for (auto *c : {a.get(), b.get()})
            c->SetParent(t->Columns());
        // A placeholder (an object the other side lacks) is no column.
        t->Columns()->Add(std::make_unique<TZemra_Null>(&TZemra_Column::StaticClass));
        t->Columns()->Add(std::move(a));
        t->Columns()->Add(std::move(b));
        // The placeholder is the first member, yet column "a" opens with "(" and not with a comma:
        // the separator depends on what has been written, not on the index in the group. Without
        // defaults the text ends at "Go" with no break.
        QCOMPARE(t->SQL_Create(), CRLF + "CREATE TABLE [dbo].[T]" + CRLF + "(   [a] Int NOT NULL" + CRLF
                                      + ",   [b] VarChar(10) COLLATE Latin1_General_CI_AS NULL" + CRLF + ")" + CRLF
                                      + "Go");
    }

    void columnQueryFails()
    {
        CatalogDb db;
        db.Server.On(catalog::ColumnsSQL("T", "dbo", {})).Fails("Invalid object name 'syscolumns'.", 208);
        // The database error passes through the table reader unchanged, so no half-read table is
        // returned, and the last log record keeps the message.
        QVERIFY_THROWS_EXCEPTION(db::EDbError, catalog::TableReader.FetchAll({"T"}, db.Db.get()));
        QCOMPARE(db.Db->SQLSaver().Items(db.Db->SQLSaver().Count() - 1)->StateText(),
                 QStringLiteral("Error(Invalid object name 'syscolumns'.)"));
        // A table part read without a table is refused, not guessed.
        QVERIFY_THROWS_EXCEPTION(EZemra_Error, catalog::ColumnReader.FetchAll({}, db.Db.get()));
    }

    void columnStatements_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("after");
        QTest::newRow("regular names")
            << "dbo" << "T" << "Qty" << " ALTER TABLE [dbo].[T] ADD [Qty] Int NOT NULL"
            << " ALTER TABLE [dbo].[T] DROP COLUMN Qty"
            << " EXECUTE sp_bindrule N'[dbo].[R]', N'[dbo].[T].[Qty]'" + CRLF
                   + " EXECUTE sp_bindefault N'[dbo].[D]', N'[dbo].[T].[Qty]'";
        // The binding procedures take the name as a string, so it is quoted twice: Q'ty] becomes
        // [Q'ty]]] as an identifier, and within N'...' the quote is doubled to [Q''ty]]]. ADD
        // brackets the name in both rows, whereas DROP COLUMN does so only when the name is not a
        // regular one.
        QTest::newRow("brackets and quotes")
            << "sa'les" << "Ord]ers" << "Q'ty]" << " ALTER TABLE [sa'les].[Ord]]ers] ADD [Q'ty]]] Int NOT NULL"
            << " ALTER TABLE [sa'les].[Ord]]ers] DROP COLUMN [Q'ty]]]"
            << " EXECUTE sp_bindrule N'[dbo].[R]', N'[sa''les].[Ord]]ers].[Q''ty]]]'" + CRLF
                   + " EXECUTE sp_bindefault N'[dbo].[D]', N'[sa''les].[Ord]]ers].[Q''ty]]]'";
    }
    void columnStatements()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, add);
        QFETCH(QString, drop);
        QFETCH(QString, after);
        CatalogDb db;
        auto *rule = db.Member<TZemra_Rule>(db.Rules, "R", "dbo");
        auto *def = db.Member<TZemra_Default>(db.Defaults, "D", "dbo");
        auto t = TZemra_BaseItem::Create<TZemra_Table>(table, schema);
        t->CreateEmptyGroups();
        auto *c = db.Member<TZemra_Column>(t->Columns(), column, schema);
        c->SetType(s_dt_Int);
        c->SetNullable(false);
        QCOMPARE(c->SQL_Add(), add);
        QCOMPARE(c->SQL_Create(), add);
        QCOMPARE(c->SQL_Drop(), drop);
        // Without rule and default there is nothing to bind and the text is empty.
        QCOMPARE(c->SQL_AfterAdd(), QString());
        c->SetRule(rule);
        // The expected text holds the rule on its first line and the default on its second. With
        // only the rule set, the first line alone is expected, without a break at its end.
        QCOMPARE(c->SQL_AfterAdd(), after.section(CRLF, 0, 0));
        c->SetDefault(def);
        QCOMPARE(c->SQL_AfterAdd(), after);
        QCOMPARE(c->SQL_AfterCreate(), after);
        QCOMPARE(c->SQL_AddForUpdate(), QString());
        QCOMPARE(c->SQL_DropForUpdate(), QString());

        // The group joins the bindings of its members with nothing between them.
        auto *c2 = db.Member<TZemra_Column>(t->Columns(), "B", schema);
        c2->SetRule(rule);
        QCOMPARE(t->Columns()->SQL_AfterCreate(), after + c2->SQL_AfterCreate());
    }

    void widenedColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("written");
        // The argument of GetSQL_AddBase() is the other side's data type. For certain table and
        // column pairs the longer of the two is written, so 50 against 100 gives 100 and no text
        // is cut off.
        QTest::newRow("longer other side") << "Good" << "GoodName" << "nVarChar(50)" << "nVarChar(100)"
                                           << "nVarChar(100)";
        // The names are in lower case here, which shows that the pairs are matched in any case.
        QTest::newRow("shorter other side") << "good" << "goodname" << "nVarChar(100)" << "nVarChar(50)"
                                            << "nVarChar(100)";
        // At equal length the column's own text stays, visible in the capital letters of nVarChar.
        QTest::newRow("equal keeps own") << "CacheBarCode" << "CachedBarCode" << "nVarChar(20)" << "nvarchar(20)"
                                         << "nVarChar(20)";
        // Max is held as -1, so a plain comparison of the numbers would call it shorter than 50.
        QTest::newRow("maximum length is longest") << "Good" << "GoodName" << "nVarChar(50)" << "nVarChar(Max)"
                                                   << "nVarChar(Max)";
        // "Int" has no length to compare, so the column keeps its own type.
        QTest::newRow("unreadable length keeps own") << "Good" << "GoodName" << "nVarChar(50)" << "Int"
                                                     << "nVarChar(50)";
        QTest::newRow("other columns keep own") << "Good" << "Name" << "nVarChar(50)" << "nVarChar(100)"
                                                << "nVarChar(50)";
    }
    void widenedColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, own);
        QFETCH(QString, other);
        QFETCH(QString, written);
        auto t = TZemra_BaseItem::Create<TZemra_Table>(table, "dbo");
        t->CreateEmptyGroups();
        auto c = TZemra_BaseItem::Create<TZemra_Column>(column, "dbo");
        c->SetParent(t->Columns());
        c->SetType(s_dt_nVarChar);
        // The length is cut out of the text: mid(9) removes "nVarChar(" and chopped(1) the closing
        // parenthesis, so "nVarChar(50)" gives 50. The comparison after it confirms that the
        // column writes the same text back.
        c->SetLen(own.contains("Max") ? -1 : own.mid(9).chopped(1).toInt());
        QCOMPARE(c->DataType(), own);
        QCOMPARE(c->GetSQL_AddBase(other), " [" + column + "] " + written + " NULL");
    }

    // A collation comes from another database or a snapshot: only a regular
    // identifier is written as it stands.
    void collationInDefinition_data()
    {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QString>("definition");
        QTest::newRow("regular") << "Arabic_CI_AS" << " [Name] VarChar(10) COLLATE Arabic_CI_AS NULL";
        // Blanks and punctuation make this no regular identifier, so the whole text goes into
        // brackets and the closing bracket after T is doubled. The server then reads it as one
        // unknown collation name and refuses it, instead of running a second statement.
        QTest::newRow("statement inside")
            << "Arabic_CI_AS NULL); DROP TABLE [T] --"
            << " [Name] VarChar(10) COLLATE [Arabic_CI_AS NULL); DROP TABLE [T]] --] NULL";
    }
    void collationInDefinition()
    {
        QFETCH(QString, collation);
        QFETCH(QString, definition);
        auto t = TZemra_BaseItem::Create<TZemra_Table>("T", "dbo");
        t->CreateEmptyGroups();
        auto c = TZemra_BaseItem::Create<TZemra_Column>("Name", "dbo");
        c->SetParent(t->Columns());
        c->SetType(s_dt_VarChar);
        c->SetLen(10);
        c->SetCollation(collation);
        QCOMPARE(c->GetSQL_AddBase(QString()), definition);
    }
};

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
