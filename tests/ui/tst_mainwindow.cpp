// The main window: caption, action list, command panel, developer mode,
// the enabling rules and the command guard.
#include "support/recordingprompter.h"
#include "ui/actionguard.h"
#include "ui/snapshotoptions.h"
#include "ui/zemra_main.h"

#include "model/database.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace zemra::ui;

// Runs the main window through its public actions and its named child widgets. Nearly every case
// builds a TZemra_Main of its own, so no focus, pin or enabled state passes from one case to the
// next; the guard case needs just a bare QAction. The enabling rules are checked by loading
// made-up databases with loadDatabases, moving the focus and reading the enabled states as one
// string from ruleStates. Where a command could open a dialog, a recording prompter is set before
// the command is triggered, and its log shows what the command asked for.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void caption();
    void actions_data();
    void actions();
    void commandPanel_data();
    void commandPanel();
    void checkDependenciesFirst();
    void developerMode_data();
    void developerMode();
    void enablingRules_data();
    void enablingRules();
    void ruleWhileCommandRuns_data();
    void ruleWhileCommandRuns();
    void guard();
};

// Loaded databases as letters: S a snapshot, D a database read from a server.
static void loadDatabases(TZemra_Main &w, const QString &kinds)
{
    // Numbers the databases from 0 in load order, so "SD" gives Db0, the base, and Db1, the
    // current one. The number in the name is then also the index that setFocusedDatabase takes.
    int n = 0;
    for (QChar k : kinds) {
        auto db = std::make_unique<zemra::model::TZemra_SQLServer>();
        db->SetName(QStringLiteral("Db%1").arg(n++));
        // The snapshot name alone makes the difference between S and D; a letter other than S
        // counts as D. The path is just a text here, as this helper writes no file.
        if (k == 'S')
            db->SetSnapShotName(QStringLiteral("/tmp/%1.zmx").arg(db->Name()));
        // The window takes over the database and db is empty afterwards, so both names have to be
        // set before this call.
        w.addDatabase(std::move(db));
    }
}

// Enabled states in this order, 1 = enabled.
static const char *const kRuleTargets[] = {
    "SampleAuxObjects_A", "SaveSnapshot_A",    "CreateDatabase_A",  "BeforeTypeCreate_A",
    "AfterTypeCreate_A",  "UpdateDatabase_A",  "UpdateCollation_A", "SaveSnapshotOptions_Cb",
    "FixToCurrent_K",     "LoadSnapshot_A",    "LoadDatabase_A",    "BeforeLoadDatabase_A",
    "MarkSelectedAll_A",  "SaveProcessResult_A", "BeforeTypeDrop_A",  "SetAsSelected_A",
};

static QString ruleStates(const TZemra_Main &w)
{
    // Builds one character per entry of kRuleTargets, in that order, so the expected strings need
    // 16 characters too. A new target has to be added at the same place in every expected string.
    QString r;
    for (const char *name : kRuleTargets) {
        // The list mixes actions and plain widgets, which share no base class with isEnabled(), so
        // the name is tried as an action first and as a widget second. Each name must belong to a
        // child of the window.
        if (QAction *a = w.findChild<QAction *>(name))
            r += a->isEnabled() ? '1' : '0';
        else
            r += w.findChild<QWidget *>(name)->isEnabled() ? '1' : '0';
    }
    return r;
}

