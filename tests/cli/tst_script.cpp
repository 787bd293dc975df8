// zemra-cli script: the change script of the example snapshots against its
// reviewed text, the base-only factory columns a rebuild leaves out, and
// wrong arguments and unreadable sources.
#include "support/clirun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::cli::test;

namespace {

struct Run
{
    int Exit = -1;
    QByteArray Out;
    QString Err;
};

Run Script(const QStringList &AArgs)
{
    const CliRun r = RunCli(QStringList{QStringLiteral("script")} + AArgs);
    return {r.Exit, r.OutBytes, r.Err};
}

// The first line of every script: it is for review, the update deploys.
const QString kFirstLine = QStringLiteral(
    "-- Change scripts for review, object by object: not a runnable deployment (the keys and indexes of rebuilt "
    "tables and the dropped foreign keys are the update's work); use zemra-cli update to bring a database to the "
    "reference.\r\n");

QString Example(const char *AName) { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(AName); }

// The comment lines of a script.
QStringList Comments(const QByteArray &AScript)
{
    QStringList r;
    for (const QString &l : QString::fromUtf8(AScript).split(QStringLiteral("\r\n")))
        if (l.startsWith(QLatin1String("-- ")) && l.contains(QLatin1String(": ")))
            r << l;
    return r;
}

// The CREATE TABLE block of the rebuilt table, up to its closing line.
QString RebuildCreate(const QByteArray &AScript, const QString &ATable)
{
    const QString s = QString::fromUtf8(AScript);
    const qsizetype from = s.indexOf(QLatin1String(" CREATE TABLE [dbo].[Temp_") + ATable + QLatin1String("_]"));
    if (from < 0)
        return QString();
    const qsizetype to = s.indexOf(QLatin1String("\r\n )"), from);
    return s.mid(from, to - from);
}

// A copy of the snapshot AFrom in which the first AOld after AAnchor
// (searched from the start of the text) reads ANew. Empty on failure.
QString ChangedSnapshot(const QString &AFrom, const QString &ATo, const QString &AAnchor, const QString &AOld,
                        const QString &ANew)
{
    QFile f(AFrom);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return QString();
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const qsizetype anchor = text.indexOf(AAnchor);
    const qsizetype at = anchor < 0 ? -1 : text.indexOf(AOld, anchor);
    if (at < 0)
        return QString();
    text.replace(at, AOld.size(), ANew);
    QFile out(ATo);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    out.write("\xFF\xFE");
    out.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return ATo;
}

} // namespace

