// Equality of items between two trees: SQL texts, tables with and without
// primary keys, user-defined types.
#include "model/equality.h"
#include "support/trees.h"

#include <QTest>

#include <functional>

using namespace zemra::model;
using namespace zemra::viewer::test;

// Each test builds its own trees, so the tests share no state and can run singly. Most checks ask
// in both directions, because IsEqualTo looks from one item at the other and need not be
// symmetric, as largeGroups shows.
class TestEquality : public QObject
{
    Q_OBJECT
private slots:
    void procedureTexts_data();
    void procedureTexts();
    void tables_data();
    void tables();
    void userDefinedTypes();
    void largeGroups_data();
    void largeGroups();
};

void TestEquality::procedureTexts_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("equal");
    // The base text of most rows: two lines, each ended by CR LF. A row then changes one thing in
    // the current text, so a failure names the rule that broke.
    const QString body = QStringLiteral("create procedure P as\r\nselect 1\r\n");
    QTest::newRow("same") << body << body << true;
    QTest::newRow("LF for CR LF") << body << QStringLiteral("create procedure P as\nselect 1\n") << true;
    QTest::newRow("CR for CR LF") << body << QStringLiteral("create procedure P as\rselect 1\r") << true;
    QTest::newRow("no final line end") << body << QStringLiteral("create procedure P as\r\nselect 1") << true;
    QTest::newRow("keyword case") << body << QStringLiteral("CREATE PROCEDURE P AS\r\nSELECT 1\r\n") << true;
    QTest::newRow("one more blank") << body << QStringLiteral("create procedure P as\r\nselect  1\r\n") << false;
    QTest::newRow("tab for blank") << body << QStringLiteral("create procedure P as\r\nselect\t1\r\n") << false;
    QTest::newRow("trailing blank") << body << QStringLiteral("create procedure P as \r\nselect 1\r\n") << false;
    QTest::newRow("empty line added") << body << QStringLiteral("create procedure P as\r\n\r\nselect 1\r\n") << false;
    QTest::newRow("two final line ends") << body << QStringLiteral("create procedure P as\r\nselect 1\r\n\r\n")
                                         << false;
    // Only A to Z fold: other letters keep their case.
    QTest::newRow("non-ASCII case") << QStringLiteral("select N'\u00C4'") << QStringLiteral("select N'\u00E4'")
                                    << false;
    // One missing final line end is ignored after a statement, but a text that is nothing except a
    // line end still differs from an empty one.
    QTest::newRow("empty and one line end") << QString() << QStringLiteral("\n") << false;
}

void TestEquality::procedureTexts()
{
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(bool, equal);
    QCOMPARE(IsSameSQLs(base, current), equal);
    QCOMPARE(IsSameSQLs(current, base), equal);

    auto a = NewDatabase(QStringLiteral("A"));
    auto b = NewDatabase(QStringLiteral("B"));
    // The procedures are named P and p, so the rows that expect equality also need item names to
    // match without regard to case.
    TZemra_Procedure *pa = AddProcedure(a.get(), QStringLiteral("P"), base);
    TZemra_Procedure *pb = AddProcedure(b.get(), QStringLiteral("p"), current);
    QCOMPARE(pb->IsEqualTo(pa), equal);

    // Another schema, or any one flag that differs, makes two procedures
    // with the same text differ.
    const std::function<void(TZemra_Procedure *, bool)> changes[] = {
        [](TZemra_Procedure *p, bool on) { p->SetSchema(on ? QStringLiteral("sales") : QStringLiteral("dbo")); },
        [](TZemra_Procedure *p, bool on) { p->SetIsUser(on ? Zemra_True : Zemra_False); },
        [](TZemra_Procedure *p, bool on) { p->SetIsFactory(on ? Zemra_False : Zemra_True); },
        [](TZemra_Procedure *p, bool on) { p->SetWithData(on ? Zemra_True : Zemra_False); },
    };
    // Some rows arrive here with different texts, which would make every comparison below false.
    // With the base text on both sides, the changed property is the only possible difference.
    pb->SetSQL_Create(base);
    for (const auto &change : changes) {
        change(pb, true);
        QVERIFY(!pb->IsEqualTo(pa));
        QVERIFY(!pa->IsEqualTo(pb));
        // Puts the starting value back. The check after it proves that the two are equal again, so
        // the next change is tested alone and not on top of this one.
        change(pb, false);
        QVERIFY(pb->IsEqualTo(pa));
    }
}

