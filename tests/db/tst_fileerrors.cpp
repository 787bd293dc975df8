// Files that cannot be written or read completely: the error is raised, a
// file being replaced keeps its old contents, and no part of a text passes
// for the whole.
#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "db/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace zemra::db;

namespace {

// While one lives, no file of this process grows beyond ABytes; writing
// more fails instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored before the limit drops, since its default action would end the process at
    // the first write beyond the limit.
    explicit FileSizeLimit(rlim_t ABytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit l = FOld;
        // The hard limit stays as it was, so the destructor can raise the soft one again without
        // privileges.
        l.rlim_cur = ABytes;
        FOk = setrlimit(RLIMIT_FSIZE, &l) == 0;
    }
    // The limit goes back before the handler, so the signal is never deadly while the low limit
    // still holds.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    bool Ok() const { return FOk; }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
    bool FOk = false;
};

// A file that does not open reads as "<missing>", so a comparison shows the loss and cannot
// mistake it for an empty file.
QByteArray readAll(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileErrors : public QObject
{
    Q_OBJECT
private slots:
    void incompleteWrite_keepsTheOldFile_data();
    void incompleteWrite_keepsTheOldFile();
    void saveFileThatCannotTakeAStatement_isAnError();
    void failedRead_isAnError();
};

void TestFileErrors::incompleteWrite_keepsTheOldFile_data()
{
    QTest::addColumn<bool>("throughLog");
    QTest::newRow("text file") << false;
    QTest::newRow("log saved as a file") << true;
}

void TestFileErrors::incompleteWrite_keepsTheOldFile()
{
    QFETCH(bool, throughLog);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("out.sql"));
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // 100000 ASCII characters take 100000 bytes in UTF-8, far beyond the 4096 allowed below.
    const QString big(100000, QLatin1Char('x'));
    TSQLSaver log;
    log.Add(big, srsPrepared);
    bool raised = false;
    {
        // The block ends the limit before the results are checked. A failing check inside it
        // returns from the function, and the destructor still restores the limit.
        FileSizeLimit limit(4096);
        QVERIFY(limit.Ok());
        try {
            if (throughLog)
                log.SaveToFile(name, false);
            else
                WriteTextFile(name, big, TextEncoding::Utf8, false);
        } catch (const EDbError &e) {
            raised = true;
            QVERIFY2(e.Message().startsWith(QStringLiteral("Can not write file \"") + name + u'"'),
                     qPrintable(e.Message()));
        }
    }
    QVERIFY(raised);
    QCOMPARE(readAll(name), QByteArray("old contents"));
    // The target must be alone in the directory: a temporary file left by the failed write would
    // be listed here too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.sql")});
}

void TestFileErrors::saveFileThatCannotTakeAStatement_isAnError()
{
    // This Linux device opens for writing but answers each write with "no space left", which gives
    // a full disk without filling one.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    TSQLSaver log;
    log.SetFileNameForSave(QStringLiteral("/dev/full"));
    QVERIFY_THROWS_EXCEPTION(EDbError, log.Add(QStringLiteral("SELECT 1"), srsNone));
}

void TestFileErrors::failedRead_isAnError()
{
    // Opens, but every read fails.
    const QString name = QStringLiteral("/proc/self/mem");
    if (!QFile::exists(name))
        QSKIP("no /proc/self/mem");
    try {
        // Reaching the line after this one means that a failed read passed for a text, even an
        // empty one.
        const QString text = ReadTextFile(name);
        QFAIL(qPrintable(QStringLiteral("read %1 characters without an error").arg(text.size())));
    } catch (const EDbError &e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("Can not read file \"/proc/self/mem\": ")),
                 qPrintable(e.Message()));
    }
}

QTEST_GUILESS_MAIN(TestFileErrors)
#include "tst_fileerrors.moc"
