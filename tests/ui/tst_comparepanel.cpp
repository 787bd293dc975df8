// The compare panel: line values and numbers of both lists, lists kept in
// step, next and previous change, the single-line view, copying and the
// move keys, the delayed display from the viewer with its change script
// (against zemra-cli script), the pin, cancelling a long comparison, and
// the showing and sizing of the areas.
#include "ui/compare/comparelistmodel.h"
#include "ui/compare/comparelistview.h"
#include "ui/compare/comparepanel.h"
#include "ui/compare/databasepin.h"
#include "ui/compare/linepairtexts.h"
#include "ui/zemra_main.h"
#include "support/recordingprompter.h"
#include "cli/support/clirun.h"

#include "model/baseitem.h"
#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/viewerinfo.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

using namespace zemra;
using namespace zemra::ui;

namespace {

QString Example(const char *AName) { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(AName); }

// Loads a snapshot into the viewer as the window does.
model::TZemra_Database *Load(viewer::TZemra_ViewerInfo &AViewer, const QString &AFile)
{
    std::unique_ptr<model::TZemra_BaseItem> root = model::LoadFromFile(AFile);
    auto *db = dynamic_cast<model::TZemra_Database *>(root.get());
    if (!db)
        return nullptr;
    root.release();
    const bool isBase = AViewer.Databases().Count() == 0;
    if (AViewer.AddDatabase(std::unique_ptr<model::TZemra_Database>(db)) < 0)
        return nullptr;
    if (!(isBase ? AViewer.ReLoadBaseDatabase() : AViewer.LoadDatabase(db)))
        return nullptr;
    return db;
}

// Values of a list, one digit per row; numbers and texts as "n:text".
QString Values(const CompareListModel &m)
{
    QString r;
    for (int i = 0; i < m.rowCount(); ++i)
        r += QString::number(m.lineValue(i));
    return r;
}

QStringList Lines(const CompareListModel &m)
{
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.lineNumber(i) + u':' + m.lineText(i);
    return r;
}

QStringList ScriptLines(const CompareListModel &m)
{
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.lineText(i);
    return r;
}

CompareListModel &ModelOf(CompareListView *v) { return *v->listModel(); }

// The panel over a viewer, with a focus the test sets.
struct Fixture
{
    viewer::TZemra_ViewerInfo viewer;
    ComparePanel panel;
    CompareFocus focus;
    int focusCalls = 0;

    Fixture()
    {
        panel.setViewer(&viewer);
        panel.setFocusSource([this] {
            ++focusCalls;
            return focus;
        });
        panel.resize(1000, 300);
    }
    // The row of the object of that type and full name in table 0.
    int RowOf(const QString &AType, const QString &ANameFull) const
    {
        const viewer::RowTable *t = viewer.DataSets(0);
        for (int p = 0; p < t->rowCount(); ++p)
            for (int d = 0; d < viewer.Databases().Count(); ++d)
                if (model::TZemra_BaseItem *i = viewer.ObjectAt(p, d))
                    if (!i->IsNull() && i->ObjectTypeFieldValue() == AType && i->NameFull() == ANameFull)
                        return p;
        return -1;
    }
    void Show(int ARow, int ADatabase)
    {
        focus = CompareFocus{ARow, true, ADatabase};
        panel.ShowSQLNow();
    }
};

// Objects of a zemra-cli script: "Type Schema.Name" -> the lines between
// the object's comment line and its closing Go. An object starts with a
// comment line at the top or after a Go line (its script may hold Go lines
// of its own).
QMap<QString, QStringList> CliScripts(const QString &ABase, const QString &ACurrent, QMap<QString, QString> &AState)
{
    const cli::test::CliRun run = cli::test::RunCli({QStringLiteral("script"), ABase, ACurrent});
    QMap<QString, QStringList> r;
    if (run.Exit != 0)
        return r;
    QStringList lines = run.Out.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    static const QRegularExpression header(QStringLiteral("^-- (\\w+ [^:]+): (Is Not Equal|Added To Base|Deleted From Base)"));
    QList<int> starts;
    for (int i = 0; i < lines.size(); ++i)
        if ((i == 0 || lines[i - 1] == QLatin1String("Go")) && header.match(lines[i]).hasMatch())
            starts << i;
    starts << lines.size();
    for (int k = 0; k + 1 < starts.size(); ++k) {
        const QRegularExpressionMatch m = header.match(lines[starts[k]]);
        const int end = starts[k + 1] - 1; // its Go
        r[m.captured(1)] = lines.mid(starts[k] + 1, end - starts[k] - 1);
        AState[m.captured(1)] = m.captured(2);
    }
    return r;
}

} // namespace

