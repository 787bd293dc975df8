// Change scripts: the general form, groups, columns and the table rebuild,
// and that every temporary change to the trees is undone.
#include "support/trees.h"
#include "update/changescript.h"
#include "viewer/viewerinfo.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;

namespace {

// What one SQL_Leakage call gave: whether there is a difference, and the script in its create,
// change and drop parts.
struct Leak
{
    bool Result = false;
    TZemra_Leakage Parts;
};

// AFrom is the base, AChangeTo the state to reach. A null pointer means the item is absent on that
// side: without a target the script drops, without a base it creates.
Leak Run(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo)
{
    Leak r;
    // Stale outputs must be cleared.
    r.Parts = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    r.Result = SQL_Leakage(AFrom, AChangeTo, r.Parts);
    return r;
}

// The actual text is written before QCOMPARE because a failing QCOMPARE returns at once. It
// returns from this helper only, so the caller's later checks still run.
void CompareGolden(const QString &AName, const QString &AActual)
{
    const QString golden = ReadGolden(AName);
    if (golden != AActual)
        WriteActual(AName, AActual);
    QCOMPARE(AActual, golden);
}

} // namespace

// QtTest runs the slots in the order declared here and feeds each test from the slot of the same
// name ending in _data.
class TestChangeScript : public QObject
{
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void addLineAndNameBy();
    void general_data();
    void general();
    void collection();
    void column_data();
    void column();
    void tableForms_data();
    void tableForms();
    void rebuild();
    void rebuildWithoutCopy();
    void rebuildWidens_data();
    void rebuildWidens();
};

// A break goes between entries only where the text does not end in one already, and none follows
// the last: "A\r\n" and "B" give one break, not two. Empty entries are dropped, but one holding a
// space counts as text.
void TestChangeScript::merge_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("indent");
    QTest::addColumn<QString>("merged");
    QTest::newRow("empty entries skipped") << QStringList{"", "A", "", "B", ""} << QString() << "A\r\nB";
    QTest::newRow("no second break") << QStringList{"A\r\n", "B"} << QString() << "A\r\nB";
    QTest::newRow("indent on every entry") << QStringList{"A", "B"} << "  " << "  A\r\n  B";
    QTest::newRow("nothing") << QStringList{} << QString() << QString();
    QTest::newRow("blank entry kept") << QStringList{"A", " "} << QString() << "A\r\n ";
}

void TestChangeScript::merge()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, indent);
    QFETCH(QString, merged);
    QCOMPARE(SQLMerge(texts, indent), merged);
}

void TestChangeScript::addLineAndNameBy()
{
    QString r = QStringLiteral("A");
    // Unlike SQLMerge, AddLine ignores text made of white space alone, so the first two calls
    // leave "A" as it is.
    AddLine(r, QStringLiteral("  \t "));
    AddLine(r, QString());
    AddLine(r, QStringLiteral("B"));
    QCOMPARE(r, QStringLiteral("A\r\nB"));

    auto db = NewDatabase(QStringLiteral("Shop"));
    // The closing bracket in the name must come out doubled inside the brackets.
    TZemra_Table *t = AddTable(db.get(), QStringLiteral("Or]ders"));
    t->SetSchema(QStringLiteral("sales"));
    QCOMPARE(GetNameBy(*t, QString()), QStringLiteral("[sales].[Or]]ders]"));
    // A given name replaces the table's name altogether and is no prefix to it. An empty or blank
    // one means the table's own name, and the third argument replaces the schema.
    QCOMPARE(GetNameBy(*t, QStringLiteral("Temp_X_")), QStringLiteral("[sales].[Temp_X_]"));
    QCOMPARE(GetNameBy(*t, QStringLiteral(" "), QStringLiteral("dbo")), QStringLiteral("[dbo].[Or]]ders]"));
}

