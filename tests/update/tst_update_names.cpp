// Whole updates against a model of the server's object names: objects of
// other owners, names that change their kind, constraint names that move
// to another table, and names holding brackets, quotes and non-Latin
// letters. Each run commits once and leaves the objects the reference
// implies.
#include "support/objectcatalog.h"
#include "support/trees.h"
#include "update/updater.h"

#include "db/dberror.h"
#include "db/fakeconnection.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using zemra::db::FakeServer;

namespace {

const QString kCs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S");

template <class T>
T *AddText(TZemra_BaseItem *ADatabase, const QString &ASchema, const QString &AName, const QString &ASQL)
{
    auto item = TZemra_BaseItem::Create<T>(AName, ASchema);
    item->SetParent(ADatabase);
    item->SetSQL_Create(ASQL);
    // A view keeps the drop text its reader gave it.
    if constexpr (std::is_same_v<T, TZemra_View>)
        item->SetSQL_Drop(TZemra_View::DropText(item->NameFullBracket()));
    T *r = item.get();
    ADatabase->Add(std::move(item));
    return r;
}

TZemra_Table *AddTableIn(TZemra_BaseItem *ADatabase, const QString &ASchema, const QString &AName)
{
    TZemra_Table *t = AddTable(ADatabase, AName);
    t->SetSchema(ASchema);
    return t;
}

// The trees of one case: the base as the server holds it, and the reference.
using Builder = void (*)(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef);

// A procedure of another owner changes; the login's default schema holds
// a namesake of its own that stays as it is.
void OtherOwner(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef)
{
    for (TZemra_SQLServer *d : {&ABase, &ARef})
        AddText<TZemra_Procedure>(d, "dbo", "spLongReport", "CREATE PROCEDURE dbo.spLongReport AS SELECT 0");
    AddText<TZemra_Procedure>(&ABase, "sales", "spLongReport", "CREATE PROCEDURE sales.spLongReport AS SELECT 1");
    AddText<TZemra_Procedure>(&ARef, "sales", "spLongReport", "CREATE PROCEDURE sales.spLongReport AS SELECT 2");
}

// The reference renamed a table and kept the name of its default.
void RenamedTable(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef)
{
    TZemra_Table *old = AddTable(&ABase, "Orders");
    AddColumn(old, "Id", s_dt_Int, 0, true);
    AddDefault(old, "DF_Orders_Qty", AddColumn(old, "Qty", s_dt_Int), "(0)");
    TZemra_Table *renamed = AddTable(&ARef, "OrderRows");
    AddColumn(renamed, "Id", s_dt_Int, 0, true);
    AddDefault(renamed, "DF_Orders_Qty", AddColumn(renamed, "Qty", s_dt_Int), "(0)");
}

// A view became a table of the same name.
void ViewToTable(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef)
{
    AddText<TZemra_View>(&ABase, "dbo", "Totals", "CREATE VIEW Totals AS SELECT 1 AS N");
    AddColumn(AddTable(&ARef, "Totals"), "N", s_dt_Int);
}

// A table became a view of the same name.
void TableToView(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef)
{
    AddColumn(AddTable(&ABase, "Totals"), "N", s_dt_Int);
    AddText<TZemra_View>(&ARef, "dbo", "Totals", "CREATE VIEW Totals AS SELECT 1 AS N");
}

// A procedure became a view of the same name.
void ProcedureToView(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef)
{
    AddText<TZemra_Procedure>(&ABase, "dbo", "Stock", "CREATE PROCEDURE Stock AS SELECT 1");
    AddText<TZemra_View>(&ARef, "dbo", "Stock", "CREATE VIEW Stock AS SELECT 1 AS N");
}

// Names with a closing bracket, a quote and non-Latin letters: a new table
// with its default, and a changed procedure of such an owner.
void AwkwardNames(TZemra_SQLServer &ABase, TZemra_SQLServer &ARef)
{
    TZemra_Table *t = AddTableIn(&ARef, "o'wn", QString::fromUtf8("Zähl]er'Ω"));
    AddColumn(t, "Id", s_dt_Int, 0, true);
    AddDefault(t, QString::fromUtf8("DF_Zähl'Ω"), AddColumn(t, "N", s_dt_Int), "(0)")->SetSchema("o'wn");
    AddText<TZemra_Procedure>(&ABase, "o'wn", QString::fromUtf8("p]Ω"), "CREATE PROCEDURE [o'wn].[p]]Ω] AS SELECT 1");
    AddText<TZemra_Procedure>(&ARef, "o'wn", QString::fromUtf8("p]Ω"), "CREATE PROCEDURE [o'wn].[p]]Ω] AS SELECT 2");
}

} // namespace

Q_DECLARE_METATYPE(Builder)

class TestUpdateNames : public QObject
{
    Q_OBJECT
private slots:
    void runCommitsTheReference_data();
    void runCommitsTheReference();
    void namesAreNeverScript();
};

