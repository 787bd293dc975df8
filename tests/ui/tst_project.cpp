// The window's comparison projects: saving and opening again, missing
// snapshots and objects, no password in the file, differences only with the
// state counts, F7 / Shift+F7 through the differing objects, Alt+Down / Alt+Up
// in the compare panel, and the title's modified mark with the close question.
#include "support/recordingprompter.h"
#include "ui/compare/comparelistview.h"
#include "ui/compare/comparepanel.h"
#include "ui/grid/gridmodel.h"
#include "ui/grid/objectgrid.h"
#include "ui/project/projectcommands.h"
#include "ui/zemra_main.h"

#include "model/database.h"
#include "project/project.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zemra;
using namespace zemra::ui;
using namespace zemra::viewer;

namespace {

QString example(const char *name) { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(name); }

// A main window whose prompter records questions, messages and errors in the log instead of
// opening boxes, so a test can set the answers beforehand and read what was asked. The log is
// declared before the window and is therefore destroyed after it, as the window's prompter still
// refers to it.
struct Window
{
    test::TRecordingPrompter::Log log;
    std::unique_ptr<TZemra_Main> w = std::make_unique<TZemra_Main>();
    Window() { w->setPrompter(std::make_unique<test::TRecordingPrompter>(log)); }
    TZemra_GridModel &model() const { return *w->grid()->gridModel(); }
    TZemra_ProjectCommands &project() const { return *w->projectCommands(); }
    // The level-1 position of an object by name.
    int top(const QString &name) const
    {
        // Goes through the top-level positions whether or not their rows are shown: a row hidden
        // by the differences-only switch is still found, which the counts test relies on.
        for (int p : model().topPositions())
            if (w->viewerInfo()->DataSets(0)->textValue(p, iiName) == name)
                return p;
        return -1;
    }
    // The first row of that name at any level, in display order.
    int find(const QString &name) const
    {
        // Follows the display order, so it also reaches detail rows such as a table's groups.
        // Names can repeat under different tables; the first one shown wins.
        for (int p : model().displayOrder())
            if (this->name(p) == name)
                return p;
        return -1;
    }
    // A negative position gives an empty name, so a failed search can be passed on directly.
    QString name(int pos) const { return pos < 0 ? QString() : w->viewerInfo()->DataSets(0)->textValue(pos, iiName); }
};

// What the grid shows, by object identity: every shown row's mark cells,
// the filters and the sort, for comparing two windows.
QStringList gridState(const Window &win)
{
    QStringList r;
    const TZemra_GridModel &m = win.model();
    for (int pos : m.displayOrder()) {
        // Identity is built from names, not from the position, because positions are row numbers
        // of one window and need not agree with another window's.
        QString line = project::RowIdentity(*win.w->viewerInfo(), pos).join(QLatin1String(" / "));
        // Of the cells, just the check boxes are taken; they carry the marks a project has to
        // restore.
        for (int c = 0; c < int(m.gridColumns().size()); ++c)
            if (m.gridColumns()[size_t(c)].checkBox)
                line += QLatin1Char(' ') + m.cellText(pos, c);
        r << line;
    }
    for (int c = 0; c < int(m.gridColumns().size()); ++c) {
        const TZemra_ColumnFilter f = m.columnFilter(c);
        if (f.isActive()) {
            // Sorted, so that two filters with the same values give the same text whatever order
            // the container hands them out in.
            QStringList v(f.values.begin(), f.values.end());
            v.sort();
            r << QStringLiteral("filter %1: %2 %3").arg(c).arg(v.join(u','), f.text);
        }
    }
    // The sort and filter lines hold column indexes, so two windows compare equal only with the
    // same column layout, which means the same number of databases in the same order.
    r << QStringLiteral("sort %1 %2").arg(m.sortColumn()).arg(int(m.sortOrder()));
    r << QStringLiteral("differences only %1").arg(m.differencesOnly());
    return r;
}

} // namespace

