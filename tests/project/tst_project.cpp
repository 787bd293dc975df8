// Comparison projects: the file form and its round trip, snapshot paths,
// passwords left out, marks by object identity and remembered connections
// (zemra-cli on a project: tests/cli/tst_project.cpp).
#include "project/project.h"

#include "catalog/sourceload.h"
#include "connections/connectionstore.h"
#include "connections/remembered.h"
#include "connections/secretstore.h"
#include "model/baseitem.h"
#include "model/snapshot.h"
#include "viewer/equalitymarks.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra;
using namespace zemra::project;

namespace {

QString example(const char *name) { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(name); }

// Loads shop-base as database 0 and shop-reference as database 1; the marks below count on that
// order. QVERIFY2 returns from this helper only, so after a failed load the failure is recorded
// but the calling test still runs on.
void loadExamples(viewer::TZemra_ViewerInfo &v)
{
    for (const char *f : {"shop-base.zmx", "shop-reference.zmx"}) {
        QString error;
        QVERIFY2(catalog::LoadSourceInto(v, catalog::TZemra_Source{false, example(f)}, catalog::TZemra_LoadOptions(), error),
                 qPrintable(error));
    }
}

// The master-table position of a level-1 object by its name.
int topRow(const viewer::TZemra_ViewerInfo &v, const QString &name)
{
    // The table holds objects and their detail rows together, so the name alone is not enough and
    // the level is checked as well.
    const viewer::RowTable *t = v.DataSets(0);
    for (int p = 0; p < t->rowCount(); ++p)
        if (t->intValue(p, viewer::iiLevel) == 1 && t->textValue(p, viewer::iiName) == name)
            return p;
    // No row has this name. Callers check for a position of 0 or more before they use it as an
    // index.
    return -1;
}

// Gives one snapshot source and one connection source, in that order; databaseSourceFields reads
// the connection as Sources[1]. A new field of the project should get a value here that differs
// from its default, because roundTrip cannot tell a lost field from a kept one when both are the
// default.
ComparisonProject sample()
{
    ComparisonProject p;
    ProjectSource snap;
    snap.Snapshot = QStringLiteral("snaps/base.zmx");
    // The doubled backslash is C++ escaping: the server is SRV\SQL with one. The string also
    // carries a password, which must not reach the project.
    ProjectSource db = SourceOfConnection(
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=SRV\\SQL;Initial Catalog=Shop;User ID=sa;Password=x"));
    p.Sources << snap << db;
    // One filter has a list of values and an empty last text, the other an empty list and the text
    // "not", so empty and filled forms of both go through the file.
    p.Filters << ProjectFilter{-1, QStringLiteral("Type"), {QStringLiteral("Table"), QStringLiteral("View")}, QString()}
              << ProjectFilter{1, QStringLiteral("Equality"), {}, QStringLiteral("not")};
    p.SortDatabase = 1;
    p.SortField = QStringLiteral("Equality");
    p.SortDescending = true;
    p.DifferencesOnly = false;
    // The mark's value is false on purpose: a cleared mark must be stored like a set one and not
    // be dropped as if it were absent.
    p.Marks << ProjectMark{1, QStringLiteral("Selected"), {QStringLiteral("Table dbo.Orders")}, false};
    p.Pinned = 1;
    p.Condensed = false;
    p.LineNumbers = false;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus _data supplies that
// test's rows. The folder tmp is shared by all tests of the class, so each needs file names of its
// own there.
class TestProject : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    // Qt Test runs this first and skips the test functions when it fails, so they can build paths
    // in tmp without checking it.
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void roundTrip()
    {
        const ComparisonProject p = sample();
        const QString file = tmp.filePath(QStringLiteral("a.zmxproj"));
        QString error;
        QVERIFY2(WriteProject(file, p, error), qPrintable(error));
        // q starts from the defaults, so what the comparisons below find beyond those came from
        // the file. A field added to the project needs its own comparison here.
        ComparisonProject q;
        QVERIFY2(ReadProject(file, q, error), qPrintable(error));
        QCOMPARE(q.Sources, p.Sources);
        QCOMPARE(q.Filters, p.Filters);
        QCOMPARE(q.SortDatabase, p.SortDatabase);
        QCOMPARE(q.SortField, p.SortField);
        QCOMPARE(q.SortDescending, p.SortDescending);
        QCOMPARE(q.DifferencesOnly, p.DifferencesOnly);
        QCOMPARE(q.Marks, p.Marks);
        QCOMPARE(q.Pinned, p.Pinned);
        QCOMPARE(q.Condensed, p.Condensed);
        QCOMPARE(q.LineNumbers, p.LineNumbers);
        // Written again, the text is the same: diffs show only real changes.
        QCOMPARE(ProjectText(q), ProjectText(p));
    }

    void databaseSourceFields()
    {
        // The source is copied out, since the project that sample returns is gone after this line.
        const ProjectSource s = sample().Sources[1];
        QVERIFY(s.IsDatabase);
        QCOMPARE(s.Server, QStringLiteral("SRV\\SQL"));
        QCOMPARE(s.Database, QStringLiteral("Shop"));
        QCOMPARE(s.User, QStringLiteral("sa"));
        QCOMPARE(s.Provider, QStringLiteral("SQLOLEDB.1"));
        // The string names a user and a password, so the source is not taken for one with a
        // Windows login.
        QVERIFY(!s.WinNT);
    }

    void noPasswordInTheFile_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("password");
        QTest::newRow("Password pair") << "Provider=SQLOLEDB.1;Data Source=S;Initial Catalog=D;User ID=u;Password=Zx9!secret"
                                       << "Zx9!secret";
        // Inside quotes the semicolon belongs to the value: the password is Qq;77pass, not Qq.
        QTest::newRow("PWD pair, quoted with a semicolon")
            << "Provider=SQLOLEDB.1;Data Source=S;Initial Catalog=D;User ID=u;PWD=\"Qq;77pass\"" << "Qq;77pass";
        // The password comes before the provider and the server, so leaving it out must not depend
        // on its place in the string.
        QTest::newRow("password before the server")
            << "Password=Hidden7788;Provider=SQLOLEDB.1;Data Source=S;Initial Catalog=D;User ID=u" << "Hidden7788";
    }
    void noPasswordInTheFile()
    {
        QFETCH(QString, connection);
        QFETCH(QString, password);
        ComparisonProject p;
        p.Sources << SourceOfConnection(connection);
        const QByteArray text = ProjectText(p);
        // An empty text would contain no password either and pass every check below, so it is
        // ruled out first.
        QVERIFY(!text.isEmpty());
        // Looks for the password plain and in simple encodings: Base64, hex in both cases, StrHex
        // and raw UTF-16 bytes. The last form needs its length given, two bytes per character (20
        // for the 10 of Zx9!secret), because the zero high bytes of Latin letters would end a C
        // string after the first one.
        for (const QByteArray &form :
             {password.toUtf8(), password.toUtf8().toBase64(), password.toUtf8().toHex(), password.toUtf8().toHex().toUpper(),
              model::StrHex(password, true).toUtf8(), QByteArray(reinterpret_cast<const char *>(password.utf16()),
                                                           password.size() * 2)})
            QVERIFY2(!text.contains(form), text.constData());
        // Lower-casing first finds the word in any case, so not even an empty password entry may
        // be written.
        QVERIFY(!text.toLower().contains("password"));
    }

    void snapshotPaths_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("stored");
        QTest::newRow("beside the project") << "/work/p/base.zmx" << "base.zmx";
        QTest::newRow("below it") << "/work/p/snaps/ref.zmx" << "snaps/ref.zmx";
        QTest::newRow("elsewhere") << "/other/ref.zmx" << "/other/ref.zmx";
        // /work/pp starts with the characters of /work/p but is not below it. A plain prefix
        // comparison would wrongly store this path as relative.
        QTest::newRow("a sibling folder") << "/work/pp/ref.zmx" << "/work/pp/ref.zmx";
    }
    // Checks both directions with the same pair: snaps/ref.zmx is stored for
    // /work/p/snaps/ref.zmx, and resolved against the project file it gives the full path again.
    // None of these files is created, so the functions must work on the paths alone.
    void snapshotPaths()
    {
        QFETCH(QString, snapshot);
        QFETCH(QString, stored);
        const QString project = QStringLiteral("/work/p/c.zmxproj");
        QCOMPARE(StoredSnapshotPath(snapshot, project), stored);
        ProjectSource s;
        s.Snapshot = stored;
        QCOMPARE(SnapshotFileOf(s, project), snapshot);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("[sources]\nbase=a.zmx\n") << "is not a comparison project";
        // Valid JSON is not enough: without the format entry the file is refused with the same
        // message as a text that is no JSON.
        QTest::newRow("other JSON") << QByteArray("{\"sources\": []}") << "is not a comparison project";
        // Holds while 9 is above the newest version ReadProject accepts. The format entry is
        // right, so the message must speak of the version.
        QTest::newRow("newer version") << QByteArray("{\"format\": \"zemra-comparison-project\", \"version\": 9}")
                                       << "newer version";
        QTest::newRow("source without a file")
            << QByteArray("{\"format\": \"zemra-comparison-project\", \"version\": 1, \"sources\": [{}]}")
            << "without a snapshot or server";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // All rows write the same file, so the bytes of the row before must be cut off on opening.
        const QString file = tmp.filePath(QStringLiteral("bad.zmxproj"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing writes out the buffered bytes before ReadProject opens the file by itself.
        f.close();
        ComparisonProject p;
        QString error;
        QVERIFY(!ReadProject(file, p, error));
        QVERIFY2(error.contains(message), qPrintable(error));
        // The error text still holds the message of the first refusal, so the check below also
        // shows that a missing file replaces it.
        QVERIFY(!ReadProject(tmp.filePath(QStringLiteral("none.zmxproj")), p, error));
        QVERIFY2(error.contains(QStringLiteral("Cannot read")), qPrintable(error));
    }

    // A mark changed after the load is kept by the object's identity and
    // found again in a fresh load; marks as the load left them are not kept.
    void marksByIdentity()
    {
        viewer::TZemra_ViewerInfo v;
        loadExamples(v);
        MarkBaseline baseline;
        // The baseline must be taken after the load and before the first change, once per
        // database, because Changed reports what differs from it.
        baseline.Capture(v, 0);
        baseline.Capture(v, 1);
        QCOMPARE(baseline.Changed(v), QList<ProjectMark>());

        const int orders = topRow(v, QStringLiteral("Orders"));
        const int view = topRow(v, QStringLiteral("vOrderTotals"));
        QVERIFY(orders >= 0 && view >= 0);
        // As the window sets a mark: on the row and every detail row.
        for (int pos = 0; pos < v.DataSets(0)->rowCount(); ++pos)
            if (RowIdentity(v, pos).first() == QLatin1String("Table dbo.Orders"))
                if (model::TZemra_BaseItem *item = v.ObjectAt(pos, 0); item && !item->IsNull())
                    viewer::ChangeValueOf(item, viewer::iiSelected, QStringLiteral("False"));
        // Changes the other database and another field, so the result must tell both apart.
        viewer::ChangeValueOf(v.ObjectAt(view, 1), viewer::iiWithData, QStringLiteral("True"));
        const QList<ProjectMark> marks = baseline.Changed(v);
        // All rows of Orders were changed, yet one mark is expected for them: a detail row with
        // the same value as its parent adds none. The marks of database 0 come before those of
        // database 1.
        const QList<ProjectMark> expected{
            ProjectMark{0, QStringLiteral("Selected"), {QStringLiteral("Table dbo.Orders")}, false},
            ProjectMark{1, QStringLiteral("WithData"), {QStringLiteral("View dbo.vOrderTotals")}, true}};
        QCOMPARE(marks, expected);
        // A detail row set back on its own is kept after its parent.
        const int firstDetail = [&] {
            // Detail rows are on level 3 and their identity begins with that of their table, which
            // tells the details of Orders from those of other objects.
            for (int pos = orders + 1; pos < v.DataSets(0)->rowCount(); ++pos)
                if (v.DataSets(0)->intValue(pos, viewer::iiLevel) == 3 && RowIdentity(v, pos).first() == "Table dbo.Orders")
                    return pos;
            return -1;
        }();
        // The search starts after the row of Orders, so a hit is at least 1, and -1 for no hit
        // fails here.
        QVERIFY(firstDetail > 0);
        viewer::ChangeValueOf(v.ObjectAt(firstDetail, 0), viewer::iiSelected, QStringLiteral("True"));
        const QList<ProjectMark> withDetail = baseline.Changed(v);
        // The detail now differs from its parent and needs a mark of its own: Orders, the detail,
        // then the view, which makes three.
        QCOMPARE(withDetail.size(), 3);
        QCOMPARE(withDetail[1].Object, RowIdentity(v, firstDetail));
        QVERIFY(withDetail[1].Value);
        viewer::ChangeValueOf(v.ObjectAt(firstDetail, 0), viewer::iiSelected, QStringLiteral("False"));

        viewer::TZemra_ViewerInfo fresh;
        // A second load has its own objects and rows, so the marks can be found here by identity
        // alone.
        loadExamples(fresh);
        QList<ProjectMark> withGone = marks;
        // The same absent table is marked twice, once true and once false, yet it must be reported
        // as missing once. Of the four marks, two give targets.
        withGone << ProjectMark{1, QStringLiteral("Selected"), {QStringLiteral("Table dbo.NoSuchTable")}, true}
                 << ProjectMark{1, QStringLiteral("Selected"), {QStringLiteral("Table dbo.NoSuchTable")}, false};
        QStringList missing;
        const std::vector<MarkTarget> targets = ResolveMarks(fresh, withGone, missing);
        QCOMPARE(missing, QStringList{QStringLiteral("Table dbo.NoSuchTable")});
        QCOMPARE(int(targets.size()), 2);
        // The position is looked up in the fresh viewer, since a target refers to the viewer it
        // was resolved for.
        QCOMPARE(targets[0].Position, topRow(fresh, QStringLiteral("Orders")));
        QCOMPARE(targets[0].FieldKind, int(viewer::iiSelected));
        QCOMPARE(targets[1].Position, topRow(fresh, QStringLiteral("vOrderTotals")));
        QCOMPARE(targets[1].Database, 1);
        QVERIFY(targets[1].Value);
    }

    // Remembered connections give their string with the stored password;
    // a server not remembered is refused by name.
    void resolveSources()
    {
        // The store's file lies in the temporary folder and the secrets stay in memory, so the
        // test leaves the user's own connections alone.
        connections::ConnectionStore store(tmp.filePath(QStringLiteral("connections.ini")));
        connections::MemorySecretStore secrets;
        connections::ConnectionFields fields;
        fields.Server = QStringLiteral("SRV");
        fields.Database = QStringLiteral("Shop");
        fields.UserId = QStringLiteral("sa");
        fields.Password = QStringLiteral("Pw12345");
        const QString cs = connections::ConnectionStringOfFields(fields);
        connections::RememberConnection(store, secrets, fields, cs, QStringLiteral("2026-12-31T10:00:00"),
                                        [](const connections::SecretResult &) {});
        ComparisonProject p;
        ProjectSource snap;
        snap.Snapshot = QStringLiteral("base.zmx");
        // The source made from the connection string carries no password, so the one found below
        // must come from the secret store.
        p.Sources << snap << SourceOfConnection(cs);
        QList<ResolvedSource> sources;
        QString error;
        QVERIFY2(ResolveSourcesWaiting(p, QStringLiteral("/work/p/c.zmxproj"), store, secrets, 1000, sources, error),
                 qPrintable(error));
        QCOMPARE(sources.size(), 2);
        // The relative snapshot is resolved against the folder of the project file, /work/p, and
        // not the current folder.
        QCOMPARE(sources[0].Text, QStringLiteral("/work/p/base.zmx"));
        QVERIFY(sources[1].IsDatabase);
        // The string is split into fields again, so the check does not depend on the order or
        // quoting of its pairs.
        QCOMPARE(connections::FieldsOfConnectionString(sources[1].Text).Password, QStringLiteral("Pw12345"));
        QCOMPARE(connections::FieldsOfConnectionString(sources[1].Text).Server, QStringLiteral("SRV"));

        // Changes the server and keeps the database, so the message must name the pair OTHER/Shop,
        // though a connection to Shop on another server is remembered.
        p.Sources[1].Server = QStringLiteral("OTHER");
        QVERIFY(!ResolveSourcesWaiting(p, QStringLiteral("/work/p/c.zmxproj"), store, secrets, 1000, sources, error));
        QVERIFY2(error.contains(QStringLiteral("OTHER/Shop")), qPrintable(error));
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc file must be included
// here because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
