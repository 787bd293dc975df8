// The folder export: stable bytes, one file per changed object, file names
// that stay inside the folder whatever the object is called, and a forced
// export that touches only the files of the earlier one.
#include "report/folderexport.h"

#include "model/database.h"
#include "model/schematrees.h"
#include "model/snapshot.h"
#include "model/textitems.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace zemra::model;
using namespace zemra::report;

namespace {

// Loads a new tree on every call, so a test can change its database without touching another's.
// The callers use the result unchecked, which needs an example file whose root is a database.
std::unique_ptr<TZemra_Database> Reference()
{
    std::unique_ptr<TZemra_BaseItem> tree = LoadFromFile(QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"));
    return std::unique_ptr<TZemra_Database>(dynamic_cast<TZemra_Database *>(tree.release()));
}

// The SQL names x whatever AName is, so a hostile name reaches the export through the object's
// name and not through its text. Tests that need other SQL set it through the returned pointer.
TZemra_Procedure *AddProcedure(TZemra_BaseItem &ADatabase, const QString &ASchema, const QString &AName)
{
    auto *p = zemra::testsupport::Adopt(&ADatabase, TZemra_BaseItem::Create<TZemra_Procedure>(AName, ASchema));
    p->SetSQL_Create(QStringLiteral("CREATE PROCEDURE x AS SELECT 1"));
    return p;
}

// Every file below ADir by relative path, with its bytes; symbolic links
// are not followed.
std::map<QString, QByteArray> FilesBelow(const QString &ADir)
{
    // Keys are relative to ADir, so the maps of two export folders can be compared directly, and
    // the map keeps them sorted.
    std::map<QString, QByteArray> r;
    // Hidden and system entries are listed too, so a stray dot file counts as a difference.
    QDirIterator it(ADir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        // A file that cannot be opened stays in the map with a marker text, so it still shows up
        // in counts and comparisons.
        r[QDir(ADir).relativeFilePath(f)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return r;
}

// Lists the paths whose bytes differ or that B lacks, then those that only B has; an empty list
// means equal folders. With x=1, y=1 in A and x=2, z=1 in B the result is x, y, z.
QStringList Differing(const std::map<QString, QByteArray> &A, const std::map<QString, QByteArray> &B)
{
    QStringList r;
    for (const auto &[path, bytes] : A)
        if (!B.count(path) || B.at(path) != bytes)
            r << path;
    // Paths in both maps were compared above, so only the new ones are added and none is listed
    // twice.
    for (const auto &[path, bytes] : B)
        if (!A.count(path))
            r << path;
    return r;
}

// Builds the files in memory, then writes them. The outcome is dropped; a test that checks the
// written and removed counts calls WriteExport itself.
bool Export(const TZemra_Database &ADatabase, const QString &ADir, bool AForce, QString &oError)
{
    ExportOutcome outcome;
    return WriteExport(ADir, ExportFiles(ADatabase), AForce, outcome, oError);
}

} // namespace

class TestFolderExport : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    // Qt Test uses one object for all data rows, so the count goes on from row to row and gives
    // each its own folder.
    int hostileRuns = 0;

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    // Two exports of the same snapshot, read twice, are the same bytes;
    // a changed procedure changes its own file only.
    void stableAndOneFilePerObject()
    {
        const QString a = tmp.filePath(QStringLiteral("stable-a")), b = tmp.filePath(QStringLiteral("stable-b")),
                      c = tmp.filePath(QStringLiteral("stable-c"));
        QString error;
        // The temporary database lives until the end of the whole expression, so it outlasts the
        // export. Each call loads the file anew, which shows that the bytes do not depend on one
        // load.
        QVERIFY2(Export(*Reference(), a, false, error), qPrintable(error));
        QVERIFY2(Export(*Reference(), b, false, error), qPrintable(error));
        const std::map<QString, QByteArray> first = FilesBelow(a);
        QCOMPARE(Differing(first, FilesBelow(b)), QStringList());
        QVERIFY(first.count(QStringLiteral("Tables/dbo.Customer.sql")));
        QVERIFY(first.count(QStringLiteral("Procedures/dbo.spCloseOrder.sql")));
        QVERIFY(first.count(QStringLiteral("Types/dbo.Phone.sql")));
        for (const auto &[path, bytes] : first) {
            // Line ends must be a bare line feed, also where the SQL of an object has a carriage
            // return before it.
            QVERIFY2(!bytes.contains('\r'), qPrintable(path));
            QVERIFY2(bytes.endsWith('\n') || bytes.isEmpty(), qPrintable(path));
        }
        QVERIFY(first.at(QStringLiteral("Tables/dbo.Customer.sql")).startsWith("CREATE TABLE [dbo].[Customer]\n"));

        std::unique_ptr<TZemra_Database> changed = Reference();
        TZemra_BaseItem *proc = changed->FindItem(QStringLiteral("spCloseOrder"), QStringLiteral("dbo"), nullptr);
        QVERIFY(proc);
        // Adds a line with a Windows line end. Besides the procedure's own file nothing may
        // change, and the manifest is among the compared files, so it must stay the same when just
        // an object's text changes.
        proc->SetSQL_Create(proc->SQL_Create() + QStringLiteral("\r\n-- closed orders stay"));
        QVERIFY2(Export(*changed, c, false, error), qPrintable(error));
        QCOMPARE(Differing(first, FilesBelow(c)), QStringList{QStringLiteral("Procedures/dbo.spCloseOrder.sql")});
    }

    void stems_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << "dbo" << "Customer" << "dbo.Customer";
        QTest::newRow("non-Latin letters stay") << "dbo" << QString::fromUtf8("Заказ_訂單") << QString::fromUtf8("dbo.Заказ_訂單");
        QTest::newRow("slash") << "dbo" << "a/b" << "dbo.a%2Fb";
        // The dots stay and the slashes are escaped, which leaves one file name without folders.
        // The third dot in a row is the separator after dbo.
        QTest::newRow("parent folder") << "dbo" << "../../x" << "dbo...%2F..%2Fx";
        QTest::newRow("backslash and colon") << "dbo" << "c:\\w" << "dbo.c%3A%5Cw";
        // The length 3 is needed, since without it the string would end at the NUL.
        QTest::newRow("NUL") << "dbo" << QString::fromUtf16(u"a\0b", 3) << "dbo.a%00b";
        // The percent sign is escaped because it starts an escape, and the tilde because it starts
        // the number of a colliding name, as in Foo~2. So 50%~2 becomes 50%25%7E2.
        QTest::newRow("percent and tilde") << "dbo" << "50%~2" << "dbo.50%25%7E2";
        // Escaping the schema's dot keeps the first plain dot as the separator: schema a.b with
        // name c gives a%2Eb.c, while schema a with name b.c gives a.b.c.
        QTest::newRow("dot in the schema") << "a.b" << "c" << "a%2Eb.c";
        // With no schema the name would start with the separator dot, which hides a file on Unix,
        // so that dot is escaped. The blank inside the name stays.
        QTest::newRow("empty schema") << "" << "Before Create" << "%2EBefore Create";
        // Windows reserves con as a device name, also with an extension. Escaping the first
        // letter, 63 in hex, is enough to break the match.
        QTest::newRow("device name") << "con" << "x" << "%63on.x";
        QTest::newRow("trailing blank") << "dbo" << "x " << "dbo.x%20";
    }
    void stems()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QCOMPARE(SafeFileStem(schema, name), stem);
    }

