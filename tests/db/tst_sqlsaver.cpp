// The execution log: rendering, durations, files.
#include "db/dberror.h"
#include "db/sqlsaver.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::db;

// Makes the set of parts usable as a test data column. The macro specialises a Qt template and
// therefore stands outside any namespace.
Q_DECLARE_METATYPE(TSQLSaverRecTextParts)

namespace {

const QString kSep = QStringLiteral("/*--------------------------------------------------*/\r\n");

QString Box(const QString &sum)
{
    return QStringLiteral("/*+--------------------------------------------------+\r\n"
                          "  |  DurationSum: %1|\r\n"
                          "  +--------------------------------------------------+\r\n"
                          "*/\r\n")
        .arg(sum.leftJustified(35));
}

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Time is a number that the tests move by hand: a record is opened, tick is raised, the record is
// closed, and the duration expected is exactly the amount added.
class TestSqlSaver : public QObject
{
    Q_OBJECT
    qint64 tick = 0;
    TSQLSaverEnvironment saved;

private slots:
    void init()
    {
        // A copy of the shared environment is taken first; cleanup puts it back and so drops the
        // callbacks that refer to this object or to a test's local variables.
        saved = SQLSaverEnvironment();
        // Starting at 1000 and not at 0 makes a duration without its start subtracted visible:
        // 2005 in place of 1005.
        tick = 1000;
        // The callback reads the member at each call, so a later change of tick takes effect
        // without setting it again.
        SQLSaverEnvironment().TickCount = [this] { return tick; };
        SQLSaverEnvironment().TimeText = [] { return QStringLiteral("10:15:32"); };
        SQLSaverEnvironment().ConfirmOverwrite = {};
    }
    void cleanup() { SQLSaverEnvironment() = saved; }