// Each test builds its own window and loads the two example snapshots or a project made from them;
// the counts and names expected below come from those examples. The temporary directory is shared
// by all tests, so each one writes under a folder or file name of its own.
class TestProjectWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    // Copies an example to a path below the temporary directory and returns the full path, or an
    // empty string when the copy fails, which the caller has to check.
    QString copyExample(const char *name, const QString &to)
    {
        const QString file = tmp.filePath(to);
        // QFile::copy does not overwrite an existing file and does not create folders, hence the
        // removal and the mkpath before it.
        QFile::remove(file);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!QFile::copy(example(name), file))
            return QString();
        return file;
    }

private slots:
    void initTestCase()
    {
        // Sends the standard locations to test directories, away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(tmp.isValid());
    }

    void saveAndOpenAgain()
    {
        const QString base = copyExample("shop-base.zmx", QStringLiteral("round/base.zmx"));
        // Put one folder below the project, so that the relative path to be saved has a directory
        // part.
        const QString ref = copyExample("shop-reference.zmx", QStringLiteral("round/snaps/ref.zmx"));
        QVERIFY(!base.isEmpty() && !ref.isEmpty());
        Window a;
        QVERIFY(a.w->loadSnapshotFile(base));
        QVERIFY(a.w->loadSnapshotFile(ref));
        TZemra_GridModel &m = a.model();
        // A filter, a sort, two marks and the pin on the base.
        TZemra_ColumnFilter f;
        f.values = {QStringLiteral("Table"), QStringLiteral("Procedure"), QStringLiteral("View")};
        // Database index -1 addresses the columns shared by all databases; 0 is the base and 1 the
        // reference.
        m.setColumnFilter(m.columnOf(-1, iiType), f);
        a.w->grid()->sortBy(m.columnOf(-1, iiName), Qt::DescendingOrder);
        a.w->SetCheckTo(a.top(QStringLiteral("Orders")), 0, iiSelected, false);
        a.w->SetCheckTo(a.top(QStringLiteral("vOrderTotals")), 1, iiWithData, true);
        a.w->pinDatabase(a.w->database(0));
        // The switch is on by default, as the counts test shows, so turning it off proves that the
        // project carries the value and not that the default came back.
        a.project().DifferencesOnly_A->setChecked(false);
        a.w->comparePanel()->setCondensed(false);
        const QString file = tmp.filePath(QStringLiteral("round/shop.zmxproj"));
        QVERIFY(a.project().saveProject(file));
        QCOMPARE(a.log.errors, QStringList());

        // Snapshot paths beside the project stay relative.
        project::ComparisonProject saved;
        QString error;
        QVERIFY(project::ReadProject(file, saved, error));
        QCOMPARE(saved.Sources.size(), 2);
        QCOMPARE(saved.Sources[0].Snapshot, QStringLiteral("base.zmx"));
        QCOMPARE(saved.Sources[1].Snapshot, QStringLiteral("snaps/ref.zmx"));

        // A second, fresh window, so whatever it shows after opening can only have come from the
        // file.
        Window b;
        QVERIFY(b.project().openProject(file));
        // Opening a complete project must go through without a question, message or error.
        QCOMPARE(b.log.all(), QStringList());
        QCOMPARE(b.w->databaseCount(), 2);
        QCOMPARE(b.w->database(0)->SnapShotName(), base);
        QCOMPARE(b.w->database(1)->SnapShotName(), ref);
        // Compared by text, so a failure names the first line that differs: a row with its marks,
        // a filter, the sort or the switch.
        QCOMPARE(gridState(b), gridState(a));
        QCOMPARE(b.w->pinnedDatabaseIndex(), 0);
        QVERIFY(!b.w->comparePanel()->isCondensed());
        // Opening sets marks, filter, sort and pin through the window, and none of that may count
        // as a change by the user.
        QVERIFY(!b.project().isModified());
        // Qt keeps "[*]" in the title as the place of the modified mark and replaces it only when
        // drawing, so it is still there in the text.
        QVERIFY(b.w->windowTitle().startsWith(QStringLiteral("shop[*] - ")));
        QCOMPARE(b.project().recentProjects().value(0), file);
    }

    void missingSnapshotAndObject()
    {
        const QString file = tmp.filePath(QStringLiteral("missing/p.zmxproj"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        project::ComparisonProject p;
        project::ProjectSource s;
        s.Snapshot = example("shop-base.zmx");
        p.Sources << s;
        s.Snapshot = QStringLiteral("gone.zmx");
        p.Sources << s;
        s.Snapshot = example("shop-reference.zmx");
        p.Sources << s;
        // The mark of the reference (third source, second database) follows it.
        p.Marks << project::ProjectMark{2, QStringLiteral("Selected"), {QStringLiteral("Table dbo.Supplier")}, false}
                << project::ProjectMark{0, QStringLiteral("Selected"), {QStringLiteral("Table dbo.Dropped")}, false}
                << project::ProjectMark{2, QStringLiteral("Selected"), {QStringLiteral("Table dbo.Dropped")}, true};
        QString error;
        QVERIFY(project::WriteProject(file, p, error));

        Window win;
        QVERIFY(win.project().openProject(file));
        // Three sources, the middle one missing, leave two databases: source 0 becomes database 0
        // and source 2 becomes database 1. Marks are stored by source index and have to be moved
        // along.
        QCOMPARE(win.w->databaseCount(), 2);
        QCOMPARE(win.log.errors, QStringList());
        // The missing file and the missing objects share one report instead of a message each.
        QCOMPARE(win.log.messages.size(), 1);
        const QString report = win.log.messages.first();
        QVERIFY2(report.contains(QStringLiteral("gone.zmx\" is missing")), qPrintable(report));
        // Two marks, on sources 0 and 2, name this dropped table, yet the report lists it once.
        QCOMPARE(report.count(QStringLiteral("Table dbo.Dropped")), 1);
        const int supplier = win.top(QStringLiteral("Supplier"));
        // The mark was written for source 2 and is looked up at database 1. Had the index not been
        // adjusted, the cell would not show the stored False.
        QCOMPARE(win.model().cellText(supplier, win.model().columnOf(1, iiSelected)), QStringLiteral("False"));
    }

    // A server that is not remembered opens the connection dialog; turned
    // down, the database is reported and the snapshots load.
    void databaseNotRemembered()
    {
        const QString file = tmp.filePath(QStringLiteral("server.zmxproj"));
        project::ComparisonProject p;
        project::ProjectSource s;
        s.Snapshot = example("shop-base.zmx");
        p.Sources << s
                  << project::SourceOfConnection(
                         QStringLiteral("Provider=SQLOLEDB.1;Data Source=NOSUCHSRV;Initial Catalog=Shop;User ID=app"));
        s.Snapshot = example("shop-reference.zmx");
        p.Sources << s;
        QString error;
        QVERIFY(project::WriteProject(file, p, error));
        Window win;
        QVERIFY(win.project().openProject(file));
        // The refused connection must not leave the opening unfinished.
        QVERIFY(!win.project().isOpening());
        // The recording prompter logs the connection dialog, so the test runs on without a user.
        QCOMPARE(win.log.modals.size(), 1);
        // Server and user from the project are already filled in for the dialog.
        QCOMPARE(win.w->ConnectionParam.ServerName, QStringLiteral("NOSUCHSRV"));
        QCOMPARE(win.w->ConnectionParam.UserName, QStringLiteral("app"));
        QCOMPARE(win.w->databaseCount(), 2);
        QCOMPARE(win.log.messages.size(), 1);
        QVERIFY2(win.log.messages.first().contains(QStringLiteral("NOSUCHSRV/Shop was not loaded")),
                 qPrintable(win.log.messages.first()));
    }

    void noPasswordInTheSavedFile()
    {
        Window win;
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        auto server = model::TZemra_SQLServer::CreateFromConnectionString(QStringLiteral(
            "Provider=SQLOLEDB.1;Data Source=SRV;Initial Catalog=Shop;User ID=sa;Password=Tr0ub4dor&3"));
        // The window takes over the server object and returns its index, negative when it was not
        // added.
        QVERIFY(win.w->addDatabase(std::move(server)) >= 0);
        const QString file = tmp.filePath(QStringLiteral("nopw.zmxproj"));
        QVERIFY(win.project().saveProject(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Shows that the connection really was written; without this, the checks for a missing
        // password would pass on a file that left the server out.
        QVERIFY(text.contains("\"server\": \"SRV\""));
        QVERIFY(text.contains("\"user\": \"sa\""));
        // Searches for the password in plain form, as base64 and as hex, and for the usual key
        // names. The plain form stops before the ampersand, so it is also found if the writer
        // escapes that character.
        for (const QByteArray &form : {QByteArray("Tr0ub4dor"), QByteArray("Tr0ub4dor&3").toBase64(),
                                       QByteArray("Tr0ub4dor&3").toHex(), QByteArray("Password"), QByteArray("PWD")})
            QVERIFY2(!text.contains(form), text.constData());
    }

    void differencesOnlyAndCounts()
    {
        Window win;
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        // A base alone has nothing to hide and nothing to count.
        QCOMPARE(win.model().hiddenEqualCount(), 0);
        QCOMPARE(win.project().stateCountsLabel()->text(), QString());
        QVERIFY(win.w->loadSnapshotFile(example("shop-reference.zmx")));
        QVERIFY(win.project().DifferencesOnly_A->isChecked());
        // The examples have 24 top-level objects: 6 changed, 3 only in the base and 5 new make the
        // 14 shown, and the 10 equal ones are hidden.
        QCOMPARE(win.model().hiddenEqualCount(), 10);
        QCOMPARE(win.model().shownTopCount(), 14);
        QCOMPARE(win.top(QStringLiteral("Customer")) >= 0, true);
        // Hidden means that the position still exists in the data but has no index in the model.
        QVERIFY(!win.model().indexOfPosition(win.top(QStringLiteral("Customer"))).isValid());
        QCOMPARE(win.project().stateCountsLabel()->text(),
                 QStringLiteral("DB 1: 6 changed, 3 only in base, 5 new, 10 equal  \u2014  10 equal rows hidden"));
        // Triggering toggles the checked action, so this turns the switch off and the next trigger
        // turns it on again.
        win.project().DifferencesOnly_A->trigger();
        QCOMPARE(win.model().hiddenEqualCount(), 0);
        QCOMPARE(win.model().shownTopCount(), 24);
        QCOMPARE(win.project().stateCountsLabel()->text(), QStringLiteral("DB 1: 6 changed, 3 only in base, 5 new, 10 equal"));
        // With a filter on, the hidden count is of the rows the filter lets pass.
        win.project().DifferencesOnly_A->trigger();
        TZemra_ColumnFilter f;
        f.values = {QStringLiteral("Table")};
        win.model().setColumnFilter(win.model().columnOf(-1, iiType), f);
        // The rows left must meet both conditions at once: let through by the type filter and
        // differing somewhere.
        for (int pos : win.model().childPositions(-1)) {
            QCOMPARE(win.w->viewerInfo()->DataSets(0)->textValue(pos, iiType), QStringLiteral("Table"));
            QVERIFY(!win.model().isEqualEverywhere(pos));
        }
        QVERIFY(win.model().hiddenEqualCount() > 0);
        // Fewer than the 10 hidden without a filter, since equal objects of other types are held
        // back by the filter and not counted.
        QVERIFY(win.model().hiddenEqualCount() < 10);
    }

    // F7 and Shift+F7 move through differences of a current database: off
    // until one is loaded.
    void differenceMovesNeedACurrentDatabase()
    {
        Window win;
        // Reads both actions anew at each call, so the same check can follow every load.
        const auto moves = [&] {
            return QList<bool>{win.project().NextDifference_A->isEnabled(),
                               win.project().PreviousDifference_A->isEnabled()};
        };
        QCOMPARE(moves(), (QList<bool>{false, false}));
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        // A base alone has no second database to differ from, so the moves stay off.
        QCOMPARE(moves(), (QList<bool>{false, false}));
        QVERIFY(win.w->loadSnapshotFile(example("shop-reference.zmx")));
        QCOMPARE(moves(), (QList<bool>{true, true}));
    }

    void nextDifference_data()
    {
        QTest::addColumn<QString>("filterType");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("expected"); // empty: the focus stays
        // The first shown row is the first differing one: the next is inside it.
        QTest::newRow("from the first row") << QString() << "@first" << true << "rPhone";
        QTest::newRow("into a table's groups") << QString() << "Product" << true << "Columns[]";
        // The group row is followed by columns that are equal in both databases; the move has to
        // skip them and land on the first changed one.
        QTest::newRow("past equal detail rows") << QString() << "Columns[]" << true << "Title";
        // At either end the focus stays where it is; the move does not start over from the other
        // end.
        QTest::newRow("from the last difference") << QString() << "Before Create" << true << QString();
        QTest::newRow("backwards from the last") << QString() << "Before Create" << false << "TypeScripts[]";
        QTest::newRow("backwards from the first") << QString() << "Rules[]" << false << QString();
        // With the filter on, the move goes between shown procedures and does not enter objects
        // that the filter hides.
        QTest::newRow("with a filter") << "Procedure" << "spAddOrder" << true << "spCloseOrder";
        QTest::newRow("with a filter, backwards") << "Procedure" << "spCloseOrder" << false << "spAddOrder";
        QTest::newRow("with a filter, after the last") << "Procedure" << "spAux_DoNotUpdate_1" << true << QString();
    }
    void nextDifference()
    {
        QFETCH(QString, filterType);
        QFETCH(QString, start);
        QFETCH(bool, forward);
        QFETCH(QString, expected);
        Window win;
        // Keeps the window at its normal size instead of filling the screen of the test machine.
        win.w->setMaximizeOnFirstShow(false);
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        QVERIFY(win.w->loadSnapshotFile(example("shop-reference.zmx")));
        win.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        win.w->activateWindow();
        // Key shortcuts reach only the active window, so F7 sent any earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        TZemra_GridModel &m = win.model();
        if (!filterType.isEmpty()) {
            TZemra_ColumnFilter f;
            f.values = {filterType};
            m.setColumnFilter(m.columnOf(-1, iiType), f);
        }
        const int reference = m.columnOf(1, iiSelected);
        const int pos = start == QLatin1String("@first") ? m.childPositions(-1).front() : win.find(start);
        QVERIFY(pos >= 0);
        QVERIFY(win.w->grid()->focusPosition(pos, false));
        // The column decides which database's differences are followed; here it is the reference,
        // database 1.
        win.w->grid()->focusColumn(reference);
        // Read after the focus is set, so it is the true starting point for the cases that must
        // not move.
        const int before = win.w->grid()->focusedPosition();
        win.w->grid()->levelView()->setFocus();
        QTest::keyClick(win.w->grid()->levelView(), Qt::Key_F7, forward ? Qt::NoModifier : Qt::ShiftModifier);
        const int after = win.w->grid()->focusedPosition();
        if (expected.isEmpty()) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(win.name(after), expected);
        // The name alone could also match an equal row under another object, so the row's own
        // state for database 1 is checked as well.
        QVERIFY(TZemra_GridModel::isDifferenceState(
            int(win.w->viewerInfo()->DataSets(0)->intValue(after, win.w->viewerInfo()->RedirectField(1, iiEquality)))));
        // The move changes the row and must keep the column, or the next key press would follow
        // another database.
        QCOMPARE(win.w->grid()->focusedColumn(), reference);
    }

    // The panel's keys move through the changed lines and say which one.
    void panelChanges()
    {
        Window win;
        win.w->setMaximizeOnFirstShow(false);
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        QVERIFY(win.w->loadSnapshotFile(example("shop-reference.zmx")));
        win.w->show();
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        ComparePanel *panel = win.w->comparePanel();
        // The texts differ at rows 1 (b, x) and 4 (e, y), counted from 0, which makes two separate
        // changes.
        QVERIFY(panel->Compare({"a", "b", "c", "d", "e", "f"}, {"a", "x", "c", "d", "y", "f"}));
        QCOMPARE(panel->changeCount(), 2);
        panel->baseList()->setFocusedRow(0);
        // Row 0 lies in no change, so the label gives just the total.
        QCOMPARE(panel->changeLabel()->text(), QStringLiteral("2 changes"));
        panel->baseList()->setFocus();
        // From row 0 to the first change at row 1; the next press goes on to row 4, and Alt+Up
        // returns to row 1.
        QTest::keyClick(panel->baseList(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(panel->baseList()->focusedRow(), 1);
        QCOMPARE(panel->changeLabel()->text(), QStringLiteral("change 1 of 2"));
        QTest::keyClick(panel->baseList(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(panel->baseList()->focusedRow(), 4);
        QCOMPARE(panel->changeLabel()->text(), QStringLiteral("change 2 of 2"));
        QTest::keyClick(panel->baseList(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(panel->baseList()->focusedRow(), 1);
        // F7 inside the panel is the window's: the grid moves, the lists stay.
        const int gridBefore = win.w->grid()->focusedPosition();
        QTest::keyClick(panel->baseList(), Qt::Key_F7);
        QCOMPARE(panel->baseList()->focusedRow(), 1);
        QVERIFY(win.w->grid()->focusedPosition() != gridBefore);
    }

    void modifiedMarkAndClose()
    {
        Window win;
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        QVERIFY(win.w->loadSnapshotFile(example("shop-reference.zmx")));
        // Loaded snapshots that belong to no saved project already count as unsaved work.
        QVERIFY(win.w->isWindowModified());
        const QString file = tmp.filePath(QStringLiteral("title.zmxproj"));
        QVERIFY(win.project().saveProject(file));
        QVERIFY(!win.w->isWindowModified());
        QCOMPARE(win.w->windowTitle(), QStringLiteral("title[*] - ") + TZemra_Main::CaptionText());
        // Closing a saved project asks nothing.
        QVERIFY(win.project().maybeSave());
        QCOMPARE(win.log.questions, QStringList());
        win.w->SetCheckTo(win.top(QStringLiteral("Orders")), 0, iiSelected, false);
        QVERIFY(win.w->isWindowModified());
        // Cancel: the window stays open, nothing saved.
        win.w->show();
        win.log.cancel = true;
        // QWidget::close returns false when the close event was ignored, which is how Cancel shows
        // here.
        QVERIFY(!win.w->close());
        QVERIFY(win.w->isVisible());
        QVERIFY(win.w->isWindowModified());
        QCOMPARE(win.log.questions.size(), 1);
        win.log.cancel = false;
        // No: the window closes without saving.
        win.log.answer = false;
        QVERIFY(win.w->close());
        // One question for each attempt to close: the cancelled one and this one.
        QCOMPARE(win.log.questions.size(), 2);
        QVERIFY(win.log.questions.first().contains(QStringLiteral("title.zmxproj")));
        project::ComparisonProject p;
        QString error;
        QVERIFY(project::ReadProject(file, p, error));
        // Read from disk: the answer No must leave the file as first saved, before the mark on
        // Orders was changed.
        QCOMPARE(p.Marks, QList<project::ProjectMark>());
        // Yes: saved, then closed.
        win.w->show();
        // The window object outlives its closing and still holds the unsaved mark, so it can be
        // shown again and asked a third time.
        win.log.answer = true;
        QVERIFY(win.w->close());
        QVERIFY(project::ReadProject(file, p, error));
        QCOMPARE(p.Marks.size(), 1);
        QCOMPARE(p.Marks.first().Object, QStringList{QStringLiteral("Table dbo.Orders")});
    }

    // The close question's own box: Escape keeps the window, as Cancel does.
    void closeQuestionEscapeStays()
    {
        Window win;
        QVERIFY(win.w->loadSnapshotFile(example("shop-base.zmx")));
        QVERIFY(win.w->isWindowModified());
        // Replaces the recording prompter with the program's own, so that a real message box
        // opens.
        win.w->setPrompter(std::make_unique<TZemra_Prompter>());
        win.w->setMaximizeOnFirstShow(false);
        win.w->show();
        QString asked;
        QTimer escape;
        // The close call below does not return while the box is open, so the key has to come from
        // a timer running inside the box's event loop.
        connect(&escape, &QTimer::timeout, [&] {
            // No box is up at the first ticks, perhaps; the timer then simply tries again 10 ms
            // later.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Stopped first, so that no later tick sends a second Escape.
                escape.stop();
                asked = box->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        escape.start(10);
        QVERIFY(!win.w->close());
        // Compared after the close, outside the timer; an empty text would mean that no box
        // appeared. The wording is the one for a comparison without a project file.
        QCOMPARE(asked, QStringLiteral("Save this comparison as a project before closing?"));
        QVERIFY(win.w->isVisible());
        QVERIFY(win.w->isWindowModified());
    }
};

QTEST_MAIN(TestProjectWindow)
#include "tst_project.moc"