class TestComparePanel : public QObject
{
    Q_OBJECT
private slots:
    void models();
    void lineValues_data();
    void lineValues();
    void listsInStep();
    void changeRuns_data();
    void changeRuns();
    void singleLineView();
    void copyAndMoveKeys();
    void display();
    void changeScriptAsCli_data();
    void changeScriptAsCli();
    void delayedDisplay();
    void pin();
    void cancelLongComparison();
    void areas();
    void inTheWindow();
    void screenshot();
};

void TestComparePanel::models()
{
    compare::TextCompare c;
    QVERIFY(c.Compare({"a", "b\tx", "c"}, {"a", "c", "d"}));
    CompareListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setCompare(&c, 1);
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.data(m.index(1, 0)).toString(), QStringLiteral("b   x"));
    QCOMPARE(m.data(m.index(1, 0), CompareListModel::LineTextRole).toString(), QStringLiteral("b\tx"));
    QCOMPARE(m.widestLine(), 5);
    m.setLines({"x", "y"});
    QCOMPARE(Lines(m), (QStringList{"0:x", "1:y"}));
    m.clear();
    QCOMPARE(m.rowCount(), 0);
}

void TestComparePanel::lineValues_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QString>("baseValues");
    QTest::addColumn<QString>("currentValues");
    QTest::addColumn<QStringList>("baseLines");
    QTest::addColumn<QStringList>("currentLines");

    QTest::newRow("changed") << QStringList{"A", "B", "C"} << QStringList{"A", "X", "C"} << "040" << "040"
                             << QStringList{"1:A", "2:B", "3:C"} << QStringList{"1:A", "2:X", "3:C"};
    QTest::newRow("only in current") << QStringList{"A", "C"} << QStringList{"A", "B", "C"} << "010" << "030"
                                     << QStringList{"1:A", ":", "2:C"} << QStringList{"1:A", "2:B", "3:C"};
    QTest::newRow("only in base") << QStringList{"A", "B", "C"} << QStringList{"A", "C"} << "030" << "010"
                                  << QStringList{"1:A", "2:B", "3:C"} << QStringList{"1:A", ":", "2:C"};
    QTest::newRow("blanks and case") << QStringList{"select  a"} << QStringList{"SELECT a"} << "0" << "0"
                                     << QStringList{"1:select  a"} << QStringList{"1:SELECT a"};
    QTest::newRow("alef against apostrophe")
        << QStringList{QString::fromUtf16(u"N'\u0627'")} << QStringList{QString::fromUtf16(u"N'\u0027'")} << "4"
        << "4" << QStringList{QString::fromUtf16(u"1:N'\u0627'")} << QStringList{QString::fromUtf16(u"1:N'\u0027'")};
}

void TestComparePanel::lineValues()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, current);
    ComparePanel panel;
    QVERIFY(panel.Compare(base, current));
    QTEST(Values(ModelOf(panel.baseList())), "baseValues");
    QTEST(Values(ModelOf(panel.currentList())), "currentValues");
    QTEST(Lines(ModelOf(panel.baseList())), "baseLines");
    QTEST(Lines(ModelOf(panel.currentList())), "currentLines");
}