// The general form on check constraints: their drop statement is built,
// their create and after-create texts are stored.
void TestChangeScript::general_data()
{
    QTest::addColumn<QString>("base");    // create text, "-" for none, "null" for a placeholder
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("drop");
    // The leading space belongs to the generated statement.
    const QString drop = QStringLiteral(" ALTER TABLE [dbo].[T] DROP CONSTRAINT [CK_A]");
    // Differences of letter case and a trailing line break do not count as a change.
    QTest::newRow("equal") << "CHECK (a > 0)" << "check (A > 0)\r\n" << false << "" << "" << "";
    QTest::newRow("both absent") << "-" << "-" << false << "" << "" << "";
    QTest::newRow("both placeholders") << "null" << "null" << false << "" << "" << "";
    // A changed check gives one text in the change part: the drop, the new create text and its
    // after-create text. The create and drop parts stay empty.
    QTest::newRow("changed") << "CHECK (a > 0)" << "CHECK (a > 1)" << true << ""
                             << drop + "\r\nCHECK (a > 1)\r\n-- after" << "";
    QTest::newRow("only base") << "CHECK (a > 0)" << "-" << true << "" << "" << drop;
    // A placeholder counts as absent: on the base side it leads to a create, on the current side
    // to a drop.
    QTest::newRow("base placeholder") << "null" << "CHECK (a > 1)" << true << "CHECK (a > 1)\r\n-- after" << ""
                                      << "";
    QTest::newRow("current placeholder") << "CHECK (a > 0)" << "null" << true << "" << "" << drop;
}

void TestChangeScript::general()
{
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(bool, result);
    QFETCH(QString, create);
    QFETCH(QString, change);
    QFETCH(QString, drop);
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    // Builds table T in either tree and puts in it a check, a placeholder or nothing. The table
    // exists even for "-", where the null pointer stands for the missing check.
    auto make = [](TZemra_SQLServer *ADb, const QString &AText) -> TZemra_BaseItem * {
        TZemra_Table *t = AddTable(ADb, QStringLiteral("T"));
        if (AText == QLatin1String("-"))
            return nullptr;
        if (AText == QLatin1String("null")) {
            // The placeholder carries the class of the item it stands for, and the same name as
            // the real check.
            auto n = std::make_unique<TZemra_Null>(&TZemra_ConstraintCheck::StaticClass);
            n->SetName(QStringLiteral("CK_A"));
            // Taken before the move: the collection owns the item afterwards, and the pointer
            // remains valid while the tree lives.
            TZemra_Null *r = n.get();
            t->ConstraintChecks()->AddChild(std::move(n));
            return r;
        }
        TZemra_ConstraintCheck *c = AddCheck(t, QStringLiteral("CK_A"), AText);
        // Shows up in the expected texts wherever the check is created, and is absent from those
        // that only drop it.
        c->SetSQL_AfterCreate(QStringLiteral("-- after"));
        return c;
    };
    TZemra_BaseItem *from = make(db.get(), base);
    TZemra_BaseItem *to = make(cur.get(), current);
    const Leak l = Run(from, to);
    QCOMPARE(l.Result, result);
    QCOMPARE(l.Parts.Create, create);
    QCOMPARE(l.Parts.Change, change);
    QCOMPARE(l.Parts.Drop, drop);
}