    // Whatever an object is called, its file lands in its kind's folder
    // inside the export, with a name a file system takes.
    void hostileNamesStayInside_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folders") << "dbo" << "../../../outside";
        QTest::newRow("dot dot") << "dbo" << "..";
        QTest::newRow("dot dot schema") << ".." << "..";
        QTest::newRow("absolute") << "dbo" << "/tmp/outside";
        QTest::newRow("backslashes") << "..\\.." << "..\\outside";
        QTest::newRow("colon") << "C:" << "outside";
        QTest::newRow("NUL") << "dbo" << QString::fromUtf16(u"out\0side", 8);
        QTest::newRow("line break") << "dbo" << "out\nside";
        QTest::newRow("very long") << "dbo" << QString(600, u'x');
        // Each pair takes two bytes for the letter in UTF-8 and three for the escaped slash, so
        // 200 pairs make 1000 bytes. The name must be shortened by its bytes, not its characters.
        QTest::newRow("very long, escapes and letters")
            << "dbo" << QString::fromUtf8("ж/").repeated(200);
    }
    void hostileNamesStayInside()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        // The export goes one level below a folder made for this row, so a file that lands beside
        // the export is seen.
        const QString root = tmp.filePath(QStringLiteral("hostile-%1").arg(++hostileRuns));
        QVERIFY(QDir().mkpath(root));
        const QString out = root + QStringLiteral("/out");
        std::unique_ptr<TZemra_Database> db = Reference();
        AddProcedure(*db, schema, name);
        QString error;
        QVERIFY2(Export(*db, out, false, error), qPrintable(error));

        // Nothing beside the export folder, and every file in a kind's folder.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("out")});
        const std::map<QString, QByteArray> files = FilesBelow(out);
        // One file per exported object and one for the manifest. A file written elsewhere, even
        // above root, or two objects sharing one file would make the count too small.
        QCOMPARE(files.size(), ExportFiles(*db).size() + 1);
        int procedures = 0;
        for (const auto &[path, bytes] : files) {
            const QStringList parts = path.split(u'/');
            QVERIFY2(parts.size() == 2 || path == ExportManifestName, qPrintable(path));
            // Common file systems take 255 bytes for one name, so the UTF-8 bytes are counted and
            // not the characters.
            QVERIFY2(parts.last().toUtf8().size() <= 255, qPrintable(path));
            procedures += parts[0] == QLatin1String("Procedures");
        }
        // The reference's three procedures and the new one.
        QCOMPARE(procedures, 4);
    }

    // Names that one case-insensitive file system sees as one file are
    // numbered by their exact names, whatever the tree order.
    void collisionsAreNumbered_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("tree order") << false;
        QTest::newRow("reversed") << true;
    }
    void collisionsAreNumbered()
    {
        QFETCH(bool, reversed);
        std::unique_ptr<TZemra_Database> db = Reference();
        // Capital O sorts before small o, so FOO keeps the plain name and Foo gets ~2 in both
        // rows, whichever was added first.
        const QStringList names = reversed ? QStringList{"Foo", "FOO"} : QStringList{"FOO", "Foo"};
        // The SQL carries the exact name, which shows below which procedure went into which file.
        for (const QString &n : names)
            AddProcedure(*db, QStringLiteral("dbo"), n)->SetSQL_Create(QStringLiteral("CREATE PROCEDURE ") + n);
        std::map<QString, QByteArray> got;
        for (const ExportFile &f : ExportFiles(*db))
            got[f.Path] = f.Content;
        // A path that is absent gives empty bytes here and fails the comparison. The SQL ends
        // without a line break; the export adds it.
        QCOMPARE(got[QStringLiteral("Procedures/dbo.FOO.sql")], QByteArray("CREATE PROCEDURE FOO\n"));
        QCOMPARE(got[QStringLiteral("Procedures/dbo.Foo~2.sql")], QByteArray("CREATE PROCEDURE Foo\n"));
    }

    // An existing folder only with --force, which replaces and removes only
    // the files of the earlier export and stops before writing anything
    // when something else is in the way.
    void forceTouchesOnlyItsOwnFiles()
    {
        // The steps below build on each other: each works with the folder and the database as the
        // step before left them.
        const QString out = tmp.filePath(QStringLiteral("force"));
        QString error;
        std::unique_ptr<TZemra_Database> db = Reference();
        QVERIFY2(Export(*db, out, false, error), qPrintable(error));
        QVERIFY(!Export(*db, out, false, error));
        QVERIFY2(error.contains(QLatin1String("give --force")), qPrintable(error));

        // Writes a file as the user would, by its path inside the export. It is closed when the
        // lambda returns, so the next export sees all its bytes.
        auto put = [&](const QString &APath, const QByteArray &ABytes) {
            QFile f(QDir(out).filePath(APath));
            return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
        };
        QVERIFY(put(QStringLiteral("README.md"), "mine"));
        // This file has the extension of an exported one and lies in a kind's folder, so neither
        // may be enough for the export to take it for its own.
        QVERIFY(put(QStringLiteral("Tables/notes.sql"), "mine too"));

        // One procedure gone, one new one: its file comes, the old one goes.
        TZemra_BaseItem *gone = db->FindItem(QStringLiteral("spCloseOrder"), QStringLiteral("dbo"), nullptr);
        QVERIFY(gone);
        db->RemoveAt(db->IndexOfChild(gone));
        AddProcedure(*db, QStringLiteral("dbo"), QStringLiteral("spNew"));
        ExportOutcome outcome;
        QVERIFY2(WriteExport(out, ExportFiles(*db), true, outcome, error), qPrintable(error));
        // Only the new procedure counts as written: the files of unchanged objects are left out of
        // the figure, even with force.
        QCOMPARE(outcome.Written, 1);
        QCOMPARE(outcome.Removed, 1);
        std::map<QString, QByteArray> files = FilesBelow(out);
        QCOMPARE(files[QStringLiteral("README.md")], QByteArray("mine"));
        QCOMPARE(files[QStringLiteral("Tables/notes.sql")], QByteArray("mine too"));
        QVERIFY(!files.count(QStringLiteral("Procedures/dbo.spCloseOrder.sql")));
        QVERIFY(files.count(QStringLiteral("Procedures/dbo.spNew.sql")));

        // A file of the user where the export would write: nothing changes.
        AddProcedure(*db, QStringLiteral("dbo"), QStringLiteral("spMine"));
        // The file lies exactly where the new procedure would go, and no export wrote it.
        QVERIFY(put(QStringLiteral("Procedures/dbo.spMine.sql"), "user's"));
        TZemra_BaseItem *proc = db->FindItem(QStringLiteral("spNew"), QStringLiteral("dbo"), nullptr);
        // Gives the export a real change to write besides the blocked file. If the check came
        // after the writing began, spNew could already be changed in the comparison below.
        proc->SetSQL_Create(QStringLiteral("CREATE PROCEDURE spNew AS SELECT 2"));
        // Taken after the user's file is in place and before the export, so the comparison covers
        // what the refused export itself did.
        files = FilesBelow(out);
        QVERIFY(!WriteExport(out, ExportFiles(*db), true, outcome, error));
        QVERIFY2(error.contains(QLatin1String("dbo.spMine.sql: in the way")), qPrintable(error));
        QCOMPARE(Differing(files, FilesBelow(out)), QStringList());

        // A kind's folder that is a link elsewhere is not written through.
        const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Clears the first obstacle, so the link is what stops the next export.
        QVERIFY(QFile::remove(QDir(out).filePath(QStringLiteral("Procedures/dbo.spMine.sql"))));
        // The real folder has to go first, because a link cannot be made under a name that is
        // taken.
        QVERIFY(QDir(QDir(out).filePath(QStringLiteral("Views"))).removeRecursively());
        QVERIFY(QFile::link(elsewhere, QDir(out).filePath(QStringLiteral("Views"))));
        QVERIFY(!WriteExport(out, ExportFiles(*db), true, outcome, error));
        QVERIFY2(error.contains(QLatin1String("Views: in the way")), qPrintable(error));
        // The views would have been written into the link's target, so it must still be empty.
        QCOMPARE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

// The tests need files and no windows, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestFolderExport)
#include "tst_folderexport.moc"
