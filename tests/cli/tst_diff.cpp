// zemra-cli diff run as a process on small files: its whole output, its
// messages and its exit codes.
#include "support/clirun.h"

#include <QtTest>

using namespace zemra::cli::test;

namespace {

// The program runs with dir as its working directory, so rows can pass bare names such as
// "one.txt" and the expected messages quote those names without the temporary path.
CliRun runDiff(const QString &dir, const QStringList &args)
{
    CliOptions o;
    o.WorkingDirectory = dir;
    return RunCli(QStringList{QStringLiteral("diff")} + args, o);
}

} // namespace

// Qt Test calls compare(), errors() and withoutModule() once for each row of their _data slot. The
// slots share the folder FDir and reuse names such as one.txt and two.txt, so each slot writes the
// files it needs before it starts the program.
class TestDiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compare_data();
    void compare();
    void errors_data();
    void errors();
    void fromPipe();
    void withoutModule_data();
    void withoutModule();

private:
    bool write(const QString &name, const QByteArray &data);
    QTemporaryDir FDir;
};

// Opening with WriteOnly truncates, so a short text leaves no tail of a longer one from an earlier
// row. The file is closed on return, before the caller starts the program. A failed open or a
// short write gives false.
bool TestDiff::write(const QString &name, const QByteArray &data)
{
    QFile f(FDir.filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

void TestDiff::initTestCase()
{
    // When a check fails here, Qt Test skips the test slots, so a program that was not built is
    // reported once and not in every row.
    QVERIFY(FDir.isValid());
    QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
}

void TestDiff::compare_data()
{
    QTest::addColumn<QByteArray>("file1");
    QTest::addColumn<QByteArray>("file2");
    QTest::addColumn<QStringList>("options");
    // An output line is a marker, the line number in each file and the text, parted by tabs. A
    // line that exists on one side only leaves the other number empty; a changed line (~) carries
    // both texts.
    QTest::addColumn<QByteArray>("output");
    // Equal files give 0 and differing ones 1; errors() covers 2.
    QTest::addColumn<int>("code");

    // In this pair a and c match, b/B and d/x are changes, and y has no partner, so it is an
    // addition.
    const QByteArray abcd("a\nb\nc\nd\n"), changed("a\nB\nc\nx\ny\n");
    QTest::newRow("equal") << abcd << abcd << QStringList{}
                           << QByteArray(" \t1\t1\ta\n \t2\t2\tb\n \t3\t3\tc\n \t4\t4\td\n") << 0;
    QTest::newRow("changed, added") << abcd << changed << QStringList{}
                                    << QByteArray(" \t1\t1\ta\n~\t2\t2\tb\tB\n \t3\t3\tc\n~\t4\t4\td\tx\n+\t\t5\ty\n")
                                    << 1;
    QTest::newRow("deleted") << changed << QByteArray("a\nc\ny\n") << QStringList{}
                             << QByteArray(" \t1\t1\ta\n-\t2\t\tB\n \t3\t2\tc\n-\t4\t\tx\n \t5\t3\ty\n") << 1;
    // The counts replace the listing, but the exit code still tells that the files differ.
    QTest::newRow("statistics") << abcd << changed << QStringList{"--stats"}
                                << QByteArray("matches 2 adds 1 deletes 0 modifies 2\n") << 1;
    QTest::newRow("minimal") << abcd << changed << QStringList{"--stats", "--minimal"}
                             << QByteArray("matches 2 adds 1 deletes 0 modifies 2\n") << 1;
    QTest::newRow("statistics, equal") << abcd << abcd << QStringList{"--stats"}
                                       << QByteArray("matches 4 adds 0 deletes 0 modifies 0\n") << 0;
    // An empty file has no lines at all, not one empty line, so nothing is printed.
    QTest::newRow("both empty") << QByteArray() << QByteArray() << QStringList{} << QByteArray() << 0;
    // The text "x\n\n" is two lines, x and an empty one: the last line feed ends the second line
    // and starts no third.
    QTest::newRow("first empty") << QByteArray() << QByteArray("x\n\n") << QStringList{}
                                 << QByteArray("+\t\t1\tx\n+\t\t2\t\n") << 1;
    // A last line without a line feed counts as a full line.
    QTest::newRow("second empty") << QByteArray("x") << QByteArray() << QStringList{}
                                  << QByteArray("-\t1\t\tx\n") << 1;
    QTest::newRow("case and blanks differ") << QByteArray("SELECT a\n") << QByteArray("select\t A\n")
                                            << QStringList{} << QByteArray("~\t1\t1\tSELECT a\tselect\t A\n") << 1;
    // Lines that match only by the ignored differences are printed once, with the text of the
    // first file.
    QTest::newRow("case and blanks ignored") << QByteArray("SELECT a\n") << QByteArray("select\t A\n")
                                             << QStringList{"--ignore-case", "--ignore-blanks"}
                                             << QByteArray(" \t1\t1\tSELECT a\n") << 0;
    // Case still counts here, so the line is a change, and both texts are printed as they were
    // read, with their blanks.
    QTest::newRow("blanks only ignored") << QByteArray("SELECT a\n") << QByteArray("select\t A\n")
                                         << QStringList{"--ignore-blanks"}
                                         << QByteArray("~\t1\t1\tSELECT a\tselect\t A\n") << 1;
    // The two lines share their hash (low bytes) but are different lines.
    QTest::newRow("shared low byte") << QByteArray("x\xd8\xa7\n") << QByteArray("x'\n") << QStringList{}
                                     << QByteArray("~\t1\t1\tx\xd8\xa7\tx'\n") << 1;
    // The length 12 is given because the text holds NUL bytes, at which a plain C string would
    // end: 2 for the mark and 2 for each of five characters. The literal is split after \xfe
    // because the letter a would otherwise be read as a further hex digit.
    QTest::newRow("UTF-16 against UTF-8, CR LF against LF")
        << QByteArray("\xff\xfe" "a\0\xe9\0\r\0\n\0b\0", 12) << QByteArray("a\xc3\xa9\nb") << QStringList{}
        << QByteArray(" \t1\t1\ta\xc3\xa9\n \t2\t2\tb\n") << 0;
    // Not UTF-8: read in the single-byte code page, as scripts are.
    QTest::newRow("Latin-1 against UTF-8") << QByteArray("caf\xe9\nna\xefve\n") << QByteArray("caf\xc3\xa9\nnaive\n")
                                           << QStringList{}
                                           << QByteArray(" \t1\t1\tcaf\xc3\xa9\n~\t2\t2\tna\xc3\xafve\tnaive\n") << 1;
    // compare() appends the file names, so the program sees "--stats -- one.txt two.txt" and must
    // take "--" neither as a file nor as an unknown option.
    QTest::newRow("options after --") << abcd << abcd << QStringList{"--stats", "--"}
                                      << QByteArray("matches 4 adds 0 deletes 0 modifies 0\n") << 0;
    // Byte E9 and the pair C3 A9 are the same letter once decoded, and the tab against the space
    // is ignored. The output is UTF-8 whatever the input was.
    QTest::newRow("blanks ignored, windows-1252 against UTF-8")
        << QByteArray("caf\xe9 au lait\n") << QByteArray("caf\xc3\xa9\tau lait\n") << QStringList{"--ignore-blanks"}
        << QByteArray(" \t1\t1\tcaf\xc3\xa9 au lait\n") << 0;
    // Both files read as the two lines "a\rb" and "c".
    QTest::newRow("CR inside a line kept, before LF and at the end dropped")
        << QByteArray("a\rb\r\nc\r") << QByteArray("a\rb\nc") << QStringList{}
        << QByteArray(" \t1\t1\ta\rb\n \t2\t2\tc\n") << 0;
    // The UTF-8 decoder drops a mark at the start of what follows the first.
    QTest::newRow("UTF-8 mark, twice on one side")
        << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\n") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "caf\xc3\xa9\n")
        << QStringList{} << QByteArray(" \t1\t1\tcaf\xc3\xa9\n") << 0;
}

void TestDiff::compare()
{
    QFETCH(QByteArray, file1);
    QFETCH(QByteArray, file2);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, output);
    QFETCH(int, code);
    QVERIFY(write(QStringLiteral("one.txt"), file1));
    QVERIFY(write(QStringLiteral("two.txt"), file2));
    // The options go before the names, which the row ending in "--" depends on.
    const CliRun r = runDiff(FDir.path(), options + QStringList{"one.txt", "two.txt"});
    // Standard error is compared first, so a run that failed shows its message before any
    // difference in the output. The comparison is on raw bytes, so the encoding is tested too.
    QCOMPARE(r.ErrBytes, QByteArray());
    QCOMPARE(r.OutBytes, output);
    QCOMPARE(r.Exit, code);
}

void TestDiff::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");

    const QByteArray usage("usage: zemra-cli diff FILE1 FILE2 [--ignore-case] [--ignore-blanks] [--stats] [--minimal]\n");
    QTest::newRow("missing file") << QStringList{"good.txt", "missing.txt"}
                                  << QByteArray("zemra-cli diff: cannot open \"missing.txt\": No such file or directory\n");
    QTest::newRow("binary") << QStringList{"bad.txt", "good.txt"}
                            << QByteArray("zemra-cli diff: \"bad.txt\": holds NUL bytes: a binary file, not text\n");
    // The row stops before the system's reason, which errors() allows because it compares only the
    // start of the message.
    QTest::newRow("a folder") << QStringList{"good.txt", "."} << QByteArray("zemra-cli diff: cannot open \".\"");
    QTest::newRow("one file") << QStringList{"good.txt"} << usage;
    QTest::newRow("three files") << QStringList{"good.txt", "good.txt", "good.txt"} << usage;
    // The bad option is named on its own line, then the usage line follows.
    QTest::newRow("unknown option") << QStringList{"--brief", "good.txt", "good.txt"}
                                    << "zemra-cli diff: unknown option \"--brief\"\n" + usage;
}

