// The viewer model: rows of the base and current databases, their equality
// states, recomputation after a change, stopping a load, the tables and
// their fields, and the before-load script file.
#include "model/equality.h"
#include "support/trees.h"
#include "viewer/equalitymarks.h"
#include "viewer/itemrows.h"
#include "viewer/viewerinfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zemra::model;
using namespace zemra::viewer;
using namespace zemra::viewer::test;

namespace {

// Adds both databases and loads them as the window does.
void loadBoth(TZemra_ViewerInfo &v, std::unique_ptr<TZemra_SQLServer> base, std::unique_ptr<TZemra_SQLServer> current)
{
    // The raw pointer is taken before the move gives the database away, because LoadDatabase needs
    // it afterwards.
    TZemra_Database *cur = current.get();
    // A failed check returns from this helper alone and the calling test runs on, so its later
    // checks may fail as a consequence. The positions 0 and 1 given back here are the db numbers
    // that field() takes.
    QCOMPARE(v.AddDatabase(std::move(base)), 0);
    // The base is walked while it is still the sole database. Adding both first makes the walk put
    // placeholders into the current tree, which placeholdersForMissingObjects tests.
    QVERIFY(v.ReLoadBaseDatabase());
    QCOMPARE(v.AddDatabase(std::move(current)), 1);
    QVERIFY(v.LoadDatabase(cur));
}

// RedirectField turns a database number and an ii index into the field's real place in the table.
// The row is a position from 0, whereas the first number in RowsText is a row id from 1, so
// field(v, 3, ...) reads the row printed with id 4.
QVariant field(const TZemra_ViewerInfo &v, int row, int db, int index)
{
    return v.DataSets(0)->value(row, v.RedirectField(db, index));
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name plus
// _data. The class has no fields: each test builds its own trees and viewer, so the tests do not
// depend on their order.
class TestViewer : public QObject
{
    Q_OBJECT
private slots:
    void loadMarksEveryRow();
    void currentRowsGrowTheirParent();
    void placeholderStates_data();
    void placeholderStates();
    void changeRecomputesUpTheTree();
    void changeRefusesOtherFields();
    void batchedChecks_data();
    void batchedChecks();
    void stopDuringBaseWalk();
    void itemsAddedLater();
    void placeholdersForMissingObjects();
    void fieldsAndTables();
    void beforeLoadScript();
};

// A line of the expected text reads id, parent id, child count, level, type, owner, name and then
// one state per database. The last number is 2 for equal rows, 4 for P2 whose texts differ, 1 for
// Gone, which the current tree lacks, and 3 for New, which the base lacks.
void TestViewer::loadMarksEveryRow()
{
    auto a = NewDatabase(QStringLiteral("A"));
    TZemra_Table *ta = AddTable(a.get(), QStringLiteral("Orders"), {QStringLiteral("Id"), QStringLiteral("Qty")},
                                QStringLiteral("PK_Orders"));
    AddIndex(ta, QStringLiteral("IX_Qty"));
    AddProcedure(a.get(), QStringLiteral("P1"), QStringLiteral("select 1"));
    AddProcedure(a.get(), QStringLiteral("P2"), QStringLiteral("select 2"));
    AddProcedure(a.get(), QStringLiteral("Gone"), QStringLiteral("select 0"));

    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_Table *tb = AddTable(b.get(), QStringLiteral("ORDERS"), {QStringLiteral("ID"), QStringLiteral("Qty")},
                                QStringLiteral("PK_Orders"));
    AddIndex(tb, QStringLiteral("ix_qty"));
    // P1 differs from the base in letter case, in the case of its owner and in a trailing line
    // end, and must still come out as equal. P2 in the next line differs in one digit and must
    // not.
    AddProcedure(b.get(), QStringLiteral("p1"), QStringLiteral("SELECT 1\r\n"))->SetSchema(QStringLiteral("DBO"));
    AddProcedure(b.get(), QStringLiteral("P2"), QStringLiteral("select 3"));
    TZemra_BaseItem *onlyCurrent = AddProcedure(b.get(), QStringLiteral("New"), QStringLiteral("select 4"));
    TZemra_BaseItem *orders = tb;

    TZemra_ViewerInfo v;
    loadBoth(v, std::move(a), std::move(b));
    // Groups without members (defaults, rules, types, default constraints,
    // checks) have no rows; names and owners differing in letter case share
    // a row.
    QCOMPARE(RowsText(v), QStringLiteral("1 0 5 1 Table dbo Orders 0 2\n"
                                         "2 1 2 2 Columns dbo Columns[] 0 2\n"
                                         "3 2 0 3 Column - Id 0 2\n"
                                         "4 2 0 3 Column - Qty 0 2\n"
                                         "5 1 0 2 PrimaryKey dbo PK_Orders 0 2\n"
                                         "6 1 1 2 Indexs dbo Indexs[] 0 2\n"
                                         "7 6 0 3 Index dbo IX_Qty 0 2\n"
                                         "8 0 0 1 Procedure dbo P1 0 2\n"
                                         "9 0 0 1 Procedure dbo P2 0 4\n"
                                         "10 0 0 1 Procedure dbo Gone 0 1\n"
                                         "11 0 0 1 Procedure dbo New 0 3\n"));
    QCOMPARE(orders->DsId(), 1);
    QCOMPARE(v.ObjectAt(0, 1), orders);

    // The object only the base has: marked with "False" in the current fields.
    const int gone = RowOf(v, QStringLiteral("Gone"), 1);
    QCOMPARE(field(v, gone, 1, iiSelected), QVariant(QStringLiteral("False")));
    QCOMPARE(field(v, gone, 1, iiIsFactory), QVariant(QStringLiteral("False")));
    QVERIFY(field(v, gone, 1, iiObject).isNull());
    QCOMPARE(field(v, gone, 0, iiSelected), QVariant(QStringLiteral("True")));
    const int added = RowOf(v, QStringLiteral("New"), 1);
    QVERIFY(field(v, added, 0, iiObject).isNull());
    QCOMPARE(field(v, added, 1, iiIsFactory), QVariant(QStringLiteral("True")));
    // A flag edit of an object only the current tree has keeps it added.
    ChangeValueOf(onlyCurrent, iiIsUser, QStringLiteral("True"));
    QCOMPARE(Zemra_EqualityDesc(field(v, added, 1, iiEquality).toInt()), QStringLiteral("Added To Base"));

    // The tables below the master show one level each, from the same rows.
    QCOMPARE(v.DataSetsCount(), 3);
    // recordCount follows the level filter. Of the eleven rows, ids 1, 8, 9, 10 and 11 are on
    // level 1, ids 2, 5 and 6 on level 2, and ids 3, 4 and 7 on level 3, which gives 5, 3 and 3.
    QCOMPARE(v.DataSets(0)->recordCount(), 5);
    QCOMPARE(v.DataSets(1)->recordCount(), 3);
    QCOMPARE(v.DataSets(2)->recordCount(), 3);
}

// The base walk writes ids 1 to 3 and the current load appends 4 to 6. Differences climb: Extra is
// added (3), so its group and the table are not equal (4), while the index group and its index
// exist in the current tree alone and are both added (3).
void TestViewer::currentRowsGrowTheirParent()
{
    auto a = NewDatabase(QStringLiteral("A"));
    AddTable(a.get(), QStringLiteral("T"), {QStringLiteral("Id")});
    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_Table *tb = AddTable(b.get(), QStringLiteral("T"), {QStringLiteral("Id"), QStringLiteral("Extra")});
    AddIndex(tb, QStringLiteral("IX_New"));

    TZemra_ViewerInfo v;
    loadBoth(v, std::move(a), std::move(b));
    // The table row counted its five positions; the column group grows by
    // the column only the current table has; the new index group is a new
    // row under the table, which therefore grows as well.
    QCOMPARE(RowsText(v), QStringLiteral("1 0 6 1 Table dbo T 0 4\n"
                                         "2 1 2 2 Columns dbo Columns[] 0 4\n"
                                         "3 2 0 3 Column - Id 0 2\n"
                                         "4 2 0 3 Column - Extra 0 3\n"
                                         "5 1 1 2 Indexs dbo Indexs[] 0 3\n"
                                         "6 5 0 3 Index dbo IX_New 0 3\n"));
}

void TestViewer::placeholderStates_data()
{
    // What each side holds for procedure X: 'r' the object, 'n' a
    // placeholder, '-' nothing.
    QTest::addColumn<char>("base");
    QTest::addColumn<char>("current");
    QTest::addColumn<int>("atLoad");
    QTest::addColumn<int>("afterCheck");
    // At load a base placeholder counts as a missing object, so the procedure is added. A later
    // check of the item itself gives not equal instead. This is the one data row whose two states
    // differ.
    QTest::newRow("placeholder in base") << 'n' << 'r' << int(e_AddedToBase) << int(e_IsNotEqual);
    QTest::newRow("placeholder in current") << 'r' << 'n' << int(e_DeletedFromBase) << int(e_DeletedFromBase);
    QTest::newRow("placeholders on both sides") << 'n' << 'n' << int(e_NotExists) << int(e_NotExists);
    QTest::newRow("only a current placeholder") << '-' << 'n' << int(e_NotExists) << int(e_NotExists);
    // The current side has no item here, so placeholderStates skips CheckEquality and the second
    // state has to repeat the first.
    QTest::newRow("only a base placeholder") << 'n' << '-' << int(e_NotExists) << int(e_NotExists);
    QTest::newRow("equal objects") << 'r' << 'r' << int(e_Equal) << int(e_Equal);
}

void TestViewer::placeholderStates()
{
    QFETCH(char, base);
    QFETCH(char, current);
    QFETCH(int, atLoad);
    QFETCH(int, afterCheck);
    // The return type is spelled out because a lambda that also returns nullptr has no single type
    // to deduce.
    auto add = [](TZemra_SQLServer *db, char kind) -> TZemra_BaseItem * {
        if (kind == 'r')
            return AddProcedure(db, QStringLiteral("X"), QStringLiteral("select 1"));
        if (kind == 'n')
            return AddPlaceholder(db, &TZemra_Procedure::StaticClass, QStringLiteral("X"));
        return nullptr;
    };
    auto a = NewDatabase(QStringLiteral("A"));
    add(a.get(), base);
    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_BaseItem *x = add(b.get(), current);
    TZemra_ViewerInfo v;
    loadBoth(v, std::move(a), std::move(b));
    const int row = RowOf(v, QStringLiteral("X"), 1);
    QVERIFY(row >= 0);
    // The type is read without field(), as it belongs to the row and not to one database. A row
    // made from a placeholder shows the type the placeholder stands for, here Procedure.
    QCOMPARE(v.DataSets(0)->value(row, iiType), QVariant(QStringLiteral("Procedure")));
    QCOMPARE(field(v, row, 1, iiEquality).toInt(), atLoad);
    if (x)
        CheckEquality(x);
    QCOMPARE(field(v, row, 1, iiEquality).toInt(), afterCheck);
}

// Edits items of the current tree after the load and checks that the stored states follow. The
// tree b gets a variable of its own because pointers into it are needed later; moving the
// unique_ptr leaves the items where they are.
void TestViewer::changeRecomputesUpTheTree()
{
    auto make = [](const QString &name) {
        auto db = NewDatabase(name);
        AddTable(db.get(), QStringLiteral("T1"), {QStringLiteral("Id"), QStringLiteral("Qty")});
        AddTable(db.get(), QStringLiteral("T2"), {QStringLiteral("Id")});
        AddProcedure(db.get(), QStringLiteral("P"), QStringLiteral("select 1"));
        return db;
    };
    auto b = make(QStringLiteral("B"));
    TZemra_Table *t1 = dynamic_cast<TZemra_Table *>(b->FindItem(QStringLiteral("T1"), QString(), nullptr));
    TZemra_BaseItem *qty = t1->Columns()->Items(1);
    TZemra_BaseItem *proc = b->FindItem(QStringLiteral("P"), QString(), nullptr);
    TZemra_ViewerInfo v;
    loadBoth(v, make(QStringLiteral("A")), std::move(b));
    const QString allEqual = QStringLiteral("1 0 5 1 Table dbo T1 0 2\n"
                                            "2 1 2 2 Columns dbo Columns[] 0 2\n"
                                            "3 2 0 3 Column - Id 0 2\n"
                                            "4 2 0 3 Column - Qty 0 2\n"
                                            "5 0 5 1 Table dbo T2 0 2\n"
                                            "6 5 1 2 Columns dbo Columns[] 0 2\n"
                                            "7 6 0 3 Column - Id 0 2\n"
                                            "8 0 0 1 Procedure dbo P 0 2\n");
    QCOMPARE(RowsText(v), allEqual);

    // The column, its group and its table change; the rest stays.
    ChangeValueOf(qty, iiIsUser, QStringLiteral("True"));
    QCOMPARE(qty->IsUser(), QStringLiteral("True"));
    // The edit reaches the item and the current fields of its row. The base fields keep "False",
    // and that difference makes the row with id 4 not equal.
    QCOMPARE(field(v, 3, 1, iiIsUser), QVariant(QStringLiteral("True")));
    QCOMPARE(field(v, 3, 0, iiIsUser), QVariant(QStringLiteral("False")));
    QCOMPARE(RowsText(v), QStringLiteral("1 0 5 1 Table dbo T1 0 4\n"
                                         "2 1 2 2 Columns dbo Columns[] 0 4\n"
                                         "3 2 0 3 Column - Id 0 2\n"
                                         "4 2 0 3 Column - Qty 0 4\n"
                                         "5 0 5 1 Table dbo T2 0 2\n"
                                         "6 5 1 2 Columns dbo Columns[] 0 2\n"
                                         "7 6 0 3 Column - Id 0 2\n"
                                         "8 0 0 1 Procedure dbo P 0 2\n"));
    // Writing the old value back must also bring the group and the table back to equal. A
    // recomputation that merely spread differences upwards would leave ids 1 and 2 at 4.
    ChangeValueOf(qty, iiIsUser, QStringLiteral("False"));
    QCOMPARE(RowsText(v), allEqual);

    // The create text goes to the item and its row.
    ChangeValueOf(proc, iiCreateSQL, QStringLiteral("select 2"));
    QCOMPARE(proc->SQL_Create(), QStringLiteral("select 2"));
    QCOMPARE(field(v, 7, 1, iiCreateSQL), QVariant(QStringLiteral("select 2")));
    QCOMPARE(field(v, 7, 1, iiEquality).toInt(), int(e_IsNotEqual));
}

// Changes made inside a batch leave every state as it was until the batch
// ends, and then as the same changes made one by one leave them.
void TestViewer::batchedChecks_data()
{
    // "Table.Column field value" or "Procedure field value", applied in order.
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("one column") << QStringList{"T1.Qty IsUser True"};
    QTest::newRow("two columns of a table") << QStringList{"T1.Qty IsUser True", "T1.Id IsFactory False"};
    // The two edits cancel out, so the batch has to judge the values as they stand at its end, not
    // the fact that something was changed.
    QTest::newRow("changed and changed back") << QStringList{"T1.Qty IsUser True", "T1.Qty IsUser False"};
    QTest::newRow("two tables and a procedure")
        << QStringList{"T1.Id WithData True", "T2.Id IsUser True", "P IsFactory False"};
    QTest::newRow("marks only") << QStringList{"T1.Qty Selected False", "P Selected False"};
}

// Applies the same changes to two viewers loaded with identical trees, one without a batch and one
// inside nested batches. The first supplies the expected result, so the data rows need no
// written-out states.
void TestViewer::batchedChecks()
{
    QFETCH(QStringList, changes);
    auto make = [](const QString &name) {
        auto db = NewDatabase(name);
        AddTable(db.get(), QStringLiteral("T1"), {QStringLiteral("Id"), QStringLiteral("Qty")});
        AddTable(db.get(), QStringLiteral("T2"), {QStringLiteral("Id")});
        AddProcedure(db.get(), QStringLiteral("P"), QStringLiteral("select 1"));
        return db;
    };
    // QHash::value returns 0 for a name that is not listed, without any error, so a data row with
    // a new field name needs its entry here.
    const QHash<QString, int> fields{{"IsUser", iiIsUser}, {"IsFactory", iiIsFactory}, {"WithData", iiWithData},
                                     {"Selected", iiSelected}};
    auto apply = [&](TZemra_Database *db) {
        for (const QString &change : changes) {
            // "T1.Qty IsUser True" is split at the blanks into path, field and value, and the path
            // at the dot into T1 and Qty. Names in the data can therefore hold neither blanks nor
            // dots.
            const QStringList words = change.split(u' ');
            const QStringList path = words[0].split(u'.');
            TZemra_BaseItem *item = db->FindItem(path[0], QString(), nullptr);
            if (path.size() > 1)
                item = static_cast<TZemra_Table *>(item)->Columns()->FindItem(path[1], QString(), nullptr);
            QVERIFY2(item, qPrintable(change));
            ChangeValueOf(item, fields.value(words[1]), words[2]);
        }
    };
    TZemra_ViewerInfo oneByOne, batched;
    auto first = make(QStringLiteral("B"));
    auto second = make(QStringLiteral("B"));
    TZemra_Database *firstDb = first.get(), *secondDb = second.get();
    loadBoth(oneByOne, make(QStringLiteral("A")), std::move(first));
    loadBoth(batched, make(QStringLiteral("A")), std::move(second));
    const QString atLoad = RowsText(batched);
    apply(firstDb);
    {
        // A batch ends when its object is destroyed, so it must have a name: a temporary would be
        // gone before apply runs. The inner one ends first and has to leave the checks to this
        // one.
        const TZemra_EqualityBatch outer;
        {
            const TZemra_EqualityBatch inner;
            apply(secondDb);
        }
        // Only the outermost batch checks.
        QCOMPARE(RowsText(batched), atLoad);
    }
    QCOMPARE(RowsText(batched), RowsText(oneByOne));
}

void TestViewer::changeRefusesOtherFields()
{
    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_BaseItem *p = AddProcedure(b.get(), QStringLiteral("P"), QStringLiteral("select 1"));
    auto a = NewDatabase(QStringLiteral("A"));
    AddProcedure(a.get(), QStringLiteral("P"), QStringLiteral("select 1"));
    // Q gives the table a second row. last() can then move to position 1, away from P's row at 0,
    // and the comparison further down shows that a refused edit leaves the position alone.
    AddProcedure(a.get(), QStringLiteral("Q"), QStringLiteral("select 1"));
    TZemra_ViewerInfo v;
    loadBoth(v, std::move(a), std::move(b));
    RowTable *t0 = v.DataSets(0);
    QVERIFY(t0->last());
    const int current = t0->currentPosition();
    const QString before = RowsText(v);

    try {
        ChangeValueOf(p, iiId, 5);
        QFAIL("no error");
    } catch (const EZemra_Error &e) {
        QCOMPARE(e.Message(), QStringLiteral("Id Can Not Change."));
    }
    try {
        ChangeValueOfDataSet(iiName, QStringLiteral("Other"), p->DsId(), p);
        QFAIL("no error");
    } catch (const EZemra_Error &e) {
        QCOMPARE(e.Message(), QStringLiteral("Name Can Not Change [DataSet]."));
    }
    QCOMPARE(RowsText(v), before);
    QCOMPARE(t0->currentPosition(), current);
    // The refusals are thrown as exceptions, and neither may leave the table in an edit state or
    // its controls switched off.
    QCOMPARE(t0->state(), RowTable::State::Browse);
    QVERIFY(!t0->controlsDisabled());
    // A row id that names no row writes nothing.
    ChangeValueOfDataSet(iiEquality, 4, 999, p);
    QCOMPARE(RowsText(v), before);
}

void TestViewer::stopDuringBaseWalk()
{
    auto a = NewDatabase(QStringLiteral("A"));
    AddTable(a.get(), QStringLiteral("T"), {QStringLiteral("Id")});
    AddProcedure(a.get(), QStringLiteral("P1"), QStringLiteral("select 1"));
    AddProcedure(a.get(), QStringLiteral("P2"), QStringLiteral("select 2"));
    TZemra_Database *base = a.get();
    TZemra_ViewerInfo v;
    QStringList asked;
    v.On_BetweenProcess = [&](const QString &title, TZemra_BaseItem *, const TZemra_ItemClass *, const QString &,
                              const QStringList &names, int count) {
        asked << QStringLiteral("%1|%2|%3").arg(title, names.join(QLatin1Char(',')), QString::number(count));
        // Returning true ends the load. The question comes before an item is written: the fifth
        // call names P1, and P1 has no row afterwards. The three groups without members are asked
        // about too, and the count runs from 0 to 4 with the calls.
        return names == QStringList{QStringLiteral("P1")};
    };
    QCOMPARE(v.AddDatabase(std::move(a)), 0);
    QVERIFY(!v.ReLoadBaseDatabase());
    QVERIFY(v.Process_Terminated());
    QCOMPARE(asked, (QStringList{QStringLiteral("Loading A|^Defaults^|0"), QStringLiteral("Loading A|^Rules^|1"),
                                 QStringLiteral("Loading A|^UserDefinedDataTypes^|2"), QStringLiteral("Loading A|T|3"),
                                 QStringLiteral("Loading A|P1|4")}));
    // The table was written before the stop; nothing after it.
    QCOMPARE(RowsText(v), QStringLiteral("1 0 5 1 Table dbo T 0\n"
                                         "2 1 1 2 Columns dbo Columns[] 0\n"
                                         "3 2 0 3 Column - Id 0\n"));
    const zemra::db::TSQLSaverRec *last = base->SQLSaver().Last();
    QVERIFY(last);
    QCOMPARE(last->CommandLines(), QStringList{QStringLiteral("Process truncated by user!")});
    QCOMPARE(last->State(), zemra::db::srsError);
    QVERIFY(!v.DataSets(0)->controlsDisabled());
}

void TestViewer::itemsAddedLater()
{
    auto a = NewDatabase(QStringLiteral("A"));
    AddProcedure(a.get(), QStringLiteral("P"), QStringLiteral("select 1"));
    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_SQLServer *cur = b.get();
    TZemra_ViewerInfo v;
    loadBoth(v, std::move(a), std::move(b));
    int afters = 0;
    // The callback is set after both loads, so the count covers LoadItemsToDatabase alone: one
    // call for two items.
    v.On_After = [&] { ++afters; };
    TZemra_BaseItem *aux = AddProcedure(cur, QStringLiteral("spAux_New"), QStringLiteral("select 2"));
    // B held no P at the load, so the row of P had just its base side. This item joins that row
    // and makes it equal, while spAux_New gets a new row with id 2.
    TZemra_BaseItem *same = AddProcedure(cur, QStringLiteral("P"), QStringLiteral("select 1"));
    QVERIFY(v.LoadItemsToDatabase(cur, {aux, same}));
    QCOMPARE(afters, 1);
    QCOMPARE(RowsText(v), QStringLiteral("1 0 0 1 Procedure dbo P 0 2\n"
                                         "2 0 0 1 Procedure dbo spAux_New 0 3\n"));
    QCOMPARE(aux->DsId(), 2);
    // A group without members gets no row, so not every item was added.
    QVERIFY(!v.LoadItemsToDatabase(cur, {cur->Items(0)}));
    QCOMPARE(v.DataSets(0)->rowCount(), 2);
}

// Covers a base walk with both databases already added. LoadDatabase is not called here, so the
// row ids checked on the current items come from the base walk itself.
void TestViewer::placeholdersForMissingObjects()
{
    auto a = NewDatabase(QStringLiteral("A"));
    AddTable(a.get(), QStringLiteral("T"), {QStringLiteral("Id")}, QStringLiteral("PK_T"));
    AddProcedure(a.get(), QStringLiteral("Both"), QStringLiteral("select 1"));
    AddProcedure(a.get(), QStringLiteral("OnlyA"), QStringLiteral("select 2"));
    auto b = NewDatabase(QStringLiteral("B"));
    TZemra_Table *tb = AddTable(b.get(), QStringLiteral("T"), {QStringLiteral("Id")});
    TZemra_BaseItem *both = AddProcedure(b.get(), QStringLiteral("both"), QStringLiteral("select 1"));
    TZemra_SQLServer *cur = b.get();
    // Counted before the walk, so that the new placeholder is found at this index. The count grows
    // by one although T's key is missing as well, because that placeholder goes into the table and
    // not into the database's list.
    const int children = cur->Count();
    TZemra_ViewerInfo v;
    QCOMPARE(v.AddDatabase(std::move(a)), 0);
    QCOMPARE(v.AddDatabase(std::move(b)), 1);
    // With two databases shown the base walk aligns them in the index.
    QVERIFY(v.ReLoadBaseDatabase());
    const int onlyRow = RowOf(v, QStringLiteral("OnlyA"), 1);
    const int bothRow = RowOf(v, QStringLiteral("Both"), 1);
    QCOMPARE(both->DsId(), int(v.DataSets(0)->rowId(bothRow)));
    QCOMPARE(cur->Count(), children + 1);
    auto *ph = dynamic_cast<TZemra_Null *>(cur->Items(children));
    QVERIFY(ph);
    QCOMPARE(ph->Name(), QStringLiteral("OnlyA"));
    QCOMPARE(ph->ItemType(), &TZemra_Procedure::StaticClass);
    QCOMPARE(ph->IsUser(), QStringLiteral("True"));
    QCOMPARE(ph->DsId(), int(v.DataSets(0)->rowId(onlyRow)));
    // The table keeps its five positions: the missing primary key's
    // placeholder takes the key's position.
    QCOMPARE(tb->Count(), 5);
    QVERIFY(tb->Items(TZemra_Table::PrimaryKeySlot) && tb->Items(TZemra_Table::PrimaryKeySlot)->IsNull());
    QCOMPARE(v.Index().Items(ph->InfoIndex()).DBItems[0]->Name(), QStringLiteral("OnlyA"));
}

void TestViewer::fieldsAndTables()
{
    TZemra_ViewerInfo v;
    QCOMPARE(v.AddDatabase(nullptr), -1);
    QCOMPARE(v.AddDatabase(NewDatabase(QStringLiteral("A"))), 0);
    // The reference is used to the end of the test, also after ten more databases were added. The
    // field count stays at 7 + 77 = 84, because the fields of all eleven positions exist already
    // and those not in use are hidden.
    const RowTable &t = *v.DataSets(0);
    // Seven fixed fields, then seven for each of the eleven positions.
    QCOMPARE(t.fieldCount(), 7 + 7 * 11);
    QCOMPARE(t.field(iiType).Name, QStringLiteral("Type"));
    QCOMPARE(t.field(7).Name, QStringLiteral("P_00_Equality"));
    QCOMPARE(t.field(7 + 7 * 10 + 6).Name, QStringLiteral("P_10_Selected"));
    QCOMPARE(v.RedirectFieldName(0, iiIsFactory), QStringLiteral("P_00_IsFactory"));
    QCOMPARE(t.field(v.RedirectField(0, iiIsFactory)).Display.Caption, QStringLiteral("Is Fact"));
    QCOMPARE(t.field(v.RedirectField(0, iiSelected)).Display.DisplayWidth, 2);
    QVERIFY(t.field(v.RedirectField(0, iiEquality)).Display.Visible);
    QVERIFY(!t.field(v.RedirectField(0, iiObject)).Display.Visible);
    QVERIFY(!t.field(t.fieldIndex(QStringLiteral("P_01_Equality"))).Display.Visible);
    QVERIFY(!t.field(iiParent).Display.Visible);

    // A holds position 0, so D1 to D10 take positions 1 to 10 and fill the eleven places. D11 is
    // then refused with -1.
    for (int i = 1; i <= ViewerInfo_MaxDatabaseCount; ++i)
        QCOMPARE(v.AddDatabase(NewDatabase(QStringLiteral("D%1").arg(i))), i);
    QCOMPARE(v.AddDatabase(NewDatabase(QStringLiteral("D11"))), -1);
    QCOMPARE(v.Databases().Count(), 11);
    QCOMPARE(t.fieldCount(), 7 + 7 * 11);
    QVERIFY(t.field(t.fieldIndex(QStringLiteral("P_01_Equality"))).Display.Visible);
    QCOMPARE(v.RedirectFieldName(10, iiWithData), QStringLiteral("P_10_WithData"));

    QVERIFY(v.ReLoadBaseDatabase());
    QCOMPARE(v.DataSetsCount(), 3);
    QVERIFY(v.DataSets(2)->isClone());
    QCOMPARE(v.DataSets(2)->filter(), QStringLiteral("Level = 3"));
    QCOMPARE(v.DataSets(2)->field(iiName).Display.DisplayWidth, 14);
    v.ChangeFiltersTo(true);
    QCOMPARE(v.DataSets(1)->filter(), QStringLiteral("0 = 1"));
}

void TestViewer::beforeLoadScript()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/');
    const QString file = TZemra_ViewerInfo::BeforeLoadDatabaseFileName(path);
    TZemra_ViewerInfo v;
    v.SQL_BeforeLoadDatabase = QStringLiteral("set nocount on\r\nselect N'\u0645'\r\n");
    QVERIFY(v.SQL_BeforeLoadDatabase_Save(path));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray expected("\xFF\xFE", 2);
    // The file is UTF-16 with the low byte first: U+0645 becomes 45 06. Building the bytes by hand
    // keeps the check independent of the writer, and opening without the Text flag leaves each
    // \r\n as it is on disk.
    for (QChar c : v.SQL_BeforeLoadDatabase) {
        expected += char(c.unicode() & 0xFF);
        expected += char(c.unicode() >> 8);
    }
    QCOMPARE(f.readAll(), expected);
    f.close();

    TZemra_ViewerInfo w;
    w.SQL_BeforeLoadDatabase = QStringLiteral("stale");
    QVERIFY(w.SQL_BeforeLoadDatabase_Load(path));
    QCOMPARE(w.SQL_BeforeLoadDatabase, v.SQL_BeforeLoadDatabase);

    // An existing file is replaced only after a Yes.
    QString asked;
    w.SQL_BeforeLoadDatabase = QStringLiteral("other");
    w.OnConfirmOverwrite = [&](const QString &q) {
        asked = q;
        return false;
    };
    QVERIFY(!w.SQL_BeforeLoadDatabase_Save(path));
    QCOMPARE(asked, QStringLiteral("File \"") + file + QStringLiteral("\" exists. Overwrite it?"));
    // After the refusal the file is read once more: it must still hold the old script and not
    // "other".
    QVERIFY(v.SQL_BeforeLoadDatabase_Load(path));
    QCOMPARE(v.SQL_BeforeLoadDatabase, QStringLiteral("set nocount on\r\nselect N'\u0645'\r\n"));
    w.OnConfirmOverwrite = [](const QString &) { return true; };
    QVERIFY(w.SQL_BeforeLoadDatabase_Save(path));
    QVERIFY(v.SQL_BeforeLoadDatabase_Load(path));
    QCOMPARE(v.SQL_BeforeLoadDatabase, QStringLiteral("other"));

    // Other byte-order marks; no file leaves the script empty.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // EF BB BF is the UTF-8 mark and D9 85 is U+0645 in UTF-8. A hex escape runs on over hex
    // digits, so the character right after one must not be 0-9 or a-f.
    f.write("\xEF\xBB\xBFselect N'\xD9\x85'");
    f.close();
    QVERIFY(v.SQL_BeforeLoadDatabase_Load(path));
    QCOMPARE(v.SQL_BeforeLoadDatabase, QStringLiteral("select N'\u0645'"));
    QVERIFY(QFile::remove(file));
    // A missing file counts as success: the call returns true and the text v held until now is
    // cleared.
    QVERIFY(v.SQL_BeforeLoadDatabase_Load(path));
    QVERIFY(v.SQL_BeforeLoadDatabase.isEmpty());
}

// QTEST_GUILESS_MAIN sets up a QCoreApplication, so the tests need no display. The moc include
// after it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestViewer)
#include "tst_viewer.moc"
