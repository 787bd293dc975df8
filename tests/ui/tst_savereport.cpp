// Save Report of the main window: enabled once a current database is
// loaded, in the grid's popup menu, and the file it writes.
#include "support/recordingprompter.h"
#include "ui/zemra_main.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

using namespace zemra::ui;

namespace {

// ZEMRA_TEST_DATA has to be a string literal, because it is joined with "/" at compile time.
QString dataFile(const char *name) { return QStringLiteral(ZEMRA_TEST_DATA "/") + QLatin1String(name); }

} // namespace

// Every test gets a new window whose prompter records into the shared log. Tests load snapshots,
// set log.saveAnswer, trigger the action and then read the log, so no real dialog opens.
class TestSaveReport : public QObject
{
    Q_OBJECT
    std::unique_ptr<TZemra_Main> w;
    test::TRecordingPrompter::Log log;
    QTemporaryDir tmp;

private slots:
    void init()
    {
        log = {};
        w = std::make_unique<TZemra_Main>();
        w->setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    }
    // Members are destroyed in reverse order, so log would go before w. Dropping the window here
    // ends its prompter while the log still exists.
    void cleanup() { w.reset(); }

    void enabledWithACurrentDatabase()
    {
        QVERIFY(w->popupMenu()->actions().contains(w->SaveReport_A));
        QVERIFY(!w->SaveReport_A->isEnabled());
        QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
        // The first snapshot becomes the base, which is not enough for a report. The second one is
        // the current database and enables the action.
        QVERIFY(!w->SaveReport_A->isEnabled());
        QVERIFY(w->loadSnapshotFile(dataFile("shop_ref.zmx")));
        QVERIFY(w->SaveReport_A->isEnabled());
    }

    void writesTheReport()
    {
        QCOMPARE(w->loadSnapshotFiles({dataFile("shop.zmx"), dataFile("shop_ref.zmx")}), 2);
        const QString file = tmp.filePath(QStringLiteral("report.html"));
        log.saveAnswer = file;
        w->SaveReport_A->trigger();
        // A successful save shows no box at all.
        QCOMPARE(log.all(), QStringList());
        QCOMPARE(log.saveDialogs.size(), 1);
        QVERIFY(log.saveDialogs[0].fileName.startsWith(QLatin1String("Report_")));
        pugi::xml_document doc;
        // Loading with an XML parser also proves that the HTML is well formed. parse_doctype keeps
        // the document type as a node in the tree.
        const pugi::xml_parse_result parsed =
            doc.load_file(file.toLocal8Bit().constData(), pugi::parse_default | pugi::parse_doctype);
        QVERIFY2(parsed, parsed.description());
        QVERIFY(doc.select_node("//table[@id='grid']/tbody/tr"));
        // The command is free again afterwards.
        QVERIFY(w->SaveReport_A->isEnabled());
    }

    void failureShown()
    {
        QCOMPARE(w->loadSnapshotFiles({dataFile("shop.zmx"), dataFile("shop_ref.zmx")}), 2);
        // tmp exists but the subfolder does not, so writing must fail. The error shown has to
        // begin with the chosen path.
        log.saveAnswer = tmp.filePath(QStringLiteral("no-such-folder/report.html"));
        w->SaveReport_A->trigger();
        QCOMPARE(log.errors.size(), 1);
        QVERIFY2(log.errors[0].startsWith(log.saveAnswer + QLatin1String(": ")), qPrintable(log.errors[0]));
    }
};

QTEST_MAIN(TestSaveReport)
#include "tst_savereport.moc"
