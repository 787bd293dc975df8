// The logged statement runner and the script walk, against the fake server.
#include "db/dberror.h"
#include "db/fakeconnection.h"
#include "db/script.h"
#include "db/sqlrunner.h"

#include <QtTest>

using namespace zemra::db;

// The environment of the log is shared by the process. Each test works with a fixed clock and time
// text, and cleanup puts the real ones back.
class TestRunner : public QObject
{
    Q_OBJECT
    TSQLSaverEnvironment saved;

private slots:
    void init()
    {
        saved = SQLSaverEnvironment();
        // With a clock that stands still all durations are 0, and the log texts do not depend on
        // the speed of the machine.
        SQLSaverEnvironment().TickCount = [] { return qint64(0); };
        SQLSaverEnvironment().TimeText = [] { return QStringLiteral("t"); };
    }
    // Runs after a failed test too, so the fixed clock cannot leak into the next one.
    void cleanup() { SQLSaverEnvironment() = saved; }

    void loggedStatements()
    {
        FakeServer server;
        server.OnContains("Select Res = @Ver").Returns("Res", {{"15"}});
        // The pattern is in lower case and the statement begins with "Exec", so the match ignores
        // case. One comma-separated string names both columns.
        server.OnMatch("^exec sp_MShelptype").Returns("rulename, nullable", {{"r1", 1}});
        server.On("DROP TABLE T").Fails("Cannot drop the table 'T'.");
        // The connection comes from the general factory and is not handed the server; the fake one
        // has to exist before this call.
        auto c = CreateConnection();
        TSQLSaver log;
        SqlRunner run(*c, log);

        const QString batch = " Declare @Ver nvarchar(4000)\r\n Select Res = @Ver\r\n";
        QCOMPARE(run.Query({batch, {}})->AsString("Res"), QStringLiteral("15"));
        // Values come back in the order asked for, not in that of the columns: nullable is 1, the
        // unknown name gives a null, and rulename is "r1".
        QCOMPARE(run.FirstRow({"nullable", "missing", "rulename"}, {"Exec sp_MShelptype :TypeName, 'uddt'", {"money2"}}),
                 QVariantList({qlonglong(1), QVariant(), "r1"}));
        // Without a row the list is empty, which a caller can tell from a row whose values are all
        // null.
        QCOMPARE(run.FirstRow({"x"}, {"select nothing", {}}), QVariantList{});
        run.Execute({"UPDATE t SET a = :A, b = :B, c = :C", {1, "x", QVariant()}});
        try {
            run.Execute({"DROP TABLE T", {}});
            QFAIL("no error");
        } catch (const EDbError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot drop the table 'T'."));
        }
        QStringList records;
        for (int i = 0; i < log.Count(); ++i)
            records << log.Items(i)->CommandText() + "|" + log.Items(i)->StateText();
        // Five calls leave six records, because Execute logs its parameters as a comment ahead of
        // the statement. A null shows as [], just like an empty text. The FirstRow call also had a
        // value but has no such line. The batch already ended in a line break and gets no second
        // one.
        QCOMPARE(records, QStringList({batch + "|Executed",
                                       "Exec sp_MShelptype :TypeName, 'uddt'\r\n|Executed",
                                       "select nothing\r\n|Executed",
                                       "-- Parameters:  :A=[1], :B=[x], :C=[]\r\n|",
                                       "UPDATE t SET a = :A, b = :B, c = :C\r\n|Executed",
                                       "DROP TABLE T\r\n|Error(Cannot drop the table 'T'.)"}));
        // The log does not show this value, so it is checked at the server. The events hold more
        // than statements: the second statement stands at index 2.
        QCOMPARE(server.Events()[2].Parameters, QVariantList{"money2"});
    }

