// The object grid in the main window: the item model, bands and columns
// after each load, the load protocol's failures, marks, filter and the
// partial snapshot saves.
#include "support/recordingprompter.h"
#include "ui/grid/bandheader.h"
#include "ui/grid/gridmodel.h"
#include "ui/grid/objectgrid.h"
#include "ui/grid/textsearch.h"
#include "ui/progress/progress.h"
#include "ui/project/projectcommands.h"
#include "ui/snapshotoptions.h"
#include "ui/zemra_main.h"

#include "db/fakeconnection.h"
#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zemra::ui;
using namespace zemra::viewer;
using zemra::model::TZemra_BaseItem;
using zemra::model::TZemra_Database;

// Loads snapshot files into a real main window and checks what the object grid, its model and the
// window's commands make of them. Before each case init builds a new window whose prompter records
// messages in log, and cleanup destroys it. Most cases call loadExamples, which makes the base
// database 0 and the reference database 1, and then find a row by name. They turn its row number
// into a position, which stays valid through sorting and filtering, and combine it with
// columnOf(database, field), where -1 means the shared band. Results are read both from the cells
// and from the items behind them.
static QString example(const char *name)
{
    // The macro must expand to a string literal, since it is joined with the folder name at
    // compile time.
    return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(name);
}

static QString dataFile(const char *name)
{
    return QStringLiteral(ZEMRA_TEST_DATA "/") + QLatin1String(name);
}

// Every row of the model, depth first, as "level:cell|cell|...".
static QStringList dump(const TZemra_GridModel &m, const QModelIndex &parent = QModelIndex())
{
    // Calls itself for the children of each row right after the row itself, so a change of order,
    // level or parent changes the list. It walks the model and not the view.
    QStringList r;
    for (int row = 0; row < m.rowCount(parent); ++row) {
        // Children hang on the index in column 0, so that index is the one passed down.
        const QModelIndex i = m.index(row, 0, parent);
        QStringList cells;
        // Ids keep counting when rows are made again; the rest must match.
        for (int c = 0; c < m.columnCount(); ++c)
            if (c != m.columnOf(-1, iiId))
                cells << m.cellText(m.positionOf(i), c);
        r << QString::number(m.levelOf(i)) + u':' + cells.join(u'|');
        r += dump(m, i);
    }
    return r;
}

static QStringList bandCaptions(const TZemra_GridModel &m)
{
    // Gives one text per band, such as "Base DB View=Row,Id,Type,Name,Owner". The line break
    // inside a caption becomes " / " to keep each band on one line.
    QStringList r;
    for (const TZemra_GridBand &b : m.bands()) {
        QStringList cols;
        // A band's columns are one unbroken run of model columns, starting at firstColumn.
        for (int c = b.firstColumn; c < b.firstColumn + b.columnCount; ++c)
            cols << m.gridColumns()[size_t(c)].caption;
        r << QString(b.caption).replace(QLatin1String("\r\n"), QLatin1String(" / ")) + u'=' + cols.join(u',');
    }
    return r;
}

static int topRowOf(const TZemra_GridModel &m, const QString &name)
{
    // Searches the top level alone and returns the first match, or -1. The row number holds until
    // the next sort or filter, which is why callers turn it into a position at once.
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.cellText(m.positionOf(m.index(r, 0)), m.columnOf(-1, iiName)) == name)
            return r;
    return -1;
}

class TestObjectGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modelUnderTester();
    void bandsAfterLoads_data();
    void bandsAfterLoads();
    void cellRules_data();
    void cellRules();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void stopBaseLoadLeavesEmptyGrid();
    void twelfthDatabaseRefused();
    void markOfSelectedRows();
    void isFactFlips();
    void bulkMarksFollowFilter_data();
    void bulkMarksFollowFilter();
    void savePartial_data();
    void savePartial();
    void saveSelectedWithNothingMarked();
    void sortWithinParents();
    void pinFollowsLoads();
    void textSearch_data();
    void textSearch();
    void clickRules_data();
    void clickRules();
    void popupFollowsLevel_data();
    void popupFollowsLevel();
    void bandHeaderClick_data();
    void bandHeaderClick();
    void severalRowsOnlyOnTop();
    void captionOfBandPartlyInSight();
    void filterKeepsFocusedColumn();
    void headerClickSorts_data();
    void headerClickSorts();
    void sortKeptThroughLoad();

private:
    void loadExamples();
    // The reference belongs to the current window, so it has to be fetched again after w is
    // replaced, as textSearch does.
    TZemra_GridModel &model() { return *w->grid()->gridModel(); }
    // Made in init and dropped in cleanup; a case may put another window here.
    std::unique_ptr<TZemra_Main> w;
    // The prompter writes into this log, which must therefore be there as long as the window that
    // owns the prompter.
    test::TRecordingPrompter::Log log;
};

// QtTest calls this before each case and before each data row, so marks, filters, sorts and
// recorded messages start afresh.
void TestObjectGrid::init()
{
    log = {};
    w = std::make_unique<TZemra_Main>();
    w->setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    // These cases look at every row, the equal ones too.
    w->projectCommands()->DifferencesOnly_A->setChecked(false);
}

// Runs after a failed case too, and destroys the window while the log it reports to still exists.
void TestObjectGrid::cleanup()
{
    w.reset();
}

// The order matters: the first load becomes the base, and the second is compared with it and ends
// up focused and pinned. A failed check in here returns to the calling case, not out of it.
void TestObjectGrid::loadExamples()
{
    QVERIFY(w->loadSnapshotFile(example("shop-base.zmx")));
    QVERIFY(w->loadSnapshotFile(example("shop-reference.zmx")));
}