void TestComparePanel::listsInStep()
{
    ComparePanel panel;
    panel.resize(900, 260);
    QStringList a, b;
    for (int i = 0; i < 300; ++i) {
        a << QStringLiteral("line %1 ").arg(i) + QString(i == 7 ? 200 : 10, u'x');
        b << QStringLiteral("line %1 ").arg(i % 50 ? i : -i);
    }
    QVERIFY(panel.Compare(a, b));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    CompareListView *l = panel.baseList(), *r = panel.currentList();
    QCOMPARE(l->columnWidth(0), r->columnWidth(0));
    QVERIFY(l->columnWidth(0) >= l->bestFitWidth());

    l->setFocusedRow(120);
    QCOMPARE(r->focusedRow(), 120);
    r->setFocusedRow(3);
    QCOMPARE(l->focusedRow(), 3);
    l->verticalScrollBar()->setValue(40);
    QCOMPARE(r->verticalScrollBar()->value(), 40);
    r->horizontalScrollBar()->setValue(25);
    QCOMPARE(l->horizontalScrollBar()->value(), 25);
    // Focusing a row shows its pair in the single-line view.
    l->setFocusedRow(50);
    QCOMPARE(panel.singleLine()->view().Text1, a[50]);
    QCOMPARE(panel.singleLine()->view().Text2, b[50]);

    // Line numbers off: the base list keeps no fixed column, the current
    // list its line images; the change script keeps its numbers.
    QCOMPARE(l->verticalHeader()->width(), LineNumberHeader::kNumberWidth);
    QCOMPARE(r->verticalHeader()->width(), LineNumberHeader::kNumberWidth + LineNumberHeader::kImageWidth);
    panel.lineNumberAction()->trigger();
    QVERIFY(!panel.lineNumbersVisible());
    QTRY_VERIFY(l->verticalHeader()->isHidden());
    QTRY_COMPARE(r->verticalHeader()->width(), LineNumberHeader::kImageWidth);
    QCOMPARE(panel.scriptList()->verticalHeader()->sizeHint().width(), LineNumberHeader::kNumberWidth);
    panel.lineNumberAction()->trigger();
    QTRY_COMPARE(l->verticalHeader()->width(), LineNumberHeader::kNumberWidth);
}

void TestComparePanel::changeRuns_data()
{
    // Base list values of the pair below: 0 4 0 0 3 0 1.
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("next from none") << true << -1 << 1;
    QTest::newRow("next from the first row") << true << 0 << 1;
    QTest::newRow("next from a change") << true << 1 << 4;
    QTest::newRow("next from a middle row") << true << 2 << 4;
    QTest::newRow("next to the last row") << true << 4 << 6;
    QTest::newRow("next from the last row") << true << 6 << 6;
    QTest::newRow("previous from none") << false << -1 << 4;
    QTest::newRow("previous from the last row") << false << 6 << 4;
    QTest::newRow("previous from a middle row") << false << 3 << 1;
    QTest::newRow("previous from the first change") << false << 1 << 1;
    QTest::newRow("previous from the first row") << false << 0 << 0;
}

void TestComparePanel::changeRuns()
{
    QFETCH(bool, next);
    QFETCH(int, from);
    ComparePanel panel;
    QVERIFY(panel.Compare({"a", "b", "c", "d", "e", "f"}, {"a", "B2", "c", "d", "f", "g"}));
    QCOMPARE(Values(ModelOf(panel.baseList())), QStringLiteral("0400301"));
    panel.baseList()->setFocusedRow(from);
    (next ? panel.nextChangeAction() : panel.previousChangeAction())->trigger();
    QTEST(panel.baseList()->focusedRow(), "to");
    QTEST(panel.currentList()->focusedRow(), "to");
}

void TestComparePanel::singleLineView()
{
    ComparePanel panel;
    QVERIFY(panel.Compare({"x", "SET a=1 WHERE"}, {"x", "SET b=12 HERE"}));
    panel.baseList()->setFocusedRow(1);
    // Condensed at start: the lines as they are.
    QVERIFY(panel.isCondensed());
    compare::LinePairView v = panel.singleLine()->view();
    QCOMPARE(v.Text1, QStringLiteral("SET a=1 WHERE"));
    QCOMPARE(v.Text2, QStringLiteral("SET b=12 HERE"));
    QCOMPARE(v.Runs1, (std::vector<compare::CharRun>{{4, 1}, {8, 1}}));
    QCOMPARE(v.Runs2, (std::vector<compare::CharRun>{{4, 1}, {7, 1}}));
    // Aligned: blanks stand in, both texts line up.
    panel.condensedAction()->trigger();
    QVERIFY(!panel.isCondensed());
    v = panel.singleLine()->view();
    QCOMPARE(v.Text1, QStringLiteral("SET a=1  WHERE"));
    QCOMPARE(v.Text2, QStringLiteral("SET b=12  HERE"));
    QCOMPARE(v.Runs1, (std::vector<compare::CharRun>{{4, 1}, {7, 1}, {9, 1}}));
    // A placeholder row: the other side alone.
    QVERIFY(panel.Compare({"a"}, {"a", "new"}));
    panel.baseList()->setFocusedRow(1);
    QCOMPARE(panel.singleLine()->view().Text1, QStringLiteral("   "));
    QCOMPARE(panel.singleLine()->view().Text2, QStringLiteral("new"));

    // Two long lines with little in common: shown as they are, wholly marked,
    // rather than keeping the window waiting.
    QString l1, l2;
    quint32 seed = 3;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        l1 += QChar(u'a' + (seed >> 16) % 4);
        l2 += QChar(u'a' + (seed >> 20) % 4);
    }
    panel.ShowSingleRows(l1, l2, true);
    v = panel.singleLine()->view();
    QCOMPARE(v.Text1, l1);
    QCOMPARE(v.Runs1, (std::vector<compare::CharRun>{{0, 200000}}));
    QCOMPARE(v.Runs2, (std::vector<compare::CharRun>{{0, 200000}}));
}