void TestDiff::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    QVERIFY(write(QStringLiteral("good.txt"), "fine\n"));
    // The length 8 keeps the bytes from the NUL on, which a plain C string would lose.
    QVERIFY(write(QStringLiteral("bad.txt"), QByteArray("fine\n\0\x01\n", 8)));
    const CliRun r = runDiff(FDir.path(), args);
    QVERIFY2(r.ErrBytes.startsWith(message), r.ErrBytes.constData());
    QCOMPARE(r.OutBytes, QByteArray());
    // Unreadable input and wrong arguments share the code 2, so they can't be mistaken for files
    // that differ, which give 1.
    QCOMPARE(r.Exit, 2);
}

// A file that can be read only once reaches the full command whole (UTF-16
// is read there).
void TestDiff::fromPipe()
{
    QVERIFY(write(QStringLiteral("two.txt"), "a\nc\n"));
    QProcess p;
    p.setWorkingDirectory(FDir.path());
    p.start(CliProgram(), {"diff", "/dev/stdin", "two.txt"});
    QVERIFY(p.waitForStarted());
    // The 10 bytes are the mark and the four characters of "a\nb\n", two bytes each.
    p.write(QByteArray("\xff\xfe" "a\0\n\0b\0\n\0", 10));
    // Closing the channel gives the program its end of file; without it a program that reads to
    // the end would keep waiting.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(p.readAllStandardOutput(), QByteArray(" \t1\t1\ta\n~\t2\t2\tb\tc\n"));
    QCOMPARE(p.exitCode(), 1);
}