// Dropped and changed members in base order, then new members in current order.
void TestChangeScript::collection()
{
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    TZemra_Table *b = AddTable(db.get(), QStringLiteral("T"));
    TZemra_Table *c = AddTable(cur.get(), QStringLiteral("T"));
    // Members pair by name without regard to case, so ck_changed meets CK_Changed and CK_SAME
    // meets CK_Same. The new and the dropped ones are placed around them so that a wrong order
    // would show.
    AddCheck(b, QStringLiteral("CK_Gone"), QStringLiteral("CHECK (g = 1)"));
    AddCheck(b, QStringLiteral("CK_Same"), QStringLiteral("CHECK (s = 1)"));
    AddCheck(b, QStringLiteral("CK_Changed"), QStringLiteral("CHECK (c = 1)"));
    AddCheck(b, QStringLiteral("CK_Gone2"), QStringLiteral("CHECK (h = 1)"));
    AddCheck(c, QStringLiteral("CK_New2"), QStringLiteral("CHECK (n = 2)"));
    AddCheck(c, QStringLiteral("ck_changed"), QStringLiteral("CHECK (c = 2)"));
    AddCheck(c, QStringLiteral("CK_SAME"), QStringLiteral("CHECK (s = 1)"));
    AddCheck(c, QStringLiteral("CK_New1"), QStringLiteral("CHECK (n = 1)"));

    const Leak l = Run(b->ConstraintChecks(), c->ConstraintChecks());
    QVERIFY(l.Result);
    // CK_New2 comes first because it stands first in the current table; the names are not sorted.
    QCOMPARE(l.Parts.Create, QStringLiteral("CHECK (n = 2)\r\nCHECK (n = 1)"));
    // The drop uses the base's spelling CK_Changed, the name under which the constraint exists,
    // and not ck_changed.
    QCOMPARE(l.Parts.Change, QStringLiteral(" ALTER TABLE [dbo].[T] DROP CONSTRAINT [CK_Changed]\r\nCHECK (c = 2)"));
    QCOMPARE(l.Parts.Drop, QStringLiteral(" ALTER TABLE [dbo].[T] DROP CONSTRAINT [CK_Gone]\r\n"
                                          " ALTER TABLE [dbo].[T] DROP CONSTRAINT [CK_Gone2]"));
    QCOMPARE(l.Parts.Merged(), l.Parts.Create + "\r\n" + l.Parts.Change + "\r\n" + l.Parts.Drop);

    // Equal groups, and groups of different classes, give nothing.
    AddCheck(b, QStringLiteral("CK_Extra"), QStringLiteral("CHECK (1 = 1)"));
    // CK_Extra exists on the base side alone, yet the group compared with itself yields nothing.
    const Leak same = Run(b->ConstraintChecks(), b->ConstraintChecks());
    QVERIFY(!same.Result);
    QCOMPARE(same.Parts.Merged(), QString());
    QVERIFY(!Run(b->ConstraintChecks(), c->Indexs()).Result);
    // A missing group side makes every member new.
    const Leak fresh = Run(nullptr, c->ConstraintChecks());
    QVERIFY(fresh.Result);
    // The current table's order once more, now including the two checks that had partners before.
    QCOMPARE(fresh.Parts.Create,
             QStringLiteral("CHECK (n = 2)\r\nCHECK (c = 2)\r\nCHECK (s = 1)\r\nCHECK (n = 1)"));
}

void TestChangeScript::column_data()
{
    // The marker is -2 because -1 is already in use as the declared maximum length.
    QTest::addColumn<int>("baseLen");    // -2: no base column
    QTest::addColumn<int>("currentLen"); // -2: no current column
    QTest::addColumn<bool>("currentNotNull");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("script");
    // The larger of the two lengths wins, here 50 over 20. The result is still true although the
    // statement repeats the stored length.
    QTest::newRow("never shortened")
        << 50 << 20 << false << true << " ALTER TABLE [dbo].[T] ALTER COLUMN  [C] VarChar(50) NULL";
    QTest::newRow("lengthened")
        << 20 << 50 << false << true << " ALTER TABLE [dbo].[T] ALTER COLUMN  [C] VarChar(50) NULL";
    // Nullability comes from the current column; the base column is nullable in these rows.
    QTest::newRow("nullability")
        << 20 << 20 << true << true << " ALTER TABLE [dbo].[T] ALTER COLUMN  [C] VarChar(20) NOT NULL";
    // A declared maximum (-1) is the smaller number.
    QTest::newRow("maximum length kept as stored")
        << 30 << -1 << false << true << " ALTER TABLE [dbo].[T] ALTER COLUMN  [C] VarChar(30) NULL";
    QTest::newRow("equal") << 20 << 20 << false << false << "";
    QTest::newRow("new column") << -2 << 20 << false << true << " ALTER TABLE [dbo].[T] ADD [C] VarChar(20) NULL";
    QTest::newRow("dropped column") << 20 << -2 << false << true << " ALTER TABLE [dbo].[T] DROP COLUMN C";
}