class TestScript : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    }

    // The reviewed script of the examples: objects in update order, each
    // with its comment line, its change script and a Go line.
    void examplesScript()
    {
        const Run r = Script({Example("shop-base.zmx"), Example("shop-reference.zmx")});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        QFile golden(QStringLiteral(ZEMRA_TEST_DATA "/shop-script.sql.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(r.Out), QString::fromUtf8(golden.readAll()));
    }

    // With the reference as the base, Product's SupplierId exists only in
    // the base: a factory column is left out of the rebuilt table and named
    // in the comment; a column the user added stays.
    void baseOnlyColumns_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("kept");
        QTest::newRow("factory column left out")
            << true
            << "-- Table dbo.Product: Is Not Equal; rebuilt without the base-only factory column SupplierId, whose data "
               "goes with the old table"
            << false;
        QTest::newRow("user's column kept") << false << "-- Table dbo.Product: Is Not Equal" << true;
    }
    void baseOnlyColumns()
    {
        QFETCH(bool, factory);
        QFETCH(QString, comment);
        QFETCH(bool, kept);
        QString base = Example("shop-reference.zmx");
        if (!factory) {
            base = ChangedSnapshot(base, dir.filePath(QStringLiteral("user-column.zmx")),
                                   QStringLiteral("Class=\"TZemra_Table\" Name=\"Product\""),
                                   QStringLiteral("Name=\"SupplierId\" Schema=\"dbo\" Selected=\"True\" IsFactory=\"True\""),
                                   QStringLiteral("Name=\"SupplierId\" Schema=\"dbo\" Selected=\"True\" IsFactory=\"False\""));
            QVERIFY(!base.isEmpty());
        }
        const Run r = Script({base, Example("shop-base.zmx")});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        const QStringList comments = Comments(r.Out);
        const QStringList product = comments.filter(QStringLiteral("-- Table dbo.Product: "));
        QCOMPARE(product, QStringList{comment});
        const QString create = RebuildCreate(r.Out, QStringLiteral("Product"));
        QVERIFY(create.contains(QLatin1String("[Picture] VarBinary(Max) NULL")));
        QCOMPARE(create.contains(QLatin1String("[SupplierId]")), kept);
        QCOMPARE(QString::fromUtf8(r.Out).contains(QLatin1String("INSERT INTO [dbo].[Temp_Product_] ([ProductId], "
                                                                 "[Code], [Title], [Price], [Stock], [Picture], "
                                                                 "[SupplierId])")),
                 kept);
    }

    // A table whose columns are equal has no change script of its own.
    void tableWithEqualColumns()
    {
        const QString current = ChangedSnapshot(
            Example("shop-base.zmx"), dir.filePath(QStringLiteral("index-renamed.zmx")),
            QStringLiteral("Class=\"TZemra_Index\""), QStringLiteral("Name=\"UQ_Customer_Name\""),
            QStringLiteral("Name=\"UQ_Customer_FullName\""));
        QVERIFY(!current.isEmpty());
        const Run r = Script({Example("shop-base.zmx"), current});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        QCOMPARE(QString::fromUtf8(r.Out),
                 kFirstLine
                     + QStringLiteral("-- Table dbo.Customer: Is Not Equal; its columns are equal: the update "
                                      "re-creates its keys, indexes and constraints\r\nGo\r\n"));
    }

    // --help says the same as the first line and points to the update.
    void helpSaysItIsForReview()
    {
        const CliRun r = RunCli({QStringLiteral("--help")});
        QCOMPARE(r.Exit, 0);
        const QString &help = r.Out;
        const qsizetype at = help.indexOf(QLatin1String("\n  script "));
        QVERIFY(at >= 0);
        // The entry runs to the next command's line.
        const qsizetype next = help.indexOf(QRegularExpression(QStringLiteral("\n  \\S")), at + 3);
        const QString entry = help.mid(at, next < 0 ? -1 : next - at).simplified();
        QVERIFY2(entry.contains(QLatin1String("not a runnable deployment")), qPrintable(entry));
        QVERIFY2(entry.contains(QLatin1String("use zemra-cli update")), qPrintable(entry));
    }

    // A line break in a name stays inside the comment line: the rest of the
    // name must not become a statement of the script.
    void nameWithLineBreak()
    {
        const QString current = ChangedSnapshot(
            Example("shop-reference.zmx"), dir.filePath(QStringLiteral("odd-name.zmx")),
            QStringLiteral("Class=\"TZemra_Function\""), QStringLiteral("Name=\"fnSupplierName\""),
            QStringLiteral("Name=\"fnSupplierName&#13;&#10;DROP TABLE [dbo].[Customer]\""));
        QVERIFY(!current.isEmpty());
        const Run r = Script({Example("shop-base.zmx"), current});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        const QStringList lines = QString::fromUtf8(r.Out).split(QStringLiteral("\r\n"));
        QVERIFY(lines.contains(QStringLiteral("-- Function dbo.fnSupplierName  DROP TABLE [dbo].[Customer]: Added To Base")));
        for (const QString &l : lines)
            QVERIFY2(!l.startsWith(QLatin1String("DROP TABLE")), qPrintable(l));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("error");
        const QString usage =
            QStringLiteral("usage: zemra-cli script SOURCE SOURCE (SOURCE: FILE.zmx or --db CONNECTION-STRING)\n");
        const QString missing = dir.filePath(QStringLiteral("missing.zmx"));
        const QString notXml = dir.filePath(QStringLiteral("plain.zmx"));
        QFile f(notXml);
        if (f.open(QIODevice::WriteOnly))
            f.write("no snapshot here\n");
        f.close();
        QTest::newRow("one source") << QStringList{Example("shop-base.zmx")} << 2 << usage;
        QTest::newRow("three sources") << QStringList{Example("shop-base.zmx"), Example("shop-base.zmx"),
                                                      Example("shop-base.zmx")}
                                       << 2 << usage;
        QTest::newRow("unknown option") << QStringList{Example("shop-base.zmx"), "--yes", Example("shop-base.zmx")}
                                        << 2 << "zemra-cli script: unknown option \"--yes\"\n" + usage;
        QTest::newRow("--db without a connection") << QStringList{Example("shop-base.zmx"), "--db"} << 2
                                                   << "zemra-cli script: --db needs a connection string.\n" + usage;
        QTest::newRow("--db without a server") << QStringList{Example("shop-base.zmx"), "--db", "User ID=sa"} << 2
                                               << "zemra-cli script: --db: the connection string names no server "
                                                  "(Data Source=host or host,port).\n" + usage;
        QTest::newRow("missing base") << QStringList{missing, Example("shop-base.zmx")} << 1
                                      << "zemra-cli script: " + missing + ": Cannot open \"" + missing
                                             + "\": No such file or directory\n";
        QTest::newRow("current not a snapshot")
            << QStringList{Example("shop-base.zmx"), notXml} << 1
            << "zemra-cli script: " + notXml
                   + ": The snapshot is not well-formed XML: No document element found (at character 17).\n";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, error);
        const Run r = Script(args);
        QCOMPARE(r.Exit, exit);
        QCOMPARE(r.Err, error);
        QCOMPARE(r.Out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestScript)
#include "tst_script.moc"
