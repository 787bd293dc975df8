// Update DB-Base in the real window against the loopback TDS test server:
// the base "Shop" read from the server, the example reference snapshot
// pinned while the base band is focused. A committed update reads the base
// again; a failing statement lists its rows and changes nothing shown.
#include "support/recordingprompter.h"
#include "ui/commands/resultform.h"
#include "ui/zemra_main.h"

#include "model/database.h"
#include "tds/tdsfixture.h"

#include <QAction>
#include <QtTest>

using namespace zemra;
using namespace zemra::tds;
using namespace zemra::ui;

namespace {

const QString kPassword = QStringLiteral("MakuChay-3344");

} // namespace

class TestUpdateWindowTds : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;
    // The window's prompter writes here and takes its answers from here, so a test can set
    // log.answer before it triggers an action and read the questions afterwards.
    test::TRecordingPrompter::Log log;
    std::unique_ptr<TZemra_Main> w;
    QStringList results; // message, then the rows, of every result window

    // A function and not a constant, because the port is known only from the running server. The
    // same password is given to server.Start(), so the login matches.
    QString Base() const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=zemra;"
                              "Initial Catalog=Shop;Data Source=127.0.0.1,%2")
            .arg(kPassword)
            .arg(server->port());
    }
    // Counts the commit requests the server has received since its list was last cleared. init()
    // clears that list after loading, so the number belongs to the test's own update.
    int Commits() const
    {
        int n = 0;
        for (const Request &q : server->requests())
            n += q.kind == RequestKind::TmCommit ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The error text is passed along as the failure message, so a missing or unreadable rules
        // file can be told from a server that doesn't start.
        QVERIFY2(server.LoadRules(QStringLiteral(ZEMRA_SOURCE_DIR "/tests/cli/data/update_server_rules.json"), error),
                 qPrintable(error));
        QVERIFY2(server.Start(QStringLiteral("zemra"), kPassword, {QStringLiteral("Shop"), QStringLiteral("Master")}, error), qPrintable(error));
    }
    void cleanupTestCase() { server.Stop(); }

    void init()
    {
        // Server, log and results are reset before the new window is made, so that nothing a test
        // leaves behind counts in the next one.
        server.Clear();
        log = {};
        results.clear();
        w = std::make_unique<TZemra_Main>();
        w->setMaximizeOnFirstShow(false);
        // The prompter goes in before anything is loaded, so questions and errors raised while
        // loading end up in the log as well.
        w->setPrompter(std::make_unique<test::TRecordingPrompter>(log));
        // Collects what each result window shows: first its text, then one entry per row made of
        // columns 0 and 3, such as "User message|Shop is up to date.". Other dialogs are passed
        // over.
        log.modal = [this](QDialog &ADialog) {
            if (auto *f = qobject_cast<TResultForm *>(&ADialog)) {
                results << f->resultText();
                const TZemra_LogMessagesModel &m = f->messages();
                for (int r = 0; r < m.rowCount(); ++r)
                    results << m.index(r, 0).data().toString() + u'|' + m.index(r, 3).data().toString();
            }
        };
        // The base is loaded first and gets index 0, the reference snapshot index 1. The tests
        // below use these numbers directly.
        QVERIFY2(w->loadDatabaseFrom(Base()), qPrintable((log.errors + log.messages).join(u'\n')));
        QVERIFY(w->loadSnapshotFile(QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx")));
        QCOMPARE(w->databaseCount(), 2);
        // The reference is pinned by its load; the base band gets the focus.
        w->setFocusedDatabase(0);
        QCOMPARE(w->pinnedDatabaseIndex(), 1);
        QVERIFY(w->UpdateDatabase_A->isEnabled());
        // Loading may have asked, reported and sent things too. They are cleared here so that
        // counts such as questions.size() == 1 cover the update alone.
        log.questions.clear();
        log.messages.clear();
        server->clearRequests();
    }
    void cleanup() { w.reset(); }

    void committedUpdateReadsTheBaseAgain()
    {
        // Kept for its address only: after the update the base must be another object, as it is
        // read again into a new tree.
        model::TZemra_Database *before = w->database(0);
        w->UpdateDatabase_A->trigger();
        QCOMPARE(log.questions.size(), 1);
        QVERIFY2(log.questions[0].startsWith(QStringLiteral("Really should update \"127.0.0.1,%1.Shop\" database?")
                                                 .arg(server->port())),
                 qPrintable(log.questions[0]));
        QVERIFY(log.questions[0].contains(QLatin1String("Source: snapshot \"")));
        // value(0) gives an empty string when no result window came, so the comparison fails
        // cleanly and doesn't read past the list's end.
        QCOMPARE(results.value(0), QStringLiteral("Ok, Database updated successfully."));
        QVERIFY2(results.contains(QStringLiteral("User message|Shop is up to date.")), qPrintable(results.join(u'\n')));
        // Exactly one commit: the update's changes go through as one transaction, not statement by
        // statement.
        QCOMPARE(Commits(), 1);
        // The base was read again into a new tree; the pin stays on the reference.
        QCOMPARE(w->databaseCount(), 2);
        QVERIFY(w->database(0) != before);
        QCOMPARE(w->pinnedDatabaseIndex(), 1);
        QVERIFY(w->SaveProcessResult_A->isEnabled());
        QCOMPARE(log.errors, QStringList());
        // The window has to accept input again once the update is over. The failing case checks
        // the same.
        QVERIFY(w->isEnabled());
        w->resize(1200, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->grab().save(QDir::temp().filePath(QStringLiteral("zemra-main-after-update.png"))));
    }

    void failingStatementChangesNothingShown()
    {
        const QString message = QStringLiteral("There is already an object named 'Supplier' in the database.");
        // The pattern matches only a text that begins with creating this table, after optional
        // blanks. That statement is answered with the error, so the update breaks off part way.
        server.Clear({Rule::regex(QStringLiteral("^\\s*CREATE TABLE \\[dbo\\]\\.\\[Supplier\\]"), Reply().error(2714, message))});
        model::TZemra_Database *before = w->database(0);
        w->UpdateDatabase_A->trigger();
        QCOMPARE(results.value(0), QStringLiteral("Some Error Occurred."));
        QVERIFY2(results.contains(QStringLiteral("Occurred Error|") + message), qPrintable(results.join(u'\n')));
        QCOMPARE(Commits(), 0);
        // The same object as before: after a failure the base isn't read again, and what is shown
        // stays as it was.
        QCOMPARE(w->database(0), before);
        // The server's error follows the result window.
        QCOMPARE(log.errors, QStringList{message});
        QVERIFY(w->isEnabled());
        // The update can be started again after a failure, without loading anything anew.
        QVERIFY(w->UpdateDatabase_A->isEnabled());
    }

    void answeredNoSendsNothing()
    {
        log.answer = false;
        w->UpdateDatabase_A->trigger();
        QCOMPARE(log.questions.size(), 1);
        // The result window still opens after a No, and its text is the question itself.
        QCOMPARE(results.value(0), log.questions[0]);
        // Not even the start of a transaction may reach the server. The text of the request is
        // shown if one did.
        for (const Request &q : server->requests())
            QVERIFY2(q.kind != RequestKind::TmBegin, qPrintable(q.text));
    }
};

QTEST_MAIN(TestUpdateWindowTds)
#include "tst_updatewindow_tds.moc"