void TestComparePanel::copyAndMoveKeys()
{
    ComparePanel panel;
    QVERIFY(panel.Compare({"A", "", "C"}, {"A", "", "B", "C"}));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.baseList()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(panel.baseList(), Qt::Key_C, Qt::ControlModifier);
    // The placeholder row is left out; an empty line stays.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A\r\n\r\nC\r\n"));
    QApplication::clipboard()->clear();
    QTest::keyClick(panel.currentList(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A\r\n\r\nB\r\nC\r\n"));
    // With another modifier the key is not a copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(panel.baseList(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString());

    panel.baseList()->setFocus();
    QTest::keyClick(panel.baseList(), Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(panel.currentList()->hasFocus());
    QTest::keyClick(panel.currentList(), Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(panel.baseList()->hasFocus());
}

void TestComparePanel::display()
{
    Fixture f;
    QVERIFY(Load(f.viewer, Example("shop-base.zmx")));
    QVERIFY(Load(f.viewer, Example("shop-reference.zmx")));
    const int view = f.RowOf(QStringLiteral("View"), QStringLiteral("dbo.vOrderTotals"));
    QVERIFY(view >= 0);
    model::TZemra_BaseItem *baseView = f.viewer.ObjectAt(view, 0);
    model::TZemra_BaseItem *currentView = f.viewer.ObjectAt(view, 1);

    f.Show(view, 1);
    QCOMPARE(ScriptLines(ModelOf(f.panel.baseList())).join(u'\n'),
             compare::SplitLines(baseView->SQL_Create() + "\r\n\r\n" + baseView->SQL_AfterCreate()).join(u'\n'));
    QVERIFY(Values(ModelOf(f.panel.currentList())).contains(u'4'));
    QVERIFY(ModelOf(f.panel.scriptList()).rowCount() > 0);
    QCOMPARE(ModelOf(f.panel.scriptList()).lineNumber(0), QStringLiteral("0"));
    QVERIFY(currentView);

    // The base band focused, nothing pinned: the base against itself.
    f.Show(view, 0);
    QVERIFY(!Values(ModelOf(f.panel.currentList())).contains(u'4'));
    QCOMPARE(ModelOf(f.panel.scriptList()).rowCount(), 0);
    // The shared band: only the base side.
    f.Show(view, -1);
    QVERIFY(ModelOf(f.panel.baseList()).rowCount() > 0);
    QCOMPARE(Values(ModelOf(f.panel.baseList())).count(u'3'), ModelOf(f.panel.baseList()).rowCount());
    QCOMPARE(ModelOf(f.panel.scriptList()).rowCount(), 0);
    // No focused row or column: everything empty.
    f.focus = CompareFocus{view, false, 1};
    f.panel.ShowSQLNow();
    QCOMPARE(ModelOf(f.panel.baseList()).rowCount(), 0);
    QCOMPARE(ModelOf(f.panel.scriptList()).rowCount(), 0);
    f.Show(-1, 1);
    QCOMPARE(ModelOf(f.panel.currentList()).rowCount(), 0);
}

void TestComparePanel::changeScriptAsCli_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::newRow("base to reference") << Example("shop-base.zmx") << Example("shop-reference.zmx");
    QTest::newRow("reference to base") << Example("shop-reference.zmx") << Example("shop-base.zmx");
}

void TestComparePanel::changeScriptAsCli()
{
    QFETCH(QString, base);
    QFETCH(QString, current);
    QMap<QString, QString> states;
    const QMap<QString, QStringList> cli = CliScripts(base, current, states);
    QVERIFY(cli.contains(QStringLiteral("View dbo.vOrderTotals")));
    Fixture f;
    QVERIFY(Load(f.viewer, base));
    QVERIFY(Load(f.viewer, current));
    for (auto it = cli.begin(); it != cli.end(); ++it) {
        const QString type = it.key().section(u' ', 0, 0), name = it.key().section(u' ', 1);
        const int row = f.RowOf(type, name);
        QVERIFY2(row >= 0, qPrintable(it.key()));
        f.Show(row, 1);
        const QStringList shown = ScriptLines(ModelOf(f.panel.scriptList()));
        QCOMPARE(shown, *it);
        if (states[it.key()] != QLatin1String("Deleted From Base"))
            continue;
        // The update keeps an object only the base has, whatever its
        // current "Is Fact" cell says: no script either way.
        QCOMPARE(shown, QStringList());
        viewer::RowTable *t = f.viewer.DataSets(0);
        const int fact = f.viewer.RedirectField(1, viewer::iiIsFactory);
        QCOMPARE(t->value(row, fact).toString(), model::Zemra_False);
        QVERIFY(t->setValue(row, fact, model::Zemra_True));
        f.Show(row, 1);
        QCOMPARE(ScriptLines(ModelOf(f.panel.scriptList())), QStringList());
    }
}

void TestComparePanel::delayedDisplay()
{
    Fixture f;
    QVERIFY(Load(f.viewer, Example("shop-base.zmx")));
    QVERIFY(Load(f.viewer, Example("shop-reference.zmx")));
    QSignalSpy displayed(&f.panel, &ComparePanel::sqlDisplayed);
    const int view = f.RowOf(QStringLiteral("View"), QStringLiteral("dbo.vOrderTotals"));
    // Ten focus moves in quick succession: one display, for the last row.
    for (int i = 0; i < 10; ++i) {
        f.focus = CompareFocus{i, true, 1};
        f.panel.ShowSQL();
        QTest::qWait(5);
    }
    f.focus = CompareFocus{view, true, 1};
    f.panel.ShowSQL();
    QVERIFY(f.panel.isDisplayPending());
    QTRY_COMPARE_WITH_TIMEOUT(displayed.count(), 1, 5000);
    QCOMPARE(f.focusCalls, 1);
    QVERIFY(!f.panel.isDisplayPending());
    QVERIFY(Values(ModelOf(f.panel.currentList())).contains(u'4'));
}

void TestComparePanel::pin()
{
    Fixture f;
    QVERIFY(Load(f.viewer, Example("shop-base.zmx")));
    model::TZemra_Database *reference = Load(f.viewer, Example("shop-reference.zmx"));
    QVERIFY(reference);
    const int view = f.RowOf(QStringLiteral("View"), QStringLiteral("dbo.vOrderTotals"));
    QToolButton *button = f.panel.pinButton();
    QCOMPARE(button->text(), QStringLiteral("Fix to current"));

    // Pin the reference while its band is focused.
    f.focus = CompareFocus{view, true, 1};
    QSignalSpy gridFocus(&f.panel, &ComparePanel::gridFocusWanted);
    f.panel.FixToCurrent_KClick();
    QCOMPARE(gridFocus.count(), 1);
    QCOMPARE(button->text(), QStringLiteral("Make float"));
    QCOMPARE(f.panel.pinnedDatabase(), 1);

    // A further load (the base again, as a third database) leaves the pin
    // on the reference; focusing the base band still compares with it.
    QVERIFY(Load(f.viewer, Example("shop-base.zmx")));
    QCOMPARE(f.panel.pinnedDatabase(), 1);
    f.Show(view, 0);
    QVERIFY(Values(ModelOf(f.panel.currentList())).contains(u'4'));
    f.Show(view, 2);
    QVERIFY(Values(ModelOf(f.panel.currentList())).contains(u'4'));

    // The pinned database removed: the pin is released, the focused band counts.
    std::unique_ptr<model::TZemra_Database> removed = f.viewer.RemoveDatabase(1);
    QCOMPARE(removed.get(), reference);
    f.Show(view, 1); // now the third database, equal to the base
    QCOMPARE(f.panel.pinnedDatabase(), -1);
    QCOMPARE(button->text(), QStringLiteral("Fix to current"));
    QVERIFY(!Values(ModelOf(f.panel.currentList())).contains(u'4'));

    // Pinned and released by the button.
    f.panel.FixToCurrent_KClick();
    QCOMPARE(f.panel.pinnedDatabase(), 1);
    f.panel.FixToCurrent_KClick();
    QCOMPARE(f.panel.pinnedDatabase(), -1);
    QCOMPARE(button->text(), QStringLiteral("Fix to current"));

    // A window that keeps the pin itself: its answer counts, the button is its own.
    int windowPin = 0;
    f.panel.setPinSource([&] { return windowPin; });
    f.Show(view, 1);
    QVERIFY(!Values(ModelOf(f.panel.currentList())).contains(u'4'));
    button->setEnabled(true);
    button->click();
    QCOMPARE(f.panel.pin()->isPinned(), false);
    QCOMPARE(f.panel.pinnedDatabase(), 0);
}

void TestComparePanel::cancelLongComparison()
{
    // Lines from a small alphabet in random order: a long search.
    QStringList a, b;
    quint32 seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 40000; ++i) {
        a << QString(QChar(u'a' + next() % 12));
        b << QString(QChar(u'a' + next() % 12));
    }
    ComparePanel panel;
    panel.show();
    // While the comparison runs, the window keeps handling its events: a
    // timer fires, and its cancel stops the comparison.
    bool ranDuring = false;
    QTimer::singleShot(50, &panel, [&] {
        ranDuring = true;
        QVERIFY(panel.cancelComparingAction()->isVisible());
        panel.cancelComparingAction()->trigger();
    });
    QVERIFY(!panel.Compare(a, b));
    QVERIFY(ranDuring);
    QCOMPARE(ModelOf(panel.baseList()).rowCount(), 0);
    QCOMPARE(ModelOf(panel.currentList()).rowCount(), 0);
    QVERIFY(!panel.cancelComparingAction()->isVisible());
    // The next comparison runs to its end.
    QVERIFY(panel.Compare({"a"}, {"b"}));
    QCOMPARE(Values(ModelOf(panel.baseList())), QStringLiteral("4"));
}

void TestComparePanel::areas()
{
    QSplitter info(Qt::Vertical);
    auto *above = new QWidget;
    info.addWidget(above);
    auto *panel = new ComparePanel;
    info.addWidget(panel);
    info.resize(1000, 700);
    info.setSizes({450, 250});
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));

    // Show Change Script: compare only, both, script only, both.
    const QList<QPair<bool, bool>> cycle = {{true, false}, {true, true}, {false, true}, {true, true}};
    for (const auto &[compare, script] : cycle) {
        panel->showChangeScriptButton()->click();
        QCOMPARE(panel->compareAreaVisible(), compare);
        QCOMPARE(panel->changeScriptAreaVisible(), script);
    }

    // The splitter keeps both areas at their minimum widths.
    QSplitter *split = panel->splitter();
    split->setSizes({50, 950});
    QVERIFY(split->sizes()[0] >= 400);
    split->setSizes({990, 10});
    QVERIFY(split->sizes()[1] >= 100);

    // Change Script Height: grow, restore, collapse, show again.
    const int start = panel->height();
    QToolButton *height = panel->changeScriptHeightButton();
    height->click();
    QCOMPARE(height->toolTip(), QStringLiteral("2"));
    QCOMPARE(panel->height(), 600);
    height->click();
    QCOMPARE(height->toolTip(), QStringLiteral("3"));
    QCOMPARE(panel->height(), start);
    height->click();
    QCOMPARE(height->toolTip(), QStringLiteral("0"));
    QCOMPARE(panel->height(), ComparePanel::kCollapsedHeight);
    QVERIFY(panel->isCollapsed());
    height->click();
    QCOMPARE(height->toolTip(), QStringLiteral("1"));
    QCOMPARE(panel->height(), start);
    QVERIFY(!panel->isCollapsed());

    // Double-click on a caption collapses the panel, on the thin bar restores it.
    QLabel *caption = panel->findChild<QLabel *>(QStringLiteral("cCaption_P"));
    QVERIFY(caption);
    QTest::mouseDClick(caption, Qt::LeftButton);
    QVERIFY(panel->isCollapsed());
    QCOMPARE(panel->height(), ComparePanel::kCollapsedHeight);
    QVERIFY(!info.handle(1)->isEnabled());
    QTest::mouseDClick(caption, Qt::LeftButton, Qt::ControlModifier); // hidden now; the panel takes it
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(panel->isCollapsed());
    QTest::mouseDClick(panel, Qt::LeftButton);
    QVERIFY(!panel->isCollapsed());
    QCOMPARE(panel->height(), start);

    // The single-line view opens and closes by double-click.
    LinePairTexts *single = panel->singleLine();
    QCOMPARE(single->height(), single->openHeight());
    QTest::mouseDClick(single, Qt::LeftButton);
    QCOMPARE(single->height(), LinePairTexts::kClosedHeight);
    QTest::mouseDClick(single, Qt::LeftButton);
    QCOMPARE(single->height(), single->openHeight());
}