void TestObjectGrid::modelUnderTester()
{
    // Attached before the first load, the tester follows the model's signals through every step
    // below and reports a broken model rule as a test failure. It lives to the end of the case and
    // so covers the last load as well.
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    loadExamples();
    QVERIFY(model().rowCount() > 10);
    TZemra_ObjectGrid *g = w->grid();
    g->setTopLevelExpanded(true);
    // Columns exist from the first load on, so their numbers can't be asked for earlier.
    const int type = model().columnOf(-1, iiType);
    TZemra_ColumnFilter f;
    f.values = {QStringLiteral("Table")};
    model().setColumnFilter(type, f);
    model().sort(model().columnOf(-1, iiName), Qt::DescendingOrder);
    model().sort(model().columnOf(1, iiEquality), Qt::AscendingOrder);
    model().clearFilters();
    // Column -1 turns sorting off and brings back the load order.
    model().sort(-1);
    // A third load adds a band while the tester is watching, after filters and sorts have been
    // used.
    QVERIFY(w->loadSnapshotFile(example("shop-reference.zmx")));
}

void TestObjectGrid::bandsAfterLoads_data()
{
    QTest::addColumn<int>("loads");
    QTest::addColumn<QStringList>("bands");
    const QString shared = QStringLiteral("Base DB View=Row,Id,Type,Name,Owner");
    // The base is compared with nothing, so its band has no Equality column, unlike the
    // reference's.
    const QString base =
        QStringLiteral("DB -Base- [0 - SHOPSRV.dbo.Shop] / %1=Sel,Is Fact,Is User,With Data").arg(example("shop-base.zmx"));
    // Filled in two steps: the first arg() replaces %1 with the database's index, the second
    // replaces %2 with the file's path.
    const QString ref = QStringLiteral("DB [%1 - SHOPSRV.dbo.ShopRef] / %2=Sel,Equality,Is Fact,Is User,With Data");
    QTest::newRow("base only") << 1 << QStringList{shared, base};
    QTest::newRow("base and one") << 2 << QStringList{shared, base, ref.arg(1).arg(example("shop-reference.zmx"))};
    // The same file loaded twice gives two bands that differ in the index alone.
    QTest::newRow("base and two") << 3
                                  << QStringList{shared, base, ref.arg(1).arg(example("shop-reference.zmx")),
                                                 ref.arg(2).arg(example("shop-reference.zmx"))};
}

void TestObjectGrid::bandsAfterLoads()
{
    QFETCH(int, loads);
    QFETCH(QStringList, bands);
    QVERIFY(w->loadSnapshotFile(example("shop-base.zmx")));
    // Starts at 1 because the base is already loaded; with loads = 3 the reference is loaded for i
    // = 1 and i = 2.
    for (int i = 1; i < loads; ++i)
        QVERIFY(w->loadSnapshotFile(example("shop-reference.zmx")));
    QCOMPARE(bandCaptions(model()), bands);
    // The new band is focused and pinned; Base DB View and the base stay fixed.
    QCOMPARE(w->focusedDatabase(), loads - 1);
    QCOMPARE(w->pinnedDatabaseIndex(), loads - 1);
    // Nine is the five shared columns, Row to Owner, plus the base's four, Sel to With Data. The
    // number stays the same however many references follow.
    QCOMPARE(model().frozenColumnCount(), 9);
    QCOMPARE(log.all(), QStringList());
}

// Cells of a level-1 row by name: the shared name text and the
// reference's equality, "Is Fact" and "Sel" cells as the grid shows them.
void TestObjectGrid::cellRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QVariant>("refEquality");
    QTest::addColumn<bool>("refFactBlank");
    QTest::addColumn<bool>("refSelBlank");
    QTest::addColumn<bool>("baseSelBlank");
    QTest::addColumn<bool>("expandable");
    QTest::newRow("group counts its members") << "Defaults[]" << "Defaults[ 2 ]" << QVariant(2) << false << false
                                              << false << true;
    QTest::newRow("only in the base") << "AuditLog" << "AuditLog" << QVariant(1) << false << true << false << true;
    // The mirror of the row above: here the base has no such item, so the base's "Sel" cell is the
    // blank one and the reference can be marked.
    QTest::newRow("only in the reference") << "Supplier" << "Supplier" << QVariant(3) << false << false << true
                                           << true;
    // The base and the reference both have this procedure, yet the reference's "Sel" cell is
    // blank, as for AuditLog, which has the same equality.
    QTest::newRow("changed procedure, no children") << "spAddOrder" << "spAddOrder" << QVariant(1) << false << true
                                                    << false << false;
}

void TestObjectGrid::cellRules()
{
    QFETCH(QString, name);
    QFETCH(QString, shownName);
    QFETCH(QVariant, refEquality);
    QFETCH(bool, refFactBlank);
    QFETCH(bool, refSelBlank);
    QFETCH(bool, baseSelBlank);
    QFETCH(bool, expandable);
    loadExamples();
    const TZemra_GridModel &m = model();
    // The stored table is searched in place of the shown text, because the grid shows the stored
    // name "Defaults[]" as "Defaults[ 2 ]".
    const RowTable *t = w->viewerInfo()->DataSets(0);
    int row = -1;
    for (int r = 0; r < m.rowCount(); ++r)
        if (t->textValue(m.positionOf(m.index(r, 0)), iiName) == name)
            row = r;
    QVERIFY(row >= 0);
    const QModelIndex i = m.index(row, 0);
    QCOMPARE(m.index(row, m.columnOf(-1, iiName)).data().toString(), shownName);
    QCOMPARE(m.index(row, m.columnOf(1, iiEquality)).data(TZemra_GridModel::EqualityRole), refEquality);
    // The equality cell is never blank in these rows, even where one side has no item.
    QCOMPARE(m.index(row, m.columnOf(1, iiEquality)).data(TZemra_GridModel::BlankRole).toBool(), false);
    QCOMPARE(m.index(row, m.columnOf(1, iiIsFactory)).data(TZemra_GridModel::BlankRole).toBool(), refFactBlank);
    QCOMPARE(m.index(row, m.columnOf(1, iiSelected)).data(TZemra_GridModel::BlankRole).toBool(), refSelBlank);
    QCOMPARE(m.index(row, m.columnOf(0, iiSelected)).data(TZemra_GridModel::BlankRole).toBool(), baseSelBlank);
    // A blank cell has no check box at all: its check state is an invalid value, not Unchecked.
    QCOMPARE(m.index(row, m.columnOf(1, iiSelected)).data(Qt::CheckStateRole).isValid(), !refSelBlank);
    QCOMPARE(m.hasChildren(i), expandable);
}