void TestDiff::withoutModule_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");

    // The code for a missing module depends on the command: diff gives 2, since its 1 means that
    // the files differ, while the others give 1.
    QTest::newRow("another command") << QStringList{"tree", "one.txt"} << 1;
    QTest::newRow("version") << QStringList{"--version"} << 1;
    QTest::newRow("diff with case folding") << QStringList{"diff", "--ignore-case", "one.txt", "two.txt"} << 2;
    // Even wrong arguments to diff need the module: the row expects the load message, not the
    // usage line.
    QTest::newRow("diff usage error") << QStringList{"diff", "one.txt"} << 2;
}

// The program copied without its module: a plain diff still runs, every
// other run names the module it misses.
void TestDiff::withoutModule()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // The message names a path relative to the program's own folder, so the copy goes into bin,
    // beside which no lib folder is made. mkpath also succeeds when the folder exists, as it does
    // from the second row on.
    QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("bin")));
    const QString program = FDir.filePath(QStringLiteral("bin/zemra-cli"));
    // QFile::copy does not overwrite, so later rows use the copy made by the first.
    QVERIFY(QFile::exists(program) || QFile::copy(CliProgram(), program));
    QVERIFY(write(QStringLiteral("one.txt"), "a\n"));
    QVERIFY(write(QStringLiteral("two.txt"), "b\n"));
    QProcess plain;
    plain.setWorkingDirectory(FDir.path());
    plain.start(program, {"diff", "one.txt", "two.txt"});
    QVERIFY(plain.waitForFinished());
    QCOMPARE(plain.readAllStandardOutput(), QByteArray("~\t1\t1\ta\tb\n"));
    QCOMPARE(plain.exitCode(), 1);

    QProcess p;
    p.setWorkingDirectory(FDir.path());
    p.start(program, args);
    QVERIFY(p.waitForFinished());
    // The ".." stays in the expected path because the message prints it unresolved.
    const QString module = FDir.filePath(QStringLiteral("bin/../lib/zemra/zemra-cli.so"));
    const QByteArray err = p.readAllStandardError();
    // The loader's own reason follows the colon and is not compared.
    QVERIFY2(err.startsWith("zemra-cli: the command module \"" + module.toUtf8() + "\" cannot be loaded: "),
             err.constData());
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(p.exitCode(), code);
}

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDiff)
#include "tst_diff.moc"