// The window's grid drives the panel; the window's pin decides the current side.
void TestComparePanel::inTheWindow()
{
    test::TRecordingPrompter::Log log;
    TZemra_Main w;
    w.setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    QVERIFY(w.loadSnapshotFile(Example("shop-base.zmx")));
    QVERIFY(w.loadSnapshotFile(Example("shop-reference.zmx")));
    ComparePanel *panel = w.comparePanel();
    QVERIFY(panel);
    QCOMPARE(w.findChild<ComparePanel *>(QStringLiteral("SQL_P")), panel);
    QSignalSpy displayed(panel, &ComparePanel::sqlDisplayed);
    QVERIFY(w.focusObject(QStringLiteral("dbo.vOrderTotals")));
    QTRY_VERIFY_WITH_TIMEOUT(displayed.count() > 0 && w.screenshotReady(), 5000);
    QVERIFY(Values(ModelOf(panel->currentList())).contains(u'4'));
    QCOMPARE(ScriptLines(ModelOf(panel->scriptList())).value(2), QStringLiteral("CREATE VIEW dbo.vOrderTotals"));
    // The single-line view opens at the changed line.
    QVERIFY(!panel->singleLine()->view().Runs2.empty());

    // The base band focused: the pinned reference is still the current side.
    w.setFocusedDatabase(0);
    displayed.clear();
    QTRY_VERIFY_WITH_TIMEOUT(displayed.count() > 0 && w.screenshotReady(), 5000);
    QVERIFY(Values(ModelOf(panel->currentList())).contains(u'4'));
    // Released: the base against itself.
    w.FixToCurrent_KClick();
    QCOMPARE(panel->pinButton()->text(), QStringLiteral("Fix to current"));
    w.setFocusedDatabase(0);
    displayed.clear();
    QTRY_VERIFY_WITH_TIMEOUT(displayed.count() > 0 && w.screenshotReady(), 5000);
    QVERIFY(!Values(ModelOf(panel->currentList())).contains(u'4'));
    QCOMPARE(ModelOf(panel->scriptList()).rowCount(), 0);
}

// Renders the panel over the example snapshots into ZEMRA_SCREENSHOT when
// that is set; the rendered picture must not be blank either way.
void TestComparePanel::screenshot()
{
    Fixture f;
    QVERIFY(Load(f.viewer, Example("shop-base.zmx")));
    QVERIFY(Load(f.viewer, Example("shop-reference.zmx")));
    f.panel.setBandColor([](int db) { return db == 0 ? QColor(0xE8, 0xF0, 0xFF) : QColor(0xFF, 0xF4, 0xD8); });
    f.panel.resize(1200, 320);
    f.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    f.Show(f.RowOf(QStringLiteral("Table"), QStringLiteral("dbo.Orders")), 1);
    f.panel.nextChangeAction()->trigger();
    f.panel.currentList()->setFocus();
    QTest::qWait(50);
    const QImage image = f.panel.grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.pixelColor(image.width() / 4, image.height() / 2) != image.pixelColor(image.width() / 4, 40));
    const QString out = qEnvironmentVariable("ZEMRA_SCREENSHOT");
    if (!out.isEmpty())
        QVERIFY(image.save(out));
}

QTEST_MAIN(TestComparePanel)
#include "tst_comparepanel.moc"