void TestMainWindow::enablingRules_data()
{
    QTest::addColumn<bool>("developer");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("states");

    // The first nine targets follow the focus; then four that are always
    // enabled and three that stay disabled. Each load pins its database, and
    // the update commands and the sample procedures follow a pinned current
    // database wherever the focus is.
    const QString fixed = "1111" "000";
    // With nothing loaded, the nine focus targets are off: "000000000" + "1111" + "000" makes the
    // 16 characters that ruleStates returns.
    QTest::newRow("start") << false << "" << -1 << "000000000" + fixed;
    QTest::newRow("base snapshot focused") << false << "S" << 0 << "011110011" + fixed;
    // Differs from the snapshot base in the first character alone: the sample procedures need a
    // database read from a server. Characters six and seven, the two update commands, stay 0
    // because the pinned database is the base itself.
    QTest::newRow("base from server focused") << false << "D" << 0 << "111110011" + fixed;
    // No database has the focus, yet the two update commands are on, since the second load pinned
    // database 1.
    QTest::newRow("shared band") << false << "SS" << -1 << "000001100" + fixed;
    QTest::newRow("current snapshot focused") << false << "SS" << 1 << "011111111" + fixed;
    QTest::newRow("current from server focused") << false << "SD" << 1 << "111111111" + fixed;
    // The focused base is a snapshot, but the first character is 1 because the pinned database 1
    // came from a server.
    QTest::newRow("back on the base") << false << "SD" << 0 << "111111111" + fixed;
    // Index 2 is one past the two loaded databases and must act like the shared band, hence the
    // same string as in that row.
    QTest::newRow("index past the list") << false << "SS" << 2 << "000001100" + fixed;
    QTest::newRow("developer, current") << true << "DS" << 1 << "011111111" + fixed;
    QTest::newRow("developer, shared band") << true << "DS" << -1 << "000001100" + fixed;
    // The dash asks for the pin to be released. The rules then follow the focused snapshot base,
    // so the sample procedures and both updates go off compared with "back on the base".
    QTest::newRow("pin released, base focused") << false << "SD-" << 0 << "011110011" + fixed;
}

void TestMainWindow::enablingRules()
{
    QFETCH(bool, developer);
    QFETCH(QString, loaded);
    QFETCH(int, focus);
    QFETCH(QString, states);
    TZemra_Main w(developer);
    // The dash is no database letter and has to be cut off before loading; "SD-" becomes "SD",
    // whose size is also used below as the number of databases.
    const bool release = loaded.endsWith(u'-');
    if (release)
        loaded.chop(1);
    loadDatabases(w, loaded);
    // Must come after the loads, as each load pins its database again.
    if (release)
        w.releasePin();
    // Each load focuses its own band; the row's focus comes last.
    w.setFocusedDatabase(focus);
    QCOMPARE(ruleStates(w), states);
    // An index past the list is stored as -1: with "SS" and focus 2, 2 < 2 is false and -1 is
    // expected. A focus of -1 passes through unchanged.
    QCOMPARE(w.focusedDatabase(), focus < loaded.size() ? focus : -1);
}

// A rule applied while a command's handler runs leaves its action disabled
// and decides the state the handler leaves behind.
void TestMainWindow::ruleWhileCommandRuns_data()
{
    QTest::addColumn<int>("focusDuringDialog");
    QTest::addColumn<bool>("enabledAfter");
    QTest::newRow("focus stays") << 0 << true;
    QTest::newRow("focus moves to the shared band") << -1 << false;
}

void TestMainWindow::ruleWhileCommandRuns()
{
    QFETCH(int, focusDuringDialog);
    QFETCH(bool, enabledAfter);
    TZemra_Main w;
    test::TRecordingPrompter::Log log;
    // Starts as true so that the case fails if the dialog hook never runs.
    bool enabledInDialog = true;
    // Called while the command's handler waits in the dialog. Setting the focus applies the
    // enabling rules in the middle of the command, and the state is read at once, before the
    // handler can return.
    log.during = [&] {
        w.setFocusedDatabase(focusDuringDialog);
        enabledInDialog = w.SaveSnapshot_A->isEnabled();
    };
    w.setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    loadDatabases(w, "S");
    QVERIFY(w.SaveSnapshot_A->isEnabled());
    // trigger() returns after the handler has finished, so the checks below see the state left
    // behind and not the one during the command.
    w.SaveSnapshot_A->trigger(); // the dialog is cancelled
    // One recorded save dialog proves that the handler really got as far as the prompter.
    QCOMPARE(log.saveDialogs.size(), 1);
    QVERIFY(!enabledInDialog);
    QCOMPARE(w.SaveSnapshot_A->isEnabled(), enabledAfter);
}