void TestUpdateNames::runCommitsTheReference_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("never");
    QTest::newRow("procedure of another owner")
        << Builder(&OtherOwner) << QStringList{"dbo.spLongReport P", "sales.spLongReport P"} << QStringList{};
    // The old table keeps its data; its default gave the name way.
    QTest::newRow("renamed table keeps its default's name")
        << Builder(&RenamedTable)
        << QStringList{"dbo.DF_Orders_Qty C", "dbo.DF_Orders_Qty_1 C", "dbo.OrderRows U", "dbo.Orders U"}
        << QStringList{};
    QTest::newRow("view replaced by a table")
        << Builder(&ViewToTable) << QStringList{"dbo.Totals U"} << QStringList{"sp_rename", "CREATE VIEW"};
    // The table keeps its data under a free name.
    QTest::newRow("table replaced by a view")
        << Builder(&TableToView) << QStringList{"dbo.Totals V", "dbo.Totals_1 U"} << QStringList{};
    QTest::newRow("procedure replaced by a view")
        << Builder(&ProcedureToView) << QStringList{"dbo.Stock V"} << QStringList{"CREATE PROCEDURE"};
    QTest::newRow("brackets, quotes, non-Latin letters")
        << Builder(&AwkwardNames)
        << QStringList{QString::fromUtf8("o'wn.DF_Zähl'Ω C"), QString::fromUtf8("o'wn.p]Ω P"),
                       QString::fromUtf8("o'wn.Zähl]er'Ω U")}
        << QStringList{};
}

void TestUpdateNames::runCommitsTheReference()
{
    QFETCH(Builder, build);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, never);
    FakeServer server;
    server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    std::unique_ptr<TZemra_SQLServer> base = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> ref = NewDatabase(QStringLiteral("Ref"));
    base->SetConnectionString(kCs);
    build(*base, *ref);
    ObjectCatalog catalog;
    catalog.AddTree(*base);
    catalog.Attach(server);

    QString error;
    bool ok = false;
    try {
        ok = Update(*base, *ref, {[&](const QString &m) { error = m; }});
    } catch (const zemra::db::EDbError &e) {
        error = e.Message();
    } catch (const EZemra_Error &e) {
        error = e.Message();
    }
    if (!ok)
        for (const QString &t : server.Trace())
            qInfo().noquote() << t;
    QVERIFY2(ok, qPrintable(error));
    const QStringList trace = server.Trace();
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
    QCOMPARE(trace.count(QStringLiteral("commit")), 1);
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"commit", "close"}));
    for (int i = 0; i < base->SQLSaver().Count(); ++i)
        QVERIFY2(base->SQLSaver().Items(i)->Error().isEmpty(), qPrintable(base->SQLSaver().Items(i)->Error()));
    for (const QString &s : server.Statements())
        for (const QString &n : never)
            QVERIFY2(!s.contains(n), qPrintable(s));
    QCOMPARE(catalog.Objects(), objects);
}

// Column names from a reference that hold a command line or a "Go" line
// are names: no local file is read and sent, no batch is cut inside them.
void TestUpdateNames::namesAreNeverScript()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("private.txt"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SECRET-TEXT");
    }
    FakeServer server;
    server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    std::unique_ptr<TZemra_SQLServer> base = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> ref = NewDatabase(QStringLiteral("Ref"));
    base->SetConnectionString(kCs);
    const QString command = QStringLiteral("Name\r\n--<Command> Include ") + secret + QStringLiteral("\r\nX");
    const QString go = QStringLiteral("A\r\nGo\r\nB");
    TZemra_Table *t = AddTable(ref.get(), QStringLiteral("T"));
    AddColumn(t, command, s_dt_Int);
    AddColumn(t, go, s_dt_Int);
    ObjectCatalog catalog;
    catalog.Attach(server);

    QVERIFY(Update(*base, *ref));
    QCOMPARE(server.Trace().count(QStringLiteral("commit")), 1);
    const QStringList creates = server.Statements().filter(QStringLiteral("CREATE TABLE [dbo].[T]"));
    QCOMPARE(creates.size(), 1);
    QVERIFY(creates[0].contains(u'[' + command + u']'));
    QVERIFY(creates[0].contains(u'[' + go + u']'));
    for (const QString &s : server.Statements())
        QVERIFY2(!s.contains(QLatin1String("SECRET-TEXT")), qPrintable(s));
    for (int i = 0; i < base->SQLSaver().Count(); ++i)
        QVERIFY2(!base->SQLSaver().Items(i)->CommandText().trimmed().startsWith(QLatin1String("--<Command>")),
                 qPrintable(base->SQLSaver().Items(i)->CommandText()));
    QCOMPARE(catalog.Objects(), QStringList{"dbo.T U"});
}

QTEST_GUILESS_MAIN(TestUpdateNames)
#include "tst_update_names.moc"