void TestChangeScript::column()
{
    QFETCH(int, baseLen);
    QFETCH(int, currentLen);
    QFETCH(bool, currentNotNull);
    QFETCH(bool, result);
    QFETCH(QString, script);
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    TZemra_Table *b = AddTable(db.get(), QStringLiteral("T"));
    TZemra_Table *c = AddTable(cur.get(), QStringLiteral("T"));
    TZemra_Column *from = baseLen == -2 ? nullptr : AddColumn(b, QStringLiteral("C"), s_dt_VarChar, baseLen);
    TZemra_Column *to =
        currentLen == -2 ? nullptr : AddColumn(c, QStringLiteral("C"), s_dt_VarChar, currentLen, currentNotNull);
    const Leak l = Run(from, to);
    QCOMPARE(l.Result, result);
    // Merged joins the three parts, so this checks the text and not the part it was put in.
    QCOMPARE(l.Parts.Merged(), script);
    // The script may name a length other than the current column's, as in the first row with 50
    // for 20. The column itself must hold its own length again afterwards.
    if (to)
        QCOMPARE(to->Len(), currentLen);
}

void TestChangeScript::tableForms_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("script");
    QTest::newRow("equal") << "equal" << false << "";
    // Differences in indexes and checks are not part of the table's own script, so both rows
    // expect no result.
    QTest::newRow("only an index differs") << "index" << false << "";
    QTest::newRow("only a check differs") << "check" << false << "";
    QTest::newRow("only base") << "base" << true << " DROP TABLE [dbo].[T]";
    // A new table's script carries its index too, after a Go, unlike the comparison of two
    // existing tables.
    QTest::newRow("only current") << "current" << true
                                   << "\r\nCREATE TABLE [dbo].[T]\r\n(   [A] Int NULL\r\n)\r\nGo\r\n\r\n"
                                      "CREATE INDEX IX_A ON T (A)";
}

void TestChangeScript::tableForms()
{
    QFETCH(QString, shape);
    QFETCH(bool, result);
    QFETCH(QString, script);
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    TZemra_Table *b = AddTable(db.get(), QStringLiteral("T"));
    TZemra_Table *c = AddTable(cur.get(), QStringLiteral("T"));
    TZemra_Column *ba = AddColumn(b, QStringLiteral("A"), s_dt_Int);
    TZemra_Column *ca = AddColumn(c, QStringLiteral("A"), s_dt_Int);
    // Both tables get the same index, and the "index" shape alone makes the current one UNIQUE.
    AddIndex(b, QStringLiteral("IX_A"), {ba}, QStringLiteral("CREATE INDEX IX_A ON T (A)"));
    AddIndex(c, QStringLiteral("IX_A"), {ca},
             shape == QLatin1String("index") ? QStringLiteral("CREATE UNIQUE INDEX IX_A ON T (A)")
                                             : QStringLiteral("CREATE INDEX IX_A ON T (A)"));
    if (shape == QLatin1String("check"))
        AddCheck(c, QStringLiteral("CK_A"), QStringLiteral("CHECK (A > 0)"));
    // Both tables are built for every shape; a one-sided shape passes a null pointer for the other
    // side.
    TZemra_BaseItem *from = shape == QLatin1String("current") ? nullptr : b;
    TZemra_BaseItem *to = shape == QLatin1String("base") ? nullptr : c;
    const Leak l = Run(from, to);
    QCOMPARE(l.Result, result);
    QCOMPARE(l.Parts.Merged(), script);
}