// A load that fails leaves the viewer, the grid, the focus and the
// window as they were.
void TestObjectGrid::failedLoadChangesNothing_data()
{
    // An empty file name stands for a load from the server. In the error column, an empty text
    // means that no error may be shown, "*" means exactly one of any wording, and other texts must
    // occur in the first error.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("error");
    QTest::newRow("broken file") << dataFile("broken.zmx") << false << "*";
    QTest::newRow("missing file") << dataFile("no-such.zmx") << false << "*";
    // The file itself is good, so the stop alone can make this load fail.
    QTest::newRow("stopped in the progress window") << example("shop-reference.zmx") << true << "";
    QTest::newRow("server refuses the login") << "" << false << "Login failed for user 'sa'.";
}

void TestObjectGrid::failedLoadChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(bool, stop);
    QFETCH(QString, error);
    loadExamples();
    // Puts the focus on the base while the pin stays on the reference, so the two differ when the
    // load fails.
    w->setFocusedDatabase(0);
    // Taken after the focus change, so that the failed load is the one thing between the two
    // pictures.
    const QStringList before = dump(model());
    const QStringList bandsBefore = bandCaptions(model());
    TZemra_Database *ref = w->database(1);
    const int refLog = ref->SQLSaver().Count();
    if (stop) {
        // The stop is pressed as soon as the load shows its progress.
        QTimer::singleShot(0, w.get(), [this] {
            // The timer fires when the running load lets events through. StopProcess_K does not
            // stop the load by itself: it shows a question, and Yes_K gives the answer that ends
            // it.
            w->progress()->StopProcess_K->click();
            QVERIFY(w->progress()->isConfirmationShown());
            w->progress()->Yes_K->click();
        });
    }
    // Has to exist before the connection is opened, as the refusal is set up on it.
    zemra::db::FakeServer server;
    if (file.isEmpty()) {
        server.FailOpen(QStringLiteral("Login failed for user 'sa'."));
        QVERIFY(!w->loadDatabaseFrom(
            QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=Secret#77;Initial Catalog=Shop;Data Source=SRV")));
        // The connection string holds a password, and it must not turn up in anything that is
        // shown to the user.
        QVERIFY(!log.all().join(u' ').contains(QLatin1String("Secret#77")));
    } else {
        QVERIFY(!w->loadSnapshotFile(file));
    }
    QCOMPARE(w->databaseCount(), 2);
    // Compares pointers: the same database object must still be there, not an equal one loaded
    // again.
    QCOMPARE(w->database(1), ref);
    QCOMPARE(ref->SQLSaver().Count(), refLog);
    QCOMPARE(bandCaptions(model()), bandsBefore);
    // The Id column is left out of the dump, so rows that were made again with new ids still
    // compare equal.
    QCOMPARE(dump(model()), before);
    // A load blocks the window while it runs, and a failed one has to release it as well.
    QVERIFY(w->isEnabled());
    QVERIFY(!w->isOperationRunning());
    QCOMPARE(w->pinnedDatabaseIndex(), 1);
    if (error.isEmpty())
        QCOMPARE(log.errors, QStringList());
    else if (error == QLatin1String("*"))
        QCOMPARE(log.errors.size(), 1);
    else
        QCOMPARE(log.errors.value(0).contains(error), true);
    // The next load works as if nothing had happened.
    QVERIFY(w->loadSnapshotFile(example("shop-reference.zmx")));
    QCOMPARE(w->databaseCount(), 3);
    // The index follows directly on 0 and 1, so the failed load has used up no place in the
    // viewer.
    QCOMPARE(w->database(2)->ViewerIndex(), 2);
}

void TestObjectGrid::stopBaseLoadLeavesEmptyGrid()
{
    // Closing the progress window counts as a stop too, here without the question that the stop
    // button asks. The timer delivers the close while the load is running.
    QTimer::singleShot(0, w.get(), [this] { w->progress()->close(); });
    QVERIFY(!w->loadSnapshotFile(example("shop-base.zmx")));
    QCOMPARE(w->databaseCount(), 0);
    QCOMPARE(model().rowCount(), 0);
    // Not even the shared band may remain when the first load is stopped.
    QCOMPARE(model().columnCount(), 0);
    QVERIFY(w->isEnabled());
    QVERIFY(!w->SaveSnapshot_A->isEnabled());
    // A close by the program at the end of a load stops nothing.
    QVERIFY(w->loadSnapshotFile(example("shop-base.zmx")));
    // The program closes the same window itself at the end of a good load, and that must not be
    // taken for the user's stop.
    QVERIFY(!w->progress()->StopProcess());
}

void TestObjectGrid::twelfthDatabaseRefused()
{
    // Eleven loads fill the grid to its limit: one base and ten current databases.
    for (int i = 0; i < 11; ++i)
        QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
    QCOMPARE(w->databaseCount(), 11);
    // Refused before the file is even looked at.
    QVERIFY(!w->loadSnapshotFile(dataFile("no-such.zmx")));
    QCOMPARE(log.errors,
             QStringList{"The grid shows at most 11 databases: the base and 10 current ones. Nothing loaded."});
    QCOMPARE(w->databaseCount(), 11);
    // One band for each of the 11 databases plus the shared one.
    QCOMPARE(model().bands().size(), size_t(12));
}

// A click on the base's "Sel" box of one of three selected level-1 rows
// sets the other way the marks of all three and of their detail rows,
// keeps the three selected and unchecks the snapshot option "All".
void TestObjectGrid::markOfSelectedRows()
{
    loadExamples();
    TZemra_GridModel &m = model();
    TZemra_ObjectGrid *g = w->grid();
    // Positions are kept instead of row numbers, since the model's items and children are looked
    // up by position.
    std::vector<int> rows;
    for (const char *n : {"Customer", "Orders", "spAddOrder"})
        rows.push_back(m.positionOf(m.index(topRowOf(m, QString::fromLatin1(n)), 0)));
    g->selectPositions(rows);
    const int sel = m.columnOf(0, iiSelected);
    // The click lands on the second of the three rows, so the other two change because they are
    // selected and not because they were clicked.
    const QModelIndex click = m.indexOfPosition(rows[1], sel);
    // The clicked box decides for the whole selection: it is checked now, so all three rows become
    // unchecked.
    QCOMPARE(click.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    w->markCellPressed(click);
    for (int pos : rows) {
        // Checks the item and the cell separately, as a cell could show a new state that never
        // reached the item, or the reverse.
        TZemra_BaseItem *item = m.objectAtPosition(pos, 0);
        QCOMPARE(item->Selected(), QString("False"));
        QCOMPARE(m.indexOfPosition(pos, sel).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        for (int child : m.childPositions(pos)) {
            // A detail row may exist for the reference alone; the base then has no item there, or
            // a null one, and there is no mark to compare.
            if (const TZemra_BaseItem *c = m.objectAtPosition(child, 0); c && !c->IsNull())
                QCOMPARE(c->Selected(), QString("False"));
            for (int grandChild : m.childPositions(child))
                if (const TZemra_BaseItem *c = m.objectAtPosition(grandChild, 0); c && !c->IsNull())
                    QCOMPARE(c->Selected(), QString("False"));
        }
    }
    QCOMPARE(g->selectedPositions(), rows);
    QVERIFY(!w->snapshotOptions()->isChecked(TZemra_SnapshotOptions::All));
    // A row of the others keeps its mark; a click on an unselected row
    // marks that row alone and selects it.
    const int other = m.positionOf(m.index(topRowOf(m, "Product"), 0));
    QCOMPARE(m.objectAtPosition(other, 0)->Selected(), QString("True"));
    // The first row still belongs to the selection, so this click again works on all three. Its
    // box is unchecked now, and the marks go back to True for the second row as well.
    w->markCellPressed(m.indexOfPosition(rows[0], sel));
    QCOMPARE(m.objectAtPosition(rows[0], 0)->Selected(), QString("True"));
    QCOMPARE(m.objectAtPosition(rows[1], 0)->Selected(), QString("True"));
    QCOMPARE(g->selectedPositions(), rows);
}

void TestObjectGrid::isFactFlips()
{
    loadExamples();
    TZemra_GridModel &m = model();
    const int pos = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    TZemra_BaseItem *item = m.objectAtPosition(pos, 0);
    QCOMPARE(item->IsFactory(), QString("True"));
    // The first click turns True into False in the item and in the cell, and the second click
    // below turns it back, so a flip and not a fixed value is tested.
    w->markCellPressed(m.indexOfPosition(pos, m.columnOf(0, iiIsFactory)));
    QCOMPARE(item->IsFactory(), QString("False"));
    QCOMPARE(m.indexOfPosition(pos, m.columnOf(0, iiIsFactory)).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    w->markCellPressed(m.indexOfPosition(pos, m.columnOf(0, iiIsFactory)));
    QCOMPARE(item->IsFactory(), QString("True"));
    // The reference's boxes change nothing by a click.
    TZemra_BaseItem *refItem = m.objectAtPosition(pos, 1);
    // Same row and same field, but in the reference's band, where the flag has to stay True.
    w->markCellPressed(m.indexOfPosition(pos, m.columnOf(1, iiIsFactory)));
    QCOMPARE(refItem->IsFactory(), QString("True"));
}

// The bulk marks work on the focused column of the rows that pass the
// filter, and only from a level-1 row.
void TestObjectGrid::bulkMarksFollowFilter_data()
{
    QTest::addColumn<bool>("filterTables");
    QTest::addColumn<bool>("focusDetail");
    QTest::addColumn<int>("fun");
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QString>("others");
    // The function travels as an int, because QtTest columns need a type known to Qt's meta type
    // system, and is cast back at the call.
    QTest::newRow("unselect, filtered") << true << false << int(cfUnSelect) << "False" << "True";
    QTest::newRow("unselect, no filter") << false << false << int(cfUnSelect) << "False" << "False";
    // All marks start as True, so toggling gives the tables False, while the rows hidden by the
    // filter keep True.
    QTest::newRow("toggle, filtered") << true << false << int(cfToggle) << "False" << "True";
    // With the focus on a column of Customer the command must do nothing, so both expected values
    // are the starting ones.
    QTest::newRow("from a detail row") << false << true << int(cfUnSelect) << "True" << "True";
}

void TestObjectGrid::bulkMarksFollowFilter()
{
    QFETCH(bool, filterTables);
    QFETCH(bool, focusDetail);
    QFETCH(int, fun);
    QFETCH(QString, tables);
    QFETCH(QString, others);
    loadExamples();
    TZemra_GridModel &m = model();
    if (filterTables) {
        TZemra_ColumnFilter f;
        f.values = {QStringLiteral("Table")};
        m.setColumnFilter(m.columnOf(-1, iiType), f);
    }
    // Customer is a table and passes the filter, so it can take the focus in the filtered rows
    // too.
    const int customer = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    w->grid()->focusPosition(focusDetail ? m.childPositions(customer).front() : customer, false);
    // The focused column tells CheckAllRecords which database and which flag to change; here it is
    // "Sel" of the reference.
    w->grid()->focusColumn(m.columnOf(1, iiSelected));
    w->CheckAllRecords(TCheckFun(fun));
    const RowTable *t = w->viewerInfo()->DataSets(0);
    for (int pos : m.topPositions()) {
        const TZemra_BaseItem *item = m.objectAtPosition(pos, 1);
        // An object that the reference lacks has no item on this side and is passed over.
        if (!item || item->IsNull())
            continue;
        const bool table = t->textValue(pos, iiType) == QLatin1String("Table");
        QCOMPARE(item->Selected(), table ? tables : others);
        // The details must carry the same mark as their level-1 row, though the command never
        // names them.
        for (int child : m.childPositions(pos))
            if (const TZemra_BaseItem *c = m.objectAtPosition(child, 1); c && !c->IsNull())
                QCOMPARE(c->Selected(), table ? tables : others);
    }
}

// Save Snapshot of the base with "All" unchecked, read back from the file.
void TestObjectGrid::savePartial_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("saved");
    // Customer and Orders are marked, the filter passes the tables only.
    QTest::newRow("filtered and selected") << true << true << QStringList{"Customer", "Orders"};
    QTest::newRow("filtered") << true << false
                              << QStringList{"Customer", "Product", "Orders", "OrderLine", "AuditLog"};
    // The filter is set in this row as well, but not asked for: spAddOrder is saved although the
    // grid hides it.
    QTest::newRow("selected, any filter") << false << true << QStringList{"Customer", "Orders", "spAddOrder"};
}

void TestObjectGrid::savePartial()
{
    QFETCH(bool, filtered);
    QFETCH(bool, selected);
    QFETCH(QStringList, saved);
    QVERIFY(w->loadSnapshotFile(example("shop-base.zmx")));
    TZemra_GridModel &m = model();
    const int sel = m.columnOf(0, iiSelected);
    // CheckAllRecords works from a level-1 row and on the focused column, so both are set before
    // all marks of the base are cleared.
    w->grid()->focusPosition(m.positionOf(m.index(0, 0)), false);
    w->grid()->focusColumn(sel);
    w->CheckAllRecords(cfUnSelect);
    // Two tables and one procedure: with the tables-only filter set below, the two options give
    // different results, alone and together.
    for (const char *n : {"Customer", "Orders", "spAddOrder"})
        w->SetCheckTo(m.positionOf(m.index(topRowOf(m, QString::fromLatin1(n)), 0)), 0, iiSelected, true);
    TZemra_ColumnFilter f;
    f.values = {QStringLiteral("Table")};
    m.setColumnFilter(m.columnOf(-1, iiType), f);
    TZemra_SnapshotOptions *o = w->snapshotOptions();
    // The case never unchecks "All" itself; changing the marks has done it.
    QVERIFY(!o->isChecked(TZemra_SnapshotOptions::All));
    o->setChecked(TZemra_SnapshotOptions::Filtered, filtered);
    o->setChecked(TZemra_SnapshotOptions::Selected, selected);
    // Read back after both are set, so that setting the second option is shown not to have changed
    // the first.
    QCOMPARE(o->isChecked(TZemra_SnapshotOptions::Filtered), filtered);
    QCOMPARE(o->isChecked(TZemra_SnapshotOptions::Selected), selected);
    QTemporaryDir dir;
    const QString out = dir.filePath("part.zmx");
    QVERIFY(w->saveSnapshotFile(out));
    QCOMPARE(log.all(), QStringList());
    // Read by the model's own loader and not through the window, so the check rests on the file's
    // content.
    std::unique_ptr<TZemra_BaseItem> back = zemra::model::LoadFromFile(out);
    QVERIFY(back);
    QStringList names;
    const TZemra_BaseItem *customer = nullptr;
    for (int i = 0; i < back->Count(); ++i) {
        const TZemra_BaseItem *c = back->Items(i);
        // Groups are told from objects by a class name ending in "s". A new class of objects with
        // such a name would be passed over here too.
        if (!c || c->IsNull() || c->ClassType()->Name().endsWith(QLatin1String("s")))
            continue; // the groups
        names << c->Name();
        if (c->Name() == QLatin1String("Customer"))
            customer = c;
    }
    // Compares the order too, not just the set of names.
    QCOMPARE(names, saved);
    // A saved table keeps its columns, expanded in the grid or not.
    QVERIFY(customer);
    const TZemra_BaseItem *columns = customer->Items(0);
    QVERIFY(columns);
    // Items(0) of the table holds its columns. No row was expanded in this case, so the five
    // columns can't depend on what the view shows.
    QCOMPARE(columns->Count(), 5);
}

void TestObjectGrid::saveSelectedWithNothingMarked()
{
    QVERIFY(w->loadSnapshotFile(example("shop-base.zmx")));
    TZemra_GridModel &m = model();
    w->grid()->focusPosition(m.positionOf(m.index(0, 0)), false);
    w->grid()->focusColumn(m.columnOf(0, iiSelected));
    w->CheckAllRecords(cfUnSelect);
    // Turns the filter option off, so "Selected" is the limit that remains, and with no marks left
    // it lets nothing through.
    w->snapshotOptions()->setChecked(TZemra_SnapshotOptions::Filtered, false);
    QVERIFY(w->snapshotOptions()->isChecked(TZemra_SnapshotOptions::Selected));
    QTemporaryDir dir;
    const QString out = dir.filePath("none.zmx");
    QVERIFY(!w->saveSnapshotFile(out));
    QCOMPARE(log.messages, QStringList{"There is no item to save!"});
    // The save has to give up before it creates the file, so that no empty snapshot is left
    // behind.
    QVERIFY(!QFile::exists(out));
}

void TestObjectGrid::sortWithinParents()
{
    loadExamples();
    TZemra_GridModel &m = model();
    const int name = m.columnOf(-1, iiName);
    const int customer = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    // A copy made before sorting, to compare with once sorting is turned off.
    const std::vector<int> loadOrder = m.childPositions(customer);
    m.sort(name, Qt::DescendingOrder);
    QStringList top;
    // Lower case on both sides, because the grid's order ignores letter case and QString's own
    // comparison does not.
    for (int r = 0; r < m.rowCount(); ++r)
        top << m.index(r, name).data().toString().toLower();
    QStringList sorted = top;
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    QCOMPARE(top, sorted);
    // Children stay under their parent, sorted among themselves.
    std::vector<int> children = m.childPositions(m.positionOf(m.index(topRowOf(m, "Customer"), 0)));
    // Both lists are sorted before comparing, so they match when the same children are there in
    // whatever order: none lost and none moved to another parent.
    std::vector<int> a = children, b = loadOrder;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QCOMPARE(a, b);
    m.sort(-1);
    // The position taken before the sort still finds Customer, and its children are back in load
    // order.
    QCOMPARE(m.childPositions(customer), loadOrder);
}

void TestObjectGrid::pinFollowsLoads()
{
    loadExamples();
    TZemra_Database *ref = w->database(1);
    QCOMPARE(w->pinnedDatabase(), ref);
    // Moves the focus and leaves the pin alone, so the two ways of choosing a command's database
    // can be told apart.
    w->setFocusedDatabase(0);
    // The update commands keep the pinned reference; others the focused base.
    // Their enabling follows the same database: the pinned reference.
    QCOMPARE(w->commandDatabase(true), ref);
    QCOMPARE(w->commandDatabase(false), w->database(0));
    QVERIFY(w->UpdateDatabase_A->isEnabled());
    // The click works as a switch. With a pin set it releases it, and the update commands fall
    // back to the focused base, which can't be updated from itself and turns them off.
    w->FixToCurrent_KClick();
    QCOMPARE(w->pinnedDatabase(), nullptr);
    QCOMPARE(w->commandDatabase(true), w->database(0));
    QVERIFY(!w->UpdateDatabase_A->isEnabled());
    // The second click pins the focused database, here the base. Update stays off, so having a pin
    // is not enough: it has to be a database other than the base.
    w->FixToCurrent_KClick();
    QCOMPARE(w->pinnedDatabase(), w->database(0));
    QVERIFY(!w->UpdateDatabase_A->isEnabled());
    // The spy is set up before ShowSQL so that the signal can't slip past it.
    QSignalSpy due(w.get(), &TZemra_Main::sqlDisplayDue);
    w->ShowSQL();
    // ShowSQL only schedules the display: it is pending now, and one signal follows when it is
    // due.
    QVERIFY(w->isSqlDisplayPending());
    QVERIFY(due.wait(2000));
    QCOMPARE(due.size(), 1);
}

// Developer mode's search of create scripts in the focused band's database.
void TestObjectGrid::textSearch_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("shared band") << -1 << "create" << QStringList() << "Please select a database";
    QTest::newRow("nothing has it") << 0 << "no such text here" << QStringList()
                                    << "There not any item that has the text.";
    // The capitals must find scripts whatever their letter case. The expected names are in the
    // order in which the result table lists them.
    QTest::newRow("letter case ignored, groups searched") << 0 << "GETDATE" << QStringList{"dfToday", "Customer", "AuditLog"} << "";
    QTest::newRow("the reference's own texts") << 1 << "supplierid"
                                                  << QStringList{"Supplier", "Product", "fnSupplierName", "FK_Product_Supplier"} << "";
}

void TestObjectGrid::textSearch()
{
    QFETCH(int, focus);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(QString, message);
    // Replaces the window from init, as the search belongs to developer mode. The new one needs a
    // prompter of its own and reports to the same log.
    w = std::make_unique<TZemra_Main>(true);
    w->setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    loadExamples();
    w->setFocusedDatabase(focus);
    const int count = w->runTextSearch(text);
    QCOMPARE(log.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QStringList names;
    QTableWidget *g = w->searchResult()->G_Result;
    // In the result table, column 5 holds the object's name and column 6 its script.
    for (int r = 0; r < g->rowCount(); ++r)
        names << g->item(r, 5)->text();
    QCOMPARE(names, found);
    QCOMPARE(count, int(found.size()));
    // The result panel stays hidden when there is nothing to list; the message is then the one
    // answer.
    QCOMPARE(w->searchResult()->isHidden(), found.isEmpty());
    if (!found.isEmpty())
        QVERIFY(g->item(0, 6)->text().endsWith(QLatin1String("\r\nGo\r\n")));
}

// What a click on a cell of the Customer row (level 1), of its first
// child (level 2) or of that child's first child (level 3) changes: the
// flags of the base's and the reference's items, as "Sel/IsFact" of each.
void TestObjectGrid::clickRules_data()
{
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("markCell");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("reference");
    QTest::newRow("base Sel, level 1") << 0 << int(iiSelected) << 1 << true << "False/True" << "True/True";
    // "Sel" can't be changed by a click on a detail row, whereas "Is Fact" can, as the level 3 row
    // below shows.
    QTest::newRow("base Sel, level 2") << 0 << int(iiSelected) << 2 << true << "True/True" << "True/True";
    QTest::newRow("base Is Fact, level 1") << 0 << int(iiIsFactory) << 1 << true << "True/False" << "True/True";
    QTest::newRow("base Is Fact, level 3") << 0 << int(iiIsFactory) << 3 << true << "True/False" << "True/True";
    // A mark cell whose click leaves "Sel" and "Is Fact" of both items as they were.
    QTest::newRow("base Is User") << 0 << int(iiIsUser) << 1 << true << "True/True" << "True/True";
    QTest::newRow("reference Sel") << 1 << int(iiSelected) << 1 << true << "True/True" << "True/True";
    QTest::newRow("reference Is Fact") << 1 << int(iiIsFactory) << 2 << true << "True/True" << "True/True";
    // Not a mark cell; the click is sent all the same and must change nothing.
    QTest::newRow("reference equality") << 1 << int(iiEquality) << 1 << false << "True/True" << "True/True";
    QTest::newRow("shared name") << -1 << int(iiName) << 1 << false << "True/True" << "True/True";
}

void TestObjectGrid::clickRules()
{
    QFETCH(int, database);
    QFETCH(int, field);
    QFETCH(int, level);
    QFETCH(bool, markCell);
    QFETCH(QString, base);
    QFETCH(QString, reference);
    loadExamples();
    TZemra_GridModel &m = model();
    int pos = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    // Goes down through the first child: for level 3 it runs twice, from Customer to its first
    // child and on to that one's first child.
    for (int l = 1; l < level; ++l)
        pos = m.childPositions(pos).front();
    const QModelIndex cell = m.indexOfPosition(pos, m.columnOf(database, field));
    QVERIFY(cell.isValid());
    QCOMPARE(w->grid()->levelView()->isMarkCell(cell), markCell);
    w->markCellPressed(cell);
    // Reads both flags of the item at the clicked position, so "False/True" means unmarked but
    // still "Is Fact".
    auto flags = [&](int db) {
        const TZemra_BaseItem *item = m.objectAtPosition(pos, db);
        return item->Selected() + u'/' + item->IsFactory();
    };
    QCOMPARE(flags(0), base);
    QCOMPARE(flags(1), reference);
}

// The first three items of the popup menu work only from a level-1 row.
void TestObjectGrid::popupFollowsLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("level 1") << 1 << true;
    QTest::newRow("level 2") << 2 << false;
    QTest::newRow("level 3") << 3 << false;
}

void TestObjectGrid::popupFollowsLevel()
{
    QFETCH(int, level);
    QFETCH(bool, enabled);
    loadExamples();
    TZemra_GridModel &m = model();
    int pos = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    for (int l = 1; l < level; ++l)
        pos = m.childPositions(pos).front();
    w->grid()->focusPosition(pos, false);
    QCOMPARE(w->grid()->focusedLevel(), level);
    QMenu *menu = w->popupMenu();
    // Sent by hand to run the code that prepares the menu, without opening a menu that would wait
    // for the user.
    emit menu->aboutToShow();
    for (const char *name : {"InvertedAll_M", "SelectAll_M", "UnselectAll_M"})
        QCOMPARE(menu->findChild<QAction *>(name)->isEnabled(), enabled);
}

// A click on a band's caption focuses its equality column (the base, which
// has none, its "Is Fact" column) and selects the focused row.
void TestObjectGrid::bandHeaderClick_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("field");
    // The field in this row is not used: for band 0 the expected column is the band's first one.
    QTest::newRow("Base DB View") << 0 << -1 << int(iiId);
    QTest::newRow("base") << 1 << 0 << int(iiIsFactory);
    QTest::newRow("reference") << 2 << 1 << int(iiEquality);
}

void TestObjectGrid::bandHeaderClick()
{
    QFETCH(int, band);
    QFETCH(int, database);
    QFETCH(int, field);
    loadExamples();
    TZemra_GridModel &m = model();
    const int customer = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    w->grid()->focusPosition(customer, false);
    // Starts with an empty selection, so the selected row at the end must come from the click.
    w->grid()->selectPositions({});
    // Puts the focus into another database's band than the one to be clicked. Without this the
    // focus could already be right before the click.
    w->grid()->focusColumn(band == 2 ? m.columnOf(0, iiSelected) : m.columnOf(1, iiSelected));
    emit w->grid()->levelView()->bandHeader()->bandClicked(band);
    const int expected = band == 0 ? m.bands()[0].firstColumn : m.columnOf(database, field);
    QCOMPARE(w->grid()->focusedColumn(), expected);
    QCOMPARE(w->focusedDatabase(), database);
    QCOMPARE(w->grid()->selectedPositions(), std::vector<int>{customer});
}

void TestObjectGrid::severalRowsOnlyOnTop()
{
    loadExamples();
    TZemra_GridModel &m = model();
    TZemra_ObjectGrid *g = w->grid();
    const int customer = m.positionOf(m.index(topRowOf(m, "Customer"), 0));
    const int orders = m.positionOf(m.index(topRowOf(m, "Orders"), 0));
    const std::vector<int> columns = m.childPositions(customer);
    // The focus on a detail row matters for the second selection below, where it decides which row
    // survives.
    g->focusPosition(columns[0], false);
    // Detail rows leave a selection of several rows.
    g->selectPositions({customer, columns[0], orders, columns[1]});
    QCOMPARE(g->selectedPositions(), (std::vector<int>{customer, orders}));
    // Only detail rows: the focused one stays.
    g->selectPositions({columns[0], columns[1]});
    // Several detail rows can't be selected together, so the two shrink to the focused one.
    QCOMPARE(g->selectedPositions(), std::vector<int>{columns[0]});
    g->selectPositions({columns[1]});
    // A single detail row is allowed and is taken even though another had the focus before.
    QCOMPARE(g->selectedPositions(), std::vector<int>{columns[1]});
}

// A band scrolled half out of sight shows its caption in the part that is
// left: the focused band's white letters are found there.
void TestObjectGrid::captionOfBandPartlyInSight()
{
    loadExamples();
    // A third database makes the grid wider than the window, so that there is something to scroll.
    QVERIFY(w->loadSnapshotFile(example("shop-reference.zmx")));
    // Has to come before show(), or the window would be maximized and the size set next would not
    // hold.
    w->setMaximizeOnFirstShow(false);
    w->resize(900, 640);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    TZemra_GridView *view = w->grid()->levelView();
    TZemra_BandHeader *header = view->bandHeader();
    const TZemra_GridModel &m = model();
    const int last = int(m.bands().size()) - 1;
    // The band loaded last has the focus, and its caption is the one drawn in white.
    QCOMPARE(m.bandOfColumn(header->focusedColumn()), last);
    // Only the band's first column in sight, at the right edge.
    const int first = m.bands()[size_t(last)].firstColumn;
    view->horizontalScrollBar()->setValue(0);
    const int edge = header->viewport()->width();
    // Scrolls until the column's right end meets the right edge. With the column at 700, 60 wide,
    // and a view of 500, the value is 700 + 60 - 500 = 260.
    view->horizontalScrollBar()->setValue(header->sectionPosition(first) + header->sectionSize(first) - edge);
    QCoreApplication::processEvents();
    QCOMPARE(header->sectionViewportPosition(first) + header->sectionSize(first), edge);
    // The next column has a width, so the band really goes on beyond the edge.
    QVERIFY(header->sectionSize(first + 1) > 0);

    const QImage image = header->viewport()->grab().toImage();
    const int left = header->sectionViewportPosition(first);
    // Columns of the band row that hold a letter's white.
    int lettered = 0;
    // Keeps two pixels away from the sides, as the code below does at the top and bottom, so that
    // border lines are not counted as letters.
    for (int x = left + 2; x < edge - 2; ++x)
        for (int y = 2; y < header->bandRowHeight() - 2; ++y)
            if (image.pixelColor(x, y).lightness() > 200) {
                ++lettered;
                // One bright pixel is enough for this pixel column; leaving the loop keeps it from
                // being counted twice.
                break;
            }
    // The letters must spread over more than a third of the visible part: with 60 pixels in sight,
    // more than 20 have to hold white.
    QVERIFY2(lettered > (edge - left) / 3, qPrintable(QString::number(lettered)));
}

// A filter that hides the focused row leaves the focus in the same column
// on a row that stays, so the focused database and its commands stay too.
void TestObjectGrid::filterKeepsFocusedColumn()
{
    loadExamples();
    TZemra_GridModel &m = model();
    TZemra_ObjectGrid *g = w->grid();
    const int column = m.columnOf(1, iiEquality);
    // Product is a table, so the filter for procedures set below is sure to hide the focused row.
    QVERIFY(g->focusPosition(m.positionOf(m.index(topRowOf(m, "Product"), 0)), false));
    g->focusColumn(column);
    QCOMPARE(w->focusedDatabase(), 1);
    TZemra_ColumnFilter f;
    // A filter text matches a part of the cell, so "Proc" lets "Procedure" through, unlike the
    // list of whole values used in other cases.
    f.text = QStringLiteral("Proc");
    m.setColumnFilter(m.columnOf(-1, iiType), f);
    QVERIFY(m.rowCount() > 0);
    QCOMPARE(g->focusedColumn(), column);
    QVERIFY(g->focusedPosition() >= 0);
    QCOMPARE(m.cellText(g->focusedPosition(), m.columnOf(-1, iiType)), QStringLiteral("Procedure"));
    // The selection has to move along with the focus and must not keep the hidden row.
    QCOMPARE(g->selectedPositions(), std::vector<int>{g->focusedPosition()});
    QCOMPARE(w->focusedDatabase(), 1);
    QVERIFY(w->SaveSnapshot_A->isEnabled());
}

// A click on a column's caption sorts by it, a second one the other way;
// the shared columns lie under the frozen part, the others in the view.
void TestObjectGrid::headerClickSorts_data()
{
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("field");
    QTest::newRow("Name, frozen") << -1 << int(iiName);
    QTest::newRow("Is Fact of the reference") << 1 << int(iiIsFactory);
}

void TestObjectGrid::headerClickSorts()
{
    QFETCH(int, database);
    QFETCH(int, field);
    loadExamples();
    w->setMaximizeOnFirstShow(false);
    w->resize(1095, 659);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const TZemra_GridModel &m = model();
    const int column = m.columnOf(database, field);
    // The shared and the base's columns are frozen and shown by a view of their own, so the click
    // has to go to the header that really shows the column.
    TZemra_GridView *view = w->findChild<TZemra_GridView *>(database < 0 ? "FixedView" : "View_1");
    QVERIFY(view);
    TZemra_BandHeader *header = view->bandHeader();
    // Ten pixels in from the left keeps clear of the border where columns are resized. The height
    // is the middle of the caption row under the band row: with a header of 60 and a band row of
    // 40, it is 40 + 10 = 50.
    const QPoint at(header->sectionViewportPosition(column) + 10,
                    header->bandRowHeight() + (header->height() - header->bandRowHeight()) / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m.sortColumn(), column);
    QCOMPARE(m.sortOrder(), Qt::AscendingOrder);
    // The same spot again: the column stays and the order alone turns round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m.sortColumn(), column);
    QCOMPARE(m.sortOrder(), Qt::DescendingOrder);
}

// The grid is made again when a database is loaded; its sort stays, as
// its filters do, and the header still shows it.
void TestObjectGrid::sortKeptThroughLoad()
{
    loadExamples();
    TZemra_GridModel &m = model();
    const int name = m.columnOf(-1, iiName);
    // Goes through the grid and not straight to the model, since the header's sort mark is checked
    // as well.
    w->grid()->sortBy(name, Qt::DescendingOrder);
    QVERIFY(w->loadSnapshotFile(example("shop-reference.zmx")));
    QCOMPARE(w->databaseCount(), 3);
    // The column number is asked for again, because the columns are made anew by the load.
    QCOMPARE(m.sortColumn(), m.columnOf(-1, iiName));
    QCOMPARE(m.sortOrder(), Qt::DescendingOrder);
    QStringList top;
    for (int r = 0; r < m.rowCount(); ++r)
        top << m.index(r, m.sortColumn()).data().toString().toCaseFolded();
    QStringList sorted = top;
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    QCOMPARE(top, sorted);
    // A list with few rows or none would pass the comparison above without proving anything.
    QVERIFY(top.size() > 10);
    TZemra_BandHeader *header = w->grid()->levelView()->bandHeader();
    // The model and the header each hold the sort, and after the grid is made again both have to
    // agree.
    QCOMPARE(header->sortIndicatorSection(), m.sortColumn());
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

// Defines a main() of its own, so these cases are built as a separate program from the main
// window's.
QTEST_MAIN(TestObjectGrid)
#include "tst_objectgrid.moc"
