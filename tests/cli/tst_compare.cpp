// zemra-cli compare over snapshot files: the table text, the JSON form and
// the failures.
#include "support/clirun.h"

#include "model/schematrees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zemra::model;
using namespace zemra::cli::test;
using namespace zemra::testsupport;

// Builds three small databases in memory, saves them as snapshots in a scratch folder, and runs
// the real program on those files. initTestCase() must come first, since the other tests read the
// paths it stores in FBase, FRef and FRef2. Each test then checks the child's exit code and what
// it wrote. The databases differ in chosen ways, so the expected table shows an equal, a changed,
// a missing and an added item.
class TestCompare : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tableText();
    void json();
    void failures_data();
    void failures();

private:
    static CliRun run(const QStringList &args) { return RunCli(QStringList{QStringLiteral("compare")} + args); }
    QTemporaryDir FDir;
    QString FBase, FRef, FRef2;
};

void TestCompare::initTestCase()
{
    QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    QVERIFY(FDir.isValid());
    // The trees live just until this function returns. AddTable and AddProcedure get borrowed
    // pointers, and the tests see nothing but the saved files.
    auto base = NewDatabase(QStringLiteral("Shop"));
    AddTable(base.get(), QStringLiteral("Orders"), {QStringLiteral("Id")}, QStringLiteral("PK_Orders"));
    AddProcedure(base.get(), QStringLiteral("Gone"), QStringLiteral("select 0"));
    auto ref = NewDatabase(QStringLiteral("ShopRef"));
    // The lower-case name must still pair with "Orders" of the base, and the additional column
    // Note is what makes the two tables differ.
    AddTable(ref.get(), QStringLiteral("orders"), {QStringLiteral("Id"), QStringLiteral("Note")},
             QStringLiteral("PK_Orders"));
    AddProcedure(ref.get(), QStringLiteral("New"), QStringLiteral("select 1"));
    auto ref2 = NewDatabase(QStringLiteral("ShopRef2"));
    // The body differs from the base's "select 0" in letter case alone, and the table below
    // expects the two to count as equal.
    AddProcedure(ref2.get(), QStringLiteral("Gone"), QStringLiteral("SELECT 0"));
    FBase = FDir.filePath(QStringLiteral("base.zmx"));
    FRef = FDir.filePath(QStringLiteral("ref.zmx"));
    FRef2 = FDir.filePath(QStringLiteral("ref2.zmx"));
    base->SaveToFile(FBase);
    ref->SaveToFile(FRef);
    ref2->SaveToFile(FRef2);
}

void TestCompare::tableText()
{
    const CliRun r = run({FBase, FRef, FRef2});
    QCOMPARE(r.Err, QString());
    QCOMPARE(r.Exit, 0);
    // The first database is the base and has 0 in each row. Against it, 1 marks an item the other
    // lacks, 2 an equal one, 3 one the base lacks and 4 a changed one. Orders reads 0, 4, 1: ref
    // adds a column and ref2 has no such table. Items unknown to the base follow its own rows, so
    // Note gets Id 6 though its Parent is 2; ref2 lacks Note too and shows 0.
    QCOMPARE(r.Out, QStringLiteral("Id\tParent\tLevel\tType\tOwner\tName\tP_00_Equality\tP_01_Equality\tP_02_Equality\n"
                                   "1\t0\t1\tTable\tdbo\tOrders\t0\t4\t1\n"
                                   "2\t1\t2\tColumns\tdbo\tColumns[]\t0\t4\t1\n"
                                   "3\t2\t3\tColumn\t\tId\t0\t2\t1\n"
                                   "4\t1\t2\tPrimaryKey\tdbo\tPK_Orders\t0\t2\t1\n"
                                   "5\t0\t1\tProcedure\tdbo\tGone\t0\t1\t2\n"
                                   "6\t2\t3\tColumn\t\tNote\t0\t3\t0\n"
                                   "7\t0\t1\tProcedure\tdbo\tNew\t0\t3\t0\n"));
}

void TestCompare::json()
{
    const CliRun r = run({QStringLiteral("--json"), FBase, FRef});
    QCOMPARE(r.Exit, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = doc.array();
    QCOMPARE(rows.size(), 7);
    // Index 2 is the row with Id 3, the column Id. QJsonObject writes its keys sorted, so the
    // compact text can be compared whole; with two sources it ends its equality fields at P_01.
    const QJsonObject column = rows.at(2).toObject();
    QCOMPARE(QJsonDocument(column).toJson(QJsonDocument::Compact),
             QByteArray(R"({"Id":3,"Level":3,"Name":"Id","Owner":"","P_00_Equality":0,"P_01_Equality":2,)"
                        R"("Parent":2,"Type":"Column"})"));
}

void TestCompare::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("one source") << QStringList{QStringLiteral("a.zmx")} << 2 << QStringLiteral("usage: zemra-cli compare");
    // Eleven is the limit, so twelve is the smallest count refused. The exit code is 2, as for
    // wrong usage, and not the 1 of a source that can't be read.
    QTest::newRow("twelve sources") << QStringList(12, QStringLiteral("a.zmx")) << 2
                                    << QStringLiteral("zemra-cli compare: at most eleven databases");
    // BASE and GARBAGE are placeholders that failures() replaces with real paths before the run.
    QTest::newRow("missing file") << QStringList{QStringLiteral("BASE"), QStringLiteral("/nonexistent/x.zmx")} << 1
                                  << QStringLiteral("zemra-cli compare: /nonexistent/x.zmx");
    QTest::newRow("not a snapshot") << QStringList{QStringLiteral("BASE"), QStringLiteral("GARBAGE")} << 1
                                    << QStringLiteral("zemra-cli compare: ");
}

void TestCompare::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString garbage = FDir.filePath(QStringLiteral("garbage.zmx"));
    QFile g(garbage);
    QVERIFY(g.open(QIODevice::WriteOnly));
    // The text breaks off inside an attribute, so the file exists and opens but can't be parsed.
    g.write("<Fields><A Class=");
    g.close();
    args.replaceInStrings(QStringLiteral("BASE"), FBase).replaceInStrings(QStringLiteral("GARBAGE"), garbage);
    const CliRun r = run(args);
    QCOMPARE(r.Exit, exitCode);
    // Just the start is compared, because the rest of the message may carry details of the reader
    // or the system.
    QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
    QCOMPARE(r.Out, QString());
}

QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