void TestMainWindow::caption()
{
    TZemra_Main w;
    // The version is written out in the expected title, while GetAppVersion is compared with the
    // build's macro. A new version number therefore needs a change here as well.
    QCOMPARE(w.windowTitle(), QString("Pelorin database updater [2.1.0.0]"));
    QCOMPARE(TZemra_Main::GetAppVersion(), QString(ZEMRA_VERSION_TEXT));
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    // The last field is the state in a new window with nothing loaded. On from the start are the
    // three Mark commands, the two load commands and Before Load Database; the others wait for a
    // database or stay off.
    const struct { const char *name, *category, *caption; bool enabled; } rows[] = {
        {"MarkSelectedAll_A", "Selection", "Mark Selected All", true},
        {"MarkInvertedSelection_A", "Selection", "Mark Inverted Selection", true},
        {"MarkUnselectedAll_A", "Selection", "Mark Unselected All", true},
        {"SetAsSelected_A", "Selection", "Set As Selected", false},
        {"SetAsUnselected_A", "Selection", "Set As Unselected", false},
        {"LoadDatabase_A", "Database", "Load Database", true},
        {"CreateDatabase_A", "Database", "Create Database", false},
        {"UpdateDatabase_A", "Database", "Update DB-Base", false},
        {"UpdateCollation_A", "Database", "Update Collation", false},
        {"BeforeLoadDatabase_A", "Database", "Before Load Database", true},
        {"SaveProcessResult_A", "Database", "Save Process Result", false},
        {"SampleAuxObjects_A", "Database", "Sample Aux Objects", false},
        {"CheckDependenciesFirst_A", "Database", "Check Dependencies First", false},
        {"LoadSnapshot_A", "Snapshot", "Load Snapshot", true},
        {"SaveSnapshot_A", "Snapshot", "Save Snapshot", false},
        {"BeforeTypeCreate_A", "TypeScripts", "Before Type Create", false},
        {"AfterTypeCreate_A", "TypeScripts", "After Type Create", false},
        {"BeforeTypeDrop_A", "TypeScripts", "Before Type Drop", false},
        {"AfterTypeDrop_A", "TypeScripts", "After Type Drop", false},
        {"BeforeTypeChange_A", "TypeScripts", "Before Type Change", false},
        {"AfterTypeChange_A", "TypeScripts", "After Type Change", false},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString(r.name) << QString(r.category) << QString(r.caption)
                              << r.enabled;
}

void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    TZemra_Main w;
    QAction *a = w.findChild<QAction *>(name);
    QVERIFY(a);
    // Being a child of the window is not enough: the action has to be in the list that
    // ActionList() hands out as well.
    QVERIFY(w.ActionList().contains(a));
    QCOMPARE(a->property("category").toString(), category);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->isEnabled(), enabled);
}

// Button, its row on the command panel, its action and the text it shows.
void TestMainWindow::commandPanel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");

    QTest::newRow("LoadDatabase_K") << "LoadDatabase_K" << 1 << "LoadDatabase_A" << "Load Database";
    QTest::newRow("LoadSnapshot_K") << "LoadSnapshot_K" << 1 << "LoadSnapshot_A" << "Load Snapshot";
    QTest::newRow("SampleAuxObjects_K")
        << "SampleAuxObjects_K" << 1 << "SampleAuxObjects_A" << "Sample Aux Objects";
    QTest::newRow("cxButton1") << "cxButton1" << 2 << "UpdateDatabase_A" << "Update DB-Base";
    QTest::newRow("SaveSnapshot_K") << "SaveSnapshot_K" << 2 << "SaveSnapshot_A" << "Save Snapshot";
    QTest::newRow("UpdateCollation")
        << "UpdateCollation" << 3 << "UpdateCollation_A" << "Update Collation";
    QTest::newRow("cxButton5") << "cxButton5" << 3 << "BeforeLoadDatabase_A"
                               << "Before Load Database";
    // The button's text is shorter than its action's caption "Before Type Create", so the button
    // must keep a text of its own beside its default action. After Create does the same.
    QTest::newRow("cxButton4") << "cxButton4" << 3 << "BeforeTypeCreate_A" << "Before Create";
    QTest::newRow("AfterTypeCreate_K")
        << "AfterTypeCreate_K" << 3 << "AfterTypeCreate_A" << "After Create";
    QTest::newRow("cxButton3") << "cxButton3" << 3 << "SaveProcessResult_A"
                               << "Save Process Result";
}