    void durationText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00:00.000";
        QTest::newRow("250") << qint64(250) << "0:00:00.250";
        QTest::newRow("1005") << qint64(1005) << "0:00:01.005";
        // 3723045 ms are 1 hour (3600000), 2 minutes (120000), 3 seconds (3000) and 45 ms; the
        // parts after the hours are padded with zeros.
        QTest::newRow("3723045") << qint64(3723045) << "1:02:03.045";
        // Hours run on beyond a day: 36 hours stay 36 and do not turn into 12.
        QTest::newRow("many hours") << qint64(36 * 3600000LL + 59 * 60000 + 59999) << "36:59:59.999";
    }
    void durationText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(DurationText(ms), text);
    }

    void addCrLf_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << "" << "\r\n";
        QTest::newRow("plain") << "a" << "a\r\n";
        QTest::newRow("crlf") << "a\r\n" << "a\r\n";
        // Either order of the pair counts as a line end and is kept. A lone LF does not, so the
        // next row gets a whole CR LF added after it.
        QTest::newRow("lfcr") << "a\n\r" << "a\n\r";
        QTest::newRow("lf only") << "a\n" << "a\n\r\n";
    }
    void addCrLf()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        AddCrLf(in);
        QCOMPARE(in, out);
    }

    void executedStatement()
    {
        TSQLSaver log;
        // Adding with srsNone opens the record and starts its clock. The index returned is the
        // handle for closing it.
        const int i = log.Add(QStringLiteral("SELECT 1\r\nFROM T"), srsNone);
        tick += 1005;
        log.Items(i)->SetState(srsExecuted);
        QCOMPARE(log.Items(i)->Duration(), qint64(1005));
        // The log is the record's text, the separator line and the box with the sum, which for a
        // single record equals its duration.
        QCOMPARE(log.Text(), QStringLiteral("SELECT 1\r\nFROM T\r\n"
                                            "/* Executed, Time: 10:15:32, Duration: 0:00:01.005 */\r\n"
                                            "Go\r\n")
                                 + kSep + Box(QStringLiteral("0:00:01.005")));
    }

    void recordRendering_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected");
        // srsNone leaves no state word in the comment, but time and duration still appear.
        QTest::newRow("message in srsNone: no state")
            << "-- note" << int(srsNone) << QString()
            << QString("-- note\r\n/* Time: 10:15:32, Duration: 0:00:00.000 */\r\nGo\r\n" + kSep);
        QTest::newRow("empty command")
            << "" << int(srsNone) << QString()
            << QString("\r\n/* Time: 10:15:32, Duration: 0:00:00.000 */\r\nGo\r\n" + kSep);
        // The command already ends in CR LF and must not gain an empty line before the comment.
        QTest::newRow("failed")
            << "DROP TABLE T\r\n" << int(srsError) << "Cannot drop the table 'T'."
            << QString("DROP TABLE T\r\n/* Error(Cannot drop the table 'T'.), Time: 10:15:32, Duration: "
                       "0:00:00.040 */\r\nGo\r\n" + kSep);
        QTest::newRow("blank lines kept")
            << "A\r\n\r\nB" << int(srsExecuted) << QString()
            << QString("A\r\n\r\nB\r\n/* Executed, Time: 10:15:32, Duration: 0:00:00.040 */\r\nGo\r\n" + kSep);
        // Single LF and CR are turned into CR LF each, so the record has one kind of line break
        // whatever the source had.
        QTest::newRow("LF and CR line breaks become CR LF")
            << "A\nB\rC" << int(srsPrepared) << QString()
            << QString("A\r\nB\r\nC\r\n/* Prepared, Time: 10:15:32, Duration: 0:00:00.000 */\r\nGo\r\n" + kSep);
    }
    void recordRendering()
    {
        QFETCH(QString, command);
        QFETCH(int, state);
        QFETCH(QString, error);
        QFETCH(QString, expected);
        TSQLSaver log;
        const int i = log.Add(command, srsNone);
        // 40 ms pass before the state is set. The closing states, executed and error, show 0.040;
        // srsNone and srsPrepared open the record anew at that moment and show 0.000.
        tick += 40;
        // An error needs its text, so it goes through SetError, which sets the state as well.
        if (state == srsError)
            log.Items(i)->SetError(error);
        else
            log.Items(i)->SetState(TSQLSaverRecState(state));
        QCOMPARE(log.Items(i)->Text(), expected);
    }

    void partsSubsets_data()
    {
        QTest::addColumn<TSQLSaverRecTextParts>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << TSQLSaverRecTextParts{} << "";
        QTest::newRow("command") << TSQLSaverRecTextParts{srtpCommand} << "X\r\n";
        QTest::newRow("command, go") << TSQLSaverRecTextParts{srtpCommand, srtpGo} << "X\r\nGo\r\n";
        // The line break in front of the comment appears even when no command precedes it.
        QTest::newRow("state only") << TSQLSaverRecTextParts{srtpState} << "\r\n/* Executed */\r\n";
        QTest::newRow("duration without command")
            << TSQLSaverRecTextParts{srtpDuration, srtpLine} << QString("\r\n/* Duration: 0:00:00.007 */\r\n" + kSep);
    }
    void partsSubsets()
    {
        QFETCH(TSQLSaverRecTextParts, parts);
        QFETCH(QString, expected);
        TSQLSaverRec rec;
        // Setting the command starts the clock, so the 7 ms added next are what the duration row
        // expects.
        rec.SetCommand(QStringLiteral("X"));
        tick += 7;
        rec.SetState(srsExecuted);
        QCOMPARE(rec.GetTextParts(parts), expected);
    }

    void emptyLogIsTheBoxAlone()
    {
        TSQLSaver log;
        // With no record there is still a line break ahead of the box, and the sum is zero.
        QCOMPARE(log.Text(), QStringLiteral("\r\n") + Box(QStringLiteral("0:00:00.000")));
        for (const QString &line : Box(QStringLiteral("0:00:00.000")).split(QStringLiteral("\r\n")).mid(0, 3))
            QCOMPARE(line.size(), 54);
    }

    void stateRule()
    {
        TSQLSaverRec rec;
        QCOMPARE(rec.State(), srsNone);
        QCOMPARE(rec.StateText(), QString());
        tick += 100;
        // A command turns a new record from srsNone into srsPrepared.
        rec.SetCommand(QStringLiteral("X")); // reopens: the clock starts now
        QCOMPARE(rec.State(), srsPrepared);
        tick += 30;
        rec.SetState(srsPrepared); // open to open: started again
        tick += 20;
        rec.SetError(QStringLiteral("boom"));
        // 20 and not 50: setting srsPrepared again restarted the clock, which drops the 30 ms
        // before it.
        QCOMPARE(rec.Duration(), qint64(20));
        QCOMPARE(rec.StateText(), QStringLiteral("Error(boom)"));
        // A failed record later marked executed keeps its measured duration.
        tick += 5000;
        rec.SetState(srsExecuted);
        // The measurement ended with the error, so the 5000 ms since then do not count although
        // the state changes.
        QCOMPARE(rec.Duration(), qint64(20));
        QCOMPARE(rec.StateText(), QStringLiteral("Executed"));
        // Reopened, it measures again from now.
        rec.SetState(srsNone);
        QCOMPARE(rec.Duration(), qint64(0));
        tick += 3;
        rec.SetState(srsExecuted);
        QCOMPARE(rec.Duration(), qint64(3));
    }

    void openRecordsAddNothingToTheSum()
    {
        // A parameter line stays open forever; its start tick is no duration.
        tick = 123456789;
        // The large start tick matters: taken for a duration it would add 34:17:36.789 to the sum.
        TSQLSaver log;
        log.Add(QStringLiteral("-- Parameters:  :A=[1]"), srsNone);
        const int i = log.Add(QStringLiteral("SELECT :A"), srsNone);
        tick += 250;
        log.Items(i)->SetState(srsExecuted);
        // The sum holds the 250 ms of the closed record alone; the open parameter line shows zero
        // in its own comment.
        QVERIFY(log.Text().endsWith(kSep + Box(QStringLiteral("0:00:00.250"))));
        QVERIFY(log.Text().startsWith(QStringLiteral("-- Parameters:  :A=[1]\r\n/* Time: 10:15:32, Duration: 0:00:00.000 */")));
    }

    void messageBlock()
    {
        TSQLSaver log;
        const QString block = TSQLSaver::MessageBlock(QStringLiteral("Duplicate rows in [dbo].[T]"),
                                                      QStringLiteral("ALTER TABLE [dbo].[T] ADD ..."));
        // The three rulers are equally wide: 2 + 89, 91 and 89 + 2 characters, as the comment
        // marks make up the difference. Everything between the marks is one SQL comment, the
        // failed statement included.
        QCOMPARE(block, QStringLiteral("-- Programmer Message ...\r\n/*") + QString(89, '-')
                            + QStringLiteral("\r\n--    Duplicate rows in [dbo].[T]\r\n") + QString(91, '-')
                            + QStringLiteral("\r\nALTER TABLE [dbo].[T] ADD ...\r\n\r\n") + QString(89, '-')
                            + QStringLiteral("*/\r\n"));
        // AddMessage stores the block as the command and the second text as the error, so the
        // record is closed as failed at once.
        const int i = log.AddMessage(block, QStringLiteral("Unique check failed"));
        QCOMPARE(log.Items(i)->StateText(), QStringLiteral("Error(Unique check failed)"));
        QVERIFY(log.Items(i)->Text().contains(QStringLiteral("\r\n/* Error(Unique check failed), Time: 10:15:32")));
    }

    void saveToFileEncodings()
    {
        QTemporaryDir dir;
        TSQLSaver log;
        log.Add(QStringLiteral("SELECT N'Grüße ☃'"), srsExecuted);
        // The text is taken once and compared with all outputs, which must agree apart from the
        // encoding.
        const QString text = log.Text();
        log.SaveToFile(dir.filePath("u8.sql"), false);
        log.SaveToFile(dir.filePath("u16.sql"), true);
        QCOMPARE(ReadAll(dir.filePath("u8.sql")), text.toUtf8());
        const QByteArray u16 = ReadAll(dir.filePath("u16.sql"));
        // Each character here is one UTF-16 unit, the snowman included, so two bytes per character
        // is exact and leaves no room for a byte-order mark.
        QCOMPARE(u16.size(), text.size() * 2);
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(u16.constData()), u16.size() / 2), text);
        QCOMPARE(u16.left(2), QByteArray("S\0", 2)); // little-endian, no byte-order mark

        QBuffer buffer;
        // The caller opens the device; SaveToStream writes into it the same bytes that the file
        // received.
        buffer.open(QIODevice::WriteOnly);
        log.SaveToStream(buffer, true);
        QCOMPARE(buffer.data(), u16);

        log.Items(0)->SaveToFile(dir.filePath("rec.sql"));
        // A single record is saved without a choice of encoding and comes out as two bytes per
        // character.
        QCOMPARE(ReadAll(dir.filePath("rec.sql")).size(), log.Items(0)->Text().size() * 2);
        // Saving does not create missing directories but raises the error. The log file, tested
        // further down, does get its directories made.
        QVERIFY_THROWS_EXCEPTION(EDbError, log.SaveToFile(dir.filePath("no/such/dir/x.sql"), true));
    }

    void saveFileFollowsClear()
    {
        QTemporaryDir dir;
        TSQLSaver log;
        log.SetFileNameForSave(dir.filePath("save.sql"));
        log.Add(QStringLiteral("SELECT 1"), srsNone);
        log.Add(QStringLiteral("SELECT 2\r\n"), srsNone);
        // A record added as already executed does not go to the save file, which takes statements
        // added in the open state.
        log.Add(QStringLiteral("not saved"), srsExecuted);
        // The file is read while the log still holds its name, so each Add must have brought its
        // statement to disk. The file has the command and Go, without state or time.
        QCOMPARE(ReadAll(log.FileNameForSave()), QByteArray("SELECT 1\r\nGo\r\nSELECT 2\r\nGo\r\n"));
        // Clear also deletes the save file but keeps its name, so the next Add starts a new file
        // without the earlier statements.
        log.Clear();
        QCOMPARE(log.Count(), 0);
        QVERIFY(!QFile::exists(dir.filePath("save.sql")));
        log.Add(QStringLiteral("SELECT 3"), srsNone);
        QCOMPARE(ReadAll(dir.filePath("save.sql")), QByteArray("SELECT 3\r\nGo\r\n"));
    }

    void saveFileFromArguments_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer"); // -1 no callback, 0 No, 1 Yes
        QTest::addColumn<bool>("taken");
        QTest::newRow("new file") << false << -1 << true;
        QTest::newRow("existing, no callback answers No") << true << -1 << false;
        QTest::newRow("existing, No") << true << 0 << false;
        QTest::newRow("existing, Yes replaces it") << true << 1 << true;
    }
    void saveFileFromArguments()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString name = dir.filePath("Run.sql");
        if (exists) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        QString asked;
        // With -1 the callback stays empty as init left it, and an existing file must then be
        // refused without a question.
        if (answer >= 0)
            SQLSaverEnvironment().ConfirmOverwrite = [&](const QString &q) {
                asked = q;
                return answer == 1;
            };
        TSQLSaver log;
        // "QRV" is passed over and the first file argument decides. The second is not used even
        // when the first is refused.
        QCOMPARE(log.TakeSaveFileFromArguments({"QRV", "F:" + name, "f:" + dir.filePath("second.sql")}), taken);
        QCOMPARE(log.FileNameForSave(), taken ? name : QString());
        if (exists && answer >= 0)
            QCOMPARE(asked, QStringLiteral("File \"%1\" Exists! Overwrite it?").arg(name));
        log.Add(QStringLiteral("X"), srsNone);
        // A yes replaces the old contents and does not append to them. After a no there is no file
        // name, so adding a statement leaves the old file untouched.
        QCOMPARE(ReadAll(name), taken ? QByteArray("X\r\nGo\r\n") : QByteArray("old"));
        QVERIFY(!QFile::exists(dir.filePath("second.sql")));
    }

    void logFileReceivesTheLogOnRename()
    {
        QTemporaryDir dir;
        TSQLSaver log;
        // Neither a nor b exists yet. Setting the name creates no file; the directories are needed
        // when the log is written.
        log.SetLogFileName(dir.filePath("a/b/first.log"));
        log.Add(QStringLiteral("SELECT 1"), srsExecuted);
        const QString text = log.Text();
        // Names that differ in case alone count as the same, so this is no change of file.
        log.SetLogFileName(dir.filePath("a/b/FIRST.log")); // the same name: nothing written
        QVERIFY(!QFile::exists(dir.filePath("a/b/first.log")));
        // A real change writes the log so far to the former name, as UTF-8 with one more line
        // break. The new file does not exist until the log is written to it in turn.
        log.SetLogFileName(dir.filePath("second.log"));
        QCOMPARE(ReadAll(dir.filePath("a/b/first.log")), (text + "\r\n").toUtf8());
        QCOMPARE(log.LogFileName(), dir.filePath("second.log"));
        log.SetLogFileName(QString()); // clearing writes nothing
        QVERIFY(!QFile::exists(dir.filePath("second.log")));
    }

    void clipboardThroughCallback()
    {
        QString got;
        // The clipboard is reached through this callback, so the class works and can be tested
        // without a graphical application.
        SQLSaverEnvironment().SetClipboardText = [&](const QString &t) { got = t; };
        TSQLSaver log;
        log.Add(QStringLiteral("SELECT 1"), srsExecuted);
        log.CopyToClipboard();
        QCOMPARE(got, log.Text());
        // The record puts its own text there, without the box that ends the text of the log.
        log.Items(0)->CopyToClipboard();
        QCOMPARE(got, log.Items(0)->Text());
    }

    void deleteAndBounds()
    {
        TSQLSaver log;
        log.Add(QStringLiteral("A"), srsExecuted);
        log.Add(QStringLiteral("B"), srsExecuted);
        log.Delete(0);
        QCOMPARE(log.Count(), 1);
        // B has moved from index 1 to 0, so an index returned by Add holds only until an earlier
        // record is deleted.
        QCOMPARE(log.Items(0)->CommandText(), QStringLiteral("B\r\n"));
        // One record is left, so 1 is the first index out of range. Too high and negative indexes
        // both raise EDbError.
        QVERIFY_THROWS_EXCEPTION(EDbError, log.Items(1));
        QVERIFY_THROWS_EXCEPTION(EDbError, log.Delete(-1));
    }
};

QTEST_GUILESS_MAIN(TestSqlSaver)
#include "tst_sqlsaver.moc"