void TestEquality::tables_data()
{
    QTest::addColumn<QString>("basePk");
    QTest::addColumn<QString>("currentPk");
    QTest::addColumn<QString>("currentColumn");
    QTest::addColumn<bool>("equal");
    // A row without a key name stands for a table without a primary key. Key names count by
    // themselves: PK_T against PK_T2 differs although both keys cover the same column.
    QTest::newRow("no keys") << QString() << QString() << QStringLiteral("Id") << true;
    QTest::newRow("same key") << QStringLiteral("PK_T") << QStringLiteral("PK_T") << QStringLiteral("Id") << true;
    QTest::newRow("key only in base") << QStringLiteral("PK_T") << QString() << QStringLiteral("Id") << false;
    QTest::newRow("key only in current") << QString() << QStringLiteral("PK_T") << QStringLiteral("Id") << false;
    QTest::newRow("key renamed") << QStringLiteral("PK_T") << QStringLiteral("PK_T2") << QStringLiteral("Id") << false;
    QTest::newRow("column name case") << QStringLiteral("PK_T") << QStringLiteral("PK_T") << QStringLiteral("ID")
                                      << true;
    QTest::newRow("column renamed") << QString() << QString() << QStringLiteral("Key") << false;
}

void TestEquality::tables()
{
    QFETCH(QString, basePk);
    QFETCH(QString, currentPk);
    QFETCH(QString, currentColumn);
    QFETCH(bool, equal);
    auto a = NewDatabase(QStringLiteral("A"));
    auto b = NewDatabase(QStringLiteral("B"));
    // The table names differ only in case and Qty is the same on both sides, so the result depends
    // on the key name and the first column alone.
    TZemra_Table *ta = AddTable(a.get(), QStringLiteral("Orders"), {QStringLiteral("Id"), QStringLiteral("Qty")}, basePk);
    TZemra_Table *tb = AddTable(b.get(), QStringLiteral("orders"), {currentColumn, QStringLiteral("Qty")}, currentPk);
    // Both directions give the same answer.
    QCOMPARE(tb->IsEqualTo(ta), equal);
    QCOMPARE(ta->IsEqualTo(tb), equal);
}

void TestEquality::userDefinedTypes()
{
    auto a = NewDatabase(QStringLiteral("A"));
    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_UserDefinedDataType *ta =
        AddType(a.get(), QStringLiteral("Code"), s_dt_VarChar, 10, QStringLiteral("exec sp_addtype Code, 'varchar(10)'"));
    TZemra_UserDefinedDataType *tb =
        AddType(b.get(), QStringLiteral("Code"), s_dt_VarChar, 10, QStringLiteral("-- another text"));
    // The stored texts do not count, the definition does.
    QVERIFY(tb->IsEqualTo(ta));
    // Each attribute is changed, checked and set back before the next one, so that every failed
    // comparison has a single cause: first length 10 against 20, then the null setting.
    tb->SetDataLen(20);
    QVERIFY(!tb->IsEqualTo(ta));
    tb->SetDataLen(10);
    tb->SetAllowNull(false);
    QVERIFY(!tb->IsEqualTo(ta));
    tb->SetAllowNull(true);
    // decimal(10,2) against decimal(10,4)
    ta->SetDataType(s_dt_Decimal);
    tb->SetDataType(s_dt_Decimal);
    ta->SetDataScale(2);
    tb->SetDataScale(4);
    QVERIFY(!tb->IsEqualTo(ta));
    // With scale 2 on both sides the types are equal again, which shows that the scale alone made
    // them differ.
    tb->SetDataScale(2);
    QVERIFY(tb->IsEqualTo(ta));

    // A bound default must be equal on both sides; none on one side differs.
    auto addDefault = [](TZemra_SQLServer *db, const QString &sql) {
        auto d = TZemra_BaseItem::Create<TZemra_Default>(QStringLiteral("D"), QStringLiteral("dbo"));
        d->SetSQL_Create(sql);
        d->SetParent(db->Items(0));
        // The plain pointer is taken before the move, because d is empty afterwards. The
        // database's first child then owns the default, and callers only borrow it.
        TZemra_Default *r = d.get();
        db->Items(0)->Add(std::move(d));
        return r;
    };
    // Three steps: a default on one side only, then defaults with the texts 0 and 1, then the same
    // text in another letter case, which counts as equal as it does for procedures.
    ta->SetDefault(addDefault(a.get(), QStringLiteral("create default D as 0")));
    QVERIFY(!tb->IsEqualTo(ta));
    tb->SetDefault(addDefault(b.get(), QStringLiteral("create default D as 1")));
    QVERIFY(!tb->IsEqualTo(ta));
    tb->Default()->SetSQL_Create(QStringLiteral("CREATE DEFAULT D AS 0"));
    QVERIFY(tb->IsEqualTo(ta));

    // A placeholder equals nothing, not even itself.
    TZemra_Null *n = AddPlaceholder(a.get(), &TZemra_Procedure::StaticClass, QStringLiteral("P"));
    QVERIFY(!n->IsEqualTo(n));
    QVERIFY(!ta->IsEqualTo(n));
}