// The whole rebuild: casts, kept columns of the base and of the user,
// identity insert, timestamp and computed columns left out of the copy, new
// NOT NULL columns made nullable for the copy, and defaults in two groups.
void TestChangeScript::rebuild()
{
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    TZemra_Table *b = AddTable(db.get(), QStringLiteral("Orders"));
    // No identity in the base, whereas the current tree's Id has one. The old values can then be
    // kept only with identity insert switched on.
    AddColumn(b, QStringLiteral("Id"), s_dt_Int, 0, true);
    AddColumn(b, QStringLiteral("Name"), s_dt_VarChar, 50, true);
    AddColumn(b, QStringLiteral("Note"), s_dt_VarChar, 100);
    // SQL Server writes timestamp values itself and refuses explicit ones, so the copy has to
    // leave this column out.
    AddColumn(b, QStringLiteral("Stamp"), s_dt_TimeStamp, 0, true);
    AddColumn(b, QStringLiteral("Total"), s_dt_None)->SetFormula(QStringLiteral("([Id]*(2))"));
    // The mark is on the base column, with length 10; the current tree declares 20.
    AddColumn(b, QStringLiteral("Code"), s_dt_VarChar, 10)->SetAuxiliary_DoNotUpdate(true);
    // Neither marked nor the user's own, and missing from the current tree, in contrast to Extra
    // below. Both have a default.
    TZemra_Column *old = AddColumn(b, QStringLiteral("Old"), s_dt_Int);
    // One of the user's own columns, with an identity that clashes with that of the current tree's
    // Id: SQL Server allows one identity column in a table.
    TZemra_Column *seq = AddColumn(b, QStringLiteral("Seq"), s_dt_Int, 0, true);
    seq->SetIdentitySeed(1);
    seq->SetIdentityIncrement(1);
    seq->SetIsFactory(Zemra_False);
    TZemra_Column *extra = AddColumn(b, QStringLiteral("Extra"), s_dt_Int);
    extra->SetIsFactory(Zemra_False);
    AddDefault(b, QStringLiteral("DF_Old"), old, QStringLiteral("(0)"));
    AddDefault(b, QStringLiteral("DF_Extra"), extra, QStringLiteral("(1)"));

    TZemra_Table *t = AddTable(cur.get(), QStringLiteral("Orders"));
    TZemra_Column *id = AddColumn(t, QStringLiteral("Id"), s_dt_Int, 0, true);
    id->SetIdentitySeed(1);
    id->SetIdentityIncrement(1);
    // Both type and length differ from the base's VarChar(50), which calls for a cast in the copy.
    AddColumn(t, QStringLiteral("Name"), s_dt_nVarChar, 80, true);
    AddColumn(t, QStringLiteral("Note"), s_dt_VarChar, 100);
    AddColumn(t, QStringLiteral("Stamp"), s_dt_TimeStamp, 0, true);
    AddColumn(t, QStringLiteral("Total"), s_dt_None)->SetFormula(QStringLiteral("([Id]*(2))"));
    AddColumn(t, QStringLiteral("Code"), s_dt_VarChar, 20);
    // New and NOT NULL with a default, whereas Flag is NOT NULL without one and Remark is nullable
    // with one. The three cover the cases for new columns.
    TZemra_Column *qty = AddColumn(t, QStringLiteral("Qty"), s_dt_Int, 0, true);
    AddColumn(t, QStringLiteral("Flag"), s_dt_Bit, 0, true);
    TZemra_Column *remark = AddColumn(t, QStringLiteral("Remark"), s_dt_VarChar, 10);
    AddDefault(t, QStringLiteral("DF_Qty"), qty, QStringLiteral("(0)"));
    AddDefault(t, QStringLiteral("DF_Remark"), remark, QStringLiteral("('none')"));

    // The user's own columns are told apart by their rows in the base's viewer.
    zemra::viewer::TZemra_ViewerInfo v;
    // The viewer takes ownership of both trees below, so plain pointers are kept for the checks.
    // The table pointers b and t stay valid because the trees move as a whole.
    TZemra_SQLServer *base = db.get();
    TZemra_SQLServer *current = cur.get();
    // The base must go in first, at index 0, and be loaded before the current database is added.
    QCOMPARE(v.AddDatabase(std::move(db)), 0);
    QVERIFY(v.ReLoadBaseDatabase());
    QCOMPARE(v.AddDatabase(std::move(cur)), 1);
    QVERIFY(v.LoadDatabase(current));

    // Snapshots of both trees, since the script is produced with temporary changes to them; the
    // same texts are expected after the run.
    const QString baseBefore = TreeText(*base);
    const QString currentBefore = TreeText(*current);
    const Leak l = Run(b, t);
    QVERIFY(l.Result);
    // A rebuild goes entirely into the change part, though its script both creates and drops
    // tables.
    QCOMPARE(l.Parts.Create, QString());
    QCOMPARE(l.Parts.Drop, QString());
    CompareGolden(QStringLiteral("rebuild_orders.sql"), l.Parts.Change);
    QCOMPARE(TreeText(*base), baseBefore);
    QCOMPARE(TreeText(*current), currentBefore);
    // Asks the objects directly for two values, besides the comparison of the snapshots.
    QCOMPARE(t->Name(), QStringLiteral("Orders"));
    QCOMPARE(seq->IdentityIncrement(), 1);
}