    void scriptWalk_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("last batch without Go") << "A\r\nGo\r\nB\r\nC" << QStringList{"A", "B\r\nC"};
        // A separator is a line that reads Go in any case once blanks around it are removed.
        // Batches with nothing in them are not sent.
        QTest::newRow("only Go lines") << "Go\r\n  GO  \r\ngo" << QStringList{};
        QTest::newRow("empty script") << "" << QStringList{};
        // The line between the separators holds a blank and a tab, which is not enough to make a
        // batch.
        QTest::newRow("blank line between Go lines") << "A\r\nGo\r\n \t \r\nGo\r\nB" << QStringList{"A", "B"};
        // A bare LF ends a line as well, and the line break at the end of the script is not part
        // of the last batch.
        QTest::newRow("lower-case go ends a batch") << "A\ngo\nB\n" << QStringList{"A", "B"};
        // The whole line has to be Go; with a comment behind it the line is ordinary text, and A
        // and B stay together.
        QTest::newRow("Go with a comment is sent") << "A\r\nGo -- end\r\nB" << QStringList{"A\r\nGo -- end\r\nB"};
        QTest::newRow("Go inside a word is not a separator") << "A\r\nGoTo x\r\nGo" << QStringList{"A\r\nGoTo x"};
        // Text inside a bracketed name, a literal or a comment never ends a batch.
        QTest::newRow("Go inside a bracketed name")
            << "CREATE TABLE [T] ([Name\r\nGo\r\nX] int)\r\nGo\r\nB"
            << QStringList{"CREATE TABLE [T] ([Name\r\nGo\r\nX] int)", "B"};
        // A doubled ]] stands for one bracket within the name, so the name runs on over the Go
        // line and closes at the single ] on the third line.
        QTest::newRow("Go after a doubled bracket in a name")
            << "SELECT [a]]\r\nGo\r\n]\r\nGo" << QStringList{"SELECT [a]]\r\nGo\r\n]"};
        // The doubled quote in it''s does not end the literal; the one after x does, and the next
        // Go separates again.
        QTest::newRow("Go inside a string literal")
            << "SELECT N'it''s\r\nGo\r\nx'\r\nGo\r\nB" << QStringList{"SELECT N'it''s\r\nGo\r\nx'", "B"};
        QTest::newRow("Go inside a double-quoted name")
            << "SELECT \"a\r\nGo\r\nb\"\r\ngo" << QStringList{"SELECT \"a\r\nGo\r\nb\""};
        QTest::newRow("Go inside nested block comments")
            << "/* a /* b */\r\nGo\r\n*/ A\r\nGo\r\nB" << QStringList{"/* a /* b */\r\nGo\r\n*/ A", "B"};
        QTest::newRow("quote and bracket in a line comment")
            << "A -- it's [x /*\r\nGo\r\nB" << QStringList{"A -- it's [x /*", "B"};
        QTest::newRow("comment opener inside a literal")
            << "SELECT '/*'\r\nGo\r\nB" << QStringList{"SELECT '/*'", "B"};
        QTest::newRow("command line without a processor is text")
            << "A\r\n--<Command> Include x.sql\r\nB" << QStringList{"A\r\n--<Command> Include x.sql\r\nB"};
    }
    void scriptWalk()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, batches);
        QStringList sent;
        // The callback returns true to go on. The empty last argument means that there is no
        // processor for command lines.
        QVERIFY(RunScript(script, [&](const QString &b) { sent << b; return true; }, {}));
        QCOMPARE(sent, batches);
    }

    void scriptStops()
    {
        QStringList sent;
        const auto run = [&](const QString &b) {
            sent << b;
            return b != "B";
        };
        // The refusal of B makes the whole walk return false, and C is never sent. B itself is in
        // the list because the callback notes it before answering.
        QVERIFY(!RunScript("A\r\nGo\r\nB\r\nGo\r\nC", run, {}));
        QCOMPARE(sent, QStringList({"A", "B"}));
    }

    void commandLinesInsertLines()
    {
        QStringList sent, seen;
        // The processor gets the command lines, the batch collected so far, the index of the next
        // line to read and all lines. It may insert lines at that index, and false stops the
        // script.
        const auto processor = [&](QString &commands, QString &batch, int &index, QStringList &lines) {
            seen << commands + "|" + batch;
            const bool include = commands.contains("Include", Qt::CaseInsensitive);
            commands.clear();
            if (include)
                lines = lines.mid(0, index) + QStringList{"X", "Go"} + lines.mid(index);
            return include;
        };
        QVERIFY(RunScript("A\r\n  --<command> Include MySql.Sql\r\nB\r\nGo\r\n--<Command> Include Last.sql",
                          [&](const QString &b) { sent << b; return true; }, processor));
        // Commands arrive as written, with their leading blanks and their case. The second one
        // directly follows a Go, so its batch is empty.
        QCOMPARE(seen, QStringList({"  --<command> Include MySql.Sql|A", "--<Command> Include Last.sql|"}));
        // The inserted X joins the open batch and the inserted Go ends it, giving A with X. Then B
        // follows up to its own Go, and the last command yields X alone.
        QCOMPARE(sent, QStringList({"A\r\nX", "B", "X"}));
        // An unknown command stops the script.
        sent.clear();
        // A had been collected but not sent when the command came, so a refused command leaves the
        // server without any part of that batch.
        QVERIFY(!RunScript("A\r\n--<Command> Frobnicate\r\nGo", [&](const QString &b) { sent << b; return true; },
                           processor));
        QCOMPARE(sent, QStringList{});
    }

    // Command lines inside a comment (a commented help block), a literal or
    // a bracketed name are text: the processor never sees them and they
    // reach the server as part of their batch.
    void inertCommandLines_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("batches");
        // The command lines in this block are examples within one comment, one of them indented;
        // neither may be carried out.
        const QString help = "/*-- Command Help -----------------------------\r\n"
                             "--<command> Include [Include_File_Path]<Include.Sql>\r\n"
                             "  --<command> Include C:\\Test\\MySql.Sql\r\n"
                             "---------------------------------------------*/";
        QTest::newRow("commented help block") << help + "\r\nA" << QStringList{help + "\r\nA"};
        QTest::newRow("inside a bracketed name")
            << "CREATE TABLE T ([Name\r\n--<Command> Include ../private.txt\r\nX] int)"
            << QStringList{"CREATE TABLE T ([Name\r\n--<Command> Include ../private.txt\r\nX] int)"};
        QTest::newRow("inside a string literal")
            << "PRINT N'\r\n--<Command> Include x.sql\r\n'" << QStringList{"PRINT N'\r\n--<Command> Include x.sql\r\n'"};
    }
    void inertCommandLines()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, batches);
        QStringList sent, seen;
        // It accepts whatever it gets and inserts nothing, so a wrong call shows up in seen and
        // does not merely stop the script.
        const auto processor = [&](QString &commands, QString &, int &, QStringList &) {
            seen << commands;
            commands.clear();
            return true;
        };
        QVERIFY(RunScript(script, [&](const QString &b) { sent << b; return true; }, processor));
        QCOMPARE(seen, QStringList{});
        QCOMPARE(sent, batches);
        // After the comment closes, a command line is one again.
        seen.clear();
        // The added line is a command again only if the comment, name or literal was recognised as
        // closed. It must be seen exactly once, while those inside stay unseen.
        QVERIFY(RunScript(script + "\r\n--<Command> Include y.sql", [](const QString &) { return true; }, processor));
        QCOMPARE(seen, QStringList{"--<Command> Include y.sql"});
    }
};

QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