// A database's children in another order, each found by name, schema and
// class in the other tree: also where there are so many that they are
// looked up through an index.
void TestEquality::largeGroups_data()
{
    QTest::addColumn<int>("count");
    // Both sizes run the same checks, so the plain search and the indexed one must agree. A change
    // to the size at which the index takes over should leave a row on either side of it.
    QTest::newRow("few") << 5;
    QTest::newRow("many") << 200;
}

void TestEquality::largeGroups()
{
    QFETCH(int, count);
    auto a = NewDatabase(QStringLiteral("Shop"));
    auto b = NewDatabase(QStringLiteral("Shop"));
    // arg fills both places, so text(3) is "create procedure P3 as select 3". No two numbers share
    // a text, and a child paired with the wrong partner shows up as a difference.
    auto text = [](int i) { return QStringLiteral("create procedure P%1 as select %1").arg(i); };
    for (int i = 0; i < count; ++i)
        AddProcedure(a.get(), QStringLiteral("P%1").arg(i), text(i));
    // Filled backwards and with small letters: position 0 holds P0 in one tree and the highest
    // number in the other, so comparing by position would fail.
    for (int i = count - 1; i >= 0; --i)
        AddProcedure(b.get(), QStringLiteral("p%1").arg(i), text(i));
    QVERIFY(a->IsEqualTo(b.get()));
    QVERIFY(b->IsEqualTo(a.get()));
    // A name of the other tree that is not there, with as many children.
    auto c = NewDatabase(QStringLiteral("Shop"));
    // With count 5 the child at i = 2 is named P5 but keeps text(2). Both trees have five
    // children, so only the name lookup can tell them apart: one has no P5, the other no P2.
    for (int i = 0; i < count; ++i)
        AddProcedure(c.get(), QStringLiteral("P%1").arg(i == count / 2 ? count : i), text(i));
    QVERIFY(!a->IsEqualTo(c.get()));
    QVERIFY(!c->IsEqualTo(a.get()));
    // The first child of a name counts: E's two P0 both meet D's first one.
    auto d = NewDatabase(QStringLiteral("Shop"));
    auto e = NewDatabase(QStringLiteral("Shop"));
    for (int i = 0; i < count; ++i) {
        AddProcedure(d.get(), QStringLiteral("P%1").arg(i), text(i));
        AddProcedure(e.get(), QStringLiteral("P%1").arg(i), text(i));
    }
    // D now holds P0 with text(0) first and text(1) last, while both P0 in E have text(0). From E
    // each P0 meets D's first one and matches. From D the last P0, text(1), meets E's first one,
    // text(0), and differs, so the answer depends on the direction.
    AddProcedure(d.get(), QStringLiteral("P0"), text(1));
    AddProcedure(e.get(), QStringLiteral("P0"), text(0));
    QVERIFY(e->IsEqualTo(d.get()));
    QVERIFY(!d->IsEqualTo(e.get()));
}

QTEST_GUILESS_MAIN(TestEquality)
#include "tst_equality.moc"