void TestMainWindow::commandPanel()
{
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QString, text);
    TZemra_Main w;
    // The buttons get their final positions when the window is laid out and shown, and both the
    // row check and the click depend on them.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *b = w.findChild<QToolButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->defaultAction(), w.findChild<QAction *>(action));
    QCOMPARE(b->text(), text);

    // Rows by the vertical position of reference buttons of each row.
    const int rowTop[] = {0, w.findChild<QWidget *>("LoadDatabase_K")->y(),
                          w.findChild<QWidget *>("cxButton1")->y(),
                          w.findChild<QWidget *>("UpdateCollation")->y()};
    // Entry 0 is a filler so that rows 1 to 3 index the array directly. y() counts from the parent
    // widget, so the comparison holds as long as the buttons share one parent.
    QVERIFY(rowTop[1] < rowTop[2] && rowTop[2] < rowTop[3]);
    QCOMPARE(b->y(), rowTop[row]);

    // A click on an enabled button runs its action.
    QAction *a = b->defaultAction();
    // Many of these actions are off without a database and a click on a disabled button triggers
    // nothing, so the rules are overridden here.
    a->setEnabled(true);
    QSignalSpy triggered(a, &QAction::triggered);
    // Keep the handlers' dialogs from opening.
    test::TRecordingPrompter::Log log;
    w.setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
}

void TestMainWindow::checkDependenciesFirst()
{
    TZemra_Main w;
    // The name ends in a small k, and findChild compares names with letter case.
    auto *box = w.findChild<QCheckBox *>("CheckDependenciesFirst_k");
    QVERIFY(box);
    QCOMPARE(box->text(), QString("Check Dependencies First"));
    // Checked but disabled: the option is on and the user can't turn it off.
    QVERIFY(box->isChecked());
    QVERIFY(!box->isEnabled());
}

void TestMainWindow::developerMode_data()
{
    QTest::addColumn<bool>("developer");
    QTest::newRow("normal") << false;
    QTest::newRow("developer") << true;
}

void TestMainWindow::developerMode()
{
    QFETCH(bool, developer);
    TZemra_Main w(developer);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.isDeveloperMode(), developer);
    for (const char *name : {"Debuger_P", "Debug_P", "Debug_Splitter"}) {
        QWidget *p = w.findChild<QWidget *>(name);
        QVERIFY2(p, name);
        // The panels must exist in both modes and be hidden in the normal one. isVisibleTo asks
        // about the panel relative to the window.
        QVERIFY2(p->isVisibleTo(&w) == developer, name);
    }
    // A hidden panel takes no part in the layout, so its height is checked in developer mode
    // alone.
    if (developer)
        QCOMPARE(w.findChild<QWidget *>("Debug_P")->height(), 6);
    // The frames that later parts fill exist in both modes.
    for (const char *name : {"Key_P", "Info_P", "Grid_P", "Grid", "Splitter1", "SQL_P",
                             "Compare_P", "Compare_S", "Change_P", "FixToCurrent_K"})
        QVERIFY2(w.findChild<QWidget *>(name) && w.findChild<QWidget *>(name)->isVisibleTo(&w),
                 name);
}

// The guard disables its action while it lives, keeps it disabled against
// rules applied meanwhile and enables it on every way out.
void TestMainWindow::guard()
{
    QAction a(nullptr);
    {
        TZemra_ActionGuard g(&a);
        QVERIFY(!a.isEnabled());
        QVERIFY(TZemra_ActionGuard::isRunning(&a));
    }
    QVERIFY(a.isEnabled());
    QVERIFY(!TZemra_ActionGuard::isRunning(&a));

    try {
        TZemra_ActionGuard g(&a);
        // Leaves the scope by an exception; unwinding destroys the guard, which has to enable the
        // action just as a normal exit does.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(a.isEnabled());

    // The guard asks this function when it ends. The action was enabled before, so finding it
    // disabled afterwards shows that the answer false was respected.
    bool allowed = false;
    { TZemra_ActionGuard g(&a, [&] { return allowed; }); }
    QVERIFY(!a.isEnabled());
}

// Supplies main() with a QApplication. The moc file has to be included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