// Only a timestamp in common: no rows are copied. The quote in the table's
// name is doubled wherever the name stands inside a literal.
void TestChangeScript::rebuildWithoutCopy()
{
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    // A name that needs doubling inside a literal but not inside brackets.
    TZemra_Table *b = AddTable(db.get(), QStringLiteral("O'Hara"));
    AddColumn(b, QStringLiteral("Stamp"), s_dt_TimeStamp, 0, true);
    AddColumn(b, QStringLiteral("Gone"), s_dt_Int);
    TZemra_Table *t = AddTable(cur.get(), QStringLiteral("O'Hara"));
    AddColumn(t, QStringLiteral("Stamp"), s_dt_TimeStamp, 0, true);
    // NOT NULL without a default and absent from the base. Together with Gone it leaves the
    // timestamp as the one shared column, which cannot be copied.
    AddColumn(t, QStringLiteral("Must"), s_dt_Int, 0, true);
    const Leak l = Run(b, t);
    QVERIFY(l.Result);
    CompareGolden(QStringLiteral("rebuild_nocopy.sql"), l.Parts.Change);
}

void TestChangeScript::rebuildWidens_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("baseLen");
    QTest::addColumn<QString>("type");
    // The table is spelled in lower case here, and the column in the next row, to show that the
    // special names are matched without regard to case. The larger length wins: 100 over 50.
    QTest::newRow("Good.GoodName keeps the longer base") << "good" << "GoodName" << 100 << "nVarChar(100)";
    QTest::newRow("CacheBarCode.CachedBarCode") << "CacheBarCode" << "cachedbarcode" << 100 << "nVarChar(100)";
    // The larger length is now the current one, 50 over 20, so the result is not simply the
    // base's.
    QTest::newRow("Good.GoodName already longer") << "Good" << "GoodName" << 20 << "nVarChar(50)";
    // Goods is not Good, so the whole name must match. In a rebuild an ordinary column takes the
    // current length, 50, even if the base has 100; the column test above shows that a single
    // ALTER COLUMN does not shorten.
    QTest::newRow("any other column is cut") << "Goods" << "GoodName" << 100 << "nVarChar(50)";
}

void TestChangeScript::rebuildWidens()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, baseLen);
    QFETCH(QString, type);
    auto db = NewDatabase(QStringLiteral("Base"));
    auto cur = NewDatabase(QStringLiteral("Current"));
    TZemra_Table *b = AddTable(db.get(), table);
    AddColumn(b, column, s_dt_nVarChar, baseLen, true);
    TZemra_Table *t = AddTable(cur.get(), table);
    // The current length is 50 in each row, so baseLen alone decides whether widening can show.
    AddColumn(t, column, s_dt_nVarChar, 50, true);
    const Leak l = Run(b, t);
    QVERIFY(l.Result);
    const QString name = u'[' + column + u']';
    // The type must appear twice, in the new table's column list and in the copy's cast. If the
    // two differed, values would be cut to one length and stored under another.
    QVERIFY2(l.Parts.Change.contains(QStringLiteral(" (   ") + name + u' ' + type + QStringLiteral(" NOT NULL\r\n")),
             qPrintable(l.Parts.Change));
    QVERIFY2(l.Parts.Change.contains(QStringLiteral("SELECT Cast(") + name + QStringLiteral(" As ") + type + u')'),
             qPrintable(l.Parts.Change));
}

// Runs the tests without a GUI application. The .moc file is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestChangeScript)
#include "tst_changescript.moc"
