// The main window's state kept between runs: size and place, splitters,
// grid column widths and sort, the compare panel's modes; a settings file
// that is missing values or holds values that do not read gives defaults.
#include "support/recordingprompter.h"
#include "ui/compare/comparepanel.h"
#include "ui/project/projectcommands.h"
#include "ui/grid/objectgrid.h"
#include "ui/windowsettings.h"
#include "ui/zemra_main.h"

#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::ui;

namespace {

QString dataFile(const char *name) { return QStringLiteral(ZEMRA_TEST_DATA "/") + QLatin1String(name); }

// Puts a main window together with the log its prompter writes to. The log is declared first and
// so destroyed last, which keeps it alive as long as the window can still report to it.
struct Window
{
    test::TRecordingPrompter::Log log;
    TZemra_Main w;
    // A null pointer means a window without settings, which keeps nothing between runs. Otherwise
    // the window reads and writes the ini file at that path.
    explicit Window(const QString *ini)
    {
        w.setPrompter(std::make_unique<test::TRecordingPrompter>(log));
        if (ini)
            w.setWindowSettings(std::make_unique<TZemra_WindowSettings>(*ini));
    }
    QSplitter *gridSplit() const { return w.findChild<QSplitter *>(QStringLiteral("Info_S")); }
    QHeaderView *header() const { return w.grid()->levelView()->header(); }
    // The first column of a database's band with this caption; -1 if none.
    int column(int database, const QString &caption) const
    {
        // Looks up by database and caption, since a column's index changes with the number of
        // loaded databases. Columns shared by all bands have -1 as their database.
        const auto &cols = w.grid()->gridModel()->gridColumns();
        for (int c = 0; c < int(cols.size()); ++c)
            if (cols[size_t(c)].database == database && cols[size_t(c)].caption == caption)
                return c;
        return -1;
    }
    void showUp()
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Lets pending layout and state events run, so that sizes read afterwards are settled
        // ones.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestWindowState : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString ini;

private slots:
    // The file is named after the running test function, so one function's settings can't reach
    // another's.
    void init() { ini = dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())); }

    // Changes in one window come back in the next, also with another
    // number of loaded databases.
    void roundTrip()
    {
        QList<int> splitSizes;
        int bandWidth = 0, sharedWidth = 0;
        QString bandCaption;
        {
            // This window lives in an inner block and is gone before the second one opens, so the
            // two meet only through the ini file.
            Window a(&ini);
            a.showUp();
            QVERIFY(a.w.windowState() & Qt::WindowMaximized); // nothing saved yet
            // The window must leave the maximized state first, or the geometry set next would not
            // be its visible size.
            a.w.setWindowState(Qt::WindowNoState);
            a.w.setGeometry(40, 50, 900, 640);
            QCOMPARE(a.w.loadSnapshotFiles({dataFile("shop.zmx"), dataFile("shop_ref.zmx")}), 2);
            QCoreApplication::processEvents();
            a.gridSplit()->setSizes({200, 300});
            // The splitter fits the requested sizes to the room it has, so the sizes it really
            // took are read back and compared later, not 200 and 300.
            splitSizes = a.gridSplit()->sizes();
            a.w.comparePanel()->setCondensed(false);
            a.w.comparePanel()->setLineNumbersVisible(false);
            // A column of the reference's band that the base's band has too.
            const auto &cols = a.w.grid()->gridModel()->gridColumns();
            // Finds a caption that both bands have, because the second window first loads one
            // database and must find the width there under the same caption.
            for (const TZemra_GridColumn &c : cols)
                if (c.database == 1 && a.column(0, c.caption) >= 0) {
                    bandCaption = c.caption;
                    break;
                }
            QVERIFY(!bandCaption.isEmpty());
            const int band = a.column(1, bandCaption);
            // Adding 37 here and 23 below makes both widths differ from the current ones and from
            // a plain default, so a width that was not restored can't pass by chance.
            bandWidth = a.header()->sectionSize(band) + 37;
            a.header()->resizeSection(band, bandWidth);
            const int shared = a.column(-1, QStringLiteral("Name"));
            QVERIFY(shared >= 0);
            sharedWidth = a.header()->sectionSize(shared) + 23;
            a.header()->resizeSection(shared, sharedWidth);
            a.w.grid()->gridModel()->sort(shared, Qt::DescendingOrder);
            // Closing may ask whether to keep the loaded snapshots as a project. The No lets the
            // window close without writing one.
            a.log.answer = false; // not kept as a project
            QVERIFY(a.w.close());
        }
        Window b(&ini);
        b.showUp();
        QVERIFY(!(b.w.windowState() & Qt::WindowMaximized));
        QCOMPARE(b.w.size(), QSize(900, 640));
        QCOMPARE(b.gridSplit()->sizes(), splitSizes);
        QVERIFY(!b.w.comparePanel()->isCondensed());
        QVERIFY(!b.w.comparePanel()->lineNumbersVisible());
        // One database is loaded now where there were two, so the column indexes are looked up
        // again by caption.
        QVERIFY(b.w.loadSnapshotFile(dataFile("shop.zmx")));
        QCoreApplication::processEvents();
        // The width was set in band 1 and comes back in band 0: widths belong to the caption, not
        // to the database's position.
        QCOMPARE(b.header()->sectionSize(b.column(0, bandCaption)), bandWidth);
        const int shared = b.column(-1, QStringLiteral("Name"));
        QCOMPARE(b.header()->sectionSize(shared), sharedWidth);
        // The sort is restored by column as well, to wherever "Name" now stands.
        QCOMPARE(b.w.grid()->gridModel()->sortColumn(), shared);
        QCOMPARE(b.w.grid()->gridModel()->sortOrder(), Qt::DescendingOrder);
        // With two databases each band takes the width.
        QVERIFY(b.w.loadSnapshotFile(dataFile("shop_ref.zmx")));
        QCOMPARE(b.header()->sectionSize(b.column(1, bandCaption)), bandWidth);
        QCOMPARE(b.header()->sectionSize(b.column(0, bandCaption)), bandWidth);
    }

    // What an older or damaged file may hold: the window comes up as a
    // window without settings does.
    void unreadableValuesGiveDefaults_data()
    {
        QTest::addColumn<QStringList>("entries"); // key=value, written as strings
        QTest::newRow("empty file") << QStringList();
        QTest::newRow("other groups only") << QStringList{"ConnectionParam/LastIdx=3", "Window/Unknown=1"};
        // The values fail in different ways: text where a number or state belongs, a negative
        // width, a huge width, a sort column that doesn't exist and a word that is no truth value.
        // Each has to fall back without spoiling the others.
        QTest::newRow("garbage") << QStringList{"Window/Geometry=garbage",  "Window/GridSplit=xyz",
                                                "Window/LogSplit=1",        "Window/ComparePanel=junk",
                                                "Window/GridColumns/Shared.Name=abc",
                                                "Window/GridColumns/Row=-5",
                                                "Window/GridColumns/Band.Size=99999999",
                                                "Window/GridSortColumn=Band.NoSuchColumn",
                                                "Window/GridSortDescending=maybe"};
        QTest::newRow("empty values") << QStringList{"Window/Geometry=", "Window/GridSplit=", "Window/ComparePanel=",
                                                     "Window/GridColumns=", "Window/GridSortColumn="};
    }
    void unreadableValuesGiveDefaults()
    {
        QFETCH(QStringList, entries);
        {
            // Held in its own block because QSettings writes to disk at the latest when it is
            // destroyed, and the window below must find the entries in the file.
            QSettings raw(ini, QSettings::IniFormat);
            // Each entry is cut at its first "=": the part before it is the key, the rest the
            // value. "Window/Geometry=" therefore stores an empty string, which differs from a
            // missing key.
            for (const QString &e : entries)
                raw.setValue(e.section(u'=', 0, 0), e.section(u'=', 1));
        }
        // A window without settings gives the expected sizes. Measuring them on the same screen
        // and style avoids fixed numbers that would hold on one machine only.
        Window plain(nullptr);
        plain.showUp();
        QVERIFY(plain.w.loadSnapshotFile(dataFile("shop.zmx")));
        Window w(&ini);
        w.showUp();
        QVERIFY(w.w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.w.size(), plain.w.size());
        QCOMPARE(w.gridSplit()->sizes(), plain.gridSplit()->sizes());
        QVERIFY(w.w.comparePanel()->isCondensed());
        QCOMPARE(w.w.comparePanel()->lineNumbersVisible(), plain.w.comparePanel()->lineNumbersVisible());
        QVERIFY(w.w.loadSnapshotFile(dataFile("shop.zmx")));
        QCoreApplication::processEvents();
        // The column count is compared first, so that the loop below compares the same columns and
        // doesn't run past the end of either header.
        QCOMPARE(w.header()->count(), plain.header()->count());
        for (int c = 0; c < plain.header()->count(); ++c)
            QCOMPARE(w.header()->sectionSize(c), plain.header()->sectionSize(c));
        // -1 means no sorting at all, so an unknown or empty sort column doesn't turn into sorting
        // by some other column.
        QCOMPARE(w.w.grid()->gridModel()->sortColumn(), -1);
        // Nothing was reported or asked: values that can't be read are passed over silently.
        QCOMPARE(w.log.all(), QStringList());
    }

    // Recent projects are kept with the window's other settings; a window
    // without settings (screenshots, tests) keeps them to itself.
    void recentProjectsFollowTheSettings()
    {
        const QString project = dir.filePath(QStringLiteral("recent.zmxproj"));
        {
            Window a(&ini);
            QVERIFY(a.w.loadSnapshotFile(QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-base.zmx")));
            QVERIFY(a.w.projectCommands()->saveProject(project));
            QCOMPARE(a.w.projectCommands()->recentProjects(), QStringList{project});
        }
        Window b(&ini);
        QCOMPARE(b.w.projectCommands()->recentProjects(), QStringList{project});
        // The menu can be opened as soon as the list read from the file has an entry, before this
        // window has saved a project itself.
        QVERIFY(b.w.projectCommands()->recentMenu()->isEnabled());

        Window c(nullptr);
        // The ini file already holds a project at this point, yet a window without settings
        // doesn't see it.
        QCOMPARE(c.w.projectCommands()->recentProjects(), QStringList());
        QVERIFY(c.w.loadSnapshotFile(QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-base.zmx")));
        const QString other = dir.filePath(QStringLiteral("other.zmxproj"));
        QVERIFY(c.w.projectCommands()->saveProject(other));
        QCOMPARE(c.w.projectCommands()->recentProjects(), QStringList{other});
        // The file is read directly to show that the project saved by the third window went
        // nowhere but its own list.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("RecentProjects/Files")).toStringList(),
                 QStringList{project});
    }

    // The place where earlier versions kept the geometry still counts.
    void geometryUnderItsEarlierKey()
    {
        QByteArray geometry;
        {
            // This window has no settings, so it serves only to produce real geometry data and
            // leaves the ini file untouched.
            Window a(nullptr);
            a.showUp();
            a.w.setWindowState(Qt::WindowNoState);
            a.w.setGeometry(10, 20, 820, 600);
            QCoreApplication::processEvents();
            geometry = a.w.saveGeometry();
        }
        // The temporary object is destroyed at the end of this statement, which writes the old key
        // to disk before the next window reads it.
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("MainWindow/Geometry"), geometry);
        Window b(&ini);
        b.showUp();
        QCOMPARE(b.w.size(), QSize(820, 600));
        // Closing moves the value over: the checks below expect the earlier key to be gone and the
        // current one to hold this window's geometry. If the earlier key stayed, two values could
        // disagree on the next start.
        QVERIFY(b.w.close());
        QSettings raw(ini, QSettings::IniFormat);
        QVERIFY(!raw.contains(QStringLiteral("MainWindow/Geometry")));
        QCOMPARE(raw.value(QStringLiteral("Window/Geometry")).toByteArray(), b.w.saveGeometry());
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
