// The update driver against the fake server: a whole run as the list of
// what was sent, the confined wrapper of auxiliary procedures, failures
// and their log records, free names and renames, and completing tables.
#include "support/trees.h"
#include "update/auxiliaryrun.h"
#include "update/datachecks.h"
#include "update/updater.h"

#include "db/dberror.h"
#include "db/fakeconnection.h"
#include "model/defaultrule.h"
#include "model/script.h"
#include "viewer/viewerinfo.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using zemra::db::FakeServer;

namespace {

const QString kCs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S");

// The answers every run needs: the free-name function is made.
void ServerBasics(FakeServer &AServer)
{
    AServer.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    AServer.OnContains("Having Count(*) > 1").Returns("C", {{0}});
}

struct Trees
{
    std::unique_ptr<TZemra_SQLServer> Base = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> Current = NewDatabase(QStringLiteral("Ref"));
    TZemra_Table *BaseOrders = nullptr;
    TZemra_Table *Orders = nullptr;
    TZemra_Index *IxQty = nullptr;
    TZemra_Procedure *Before = nullptr;

    Trees()
    {
        Base->SetConnectionString(kCs);
        BaseOrders = AddTable(Base.get(), QStringLiteral("Orders"));
        AddColumn(BaseOrders, QStringLiteral("Id"), s_dt_Int, 0, true);
        AddProcedure(Base.get(), QStringLiteral("P_Own"), QStringLiteral("CREATE PROCEDURE P_Own AS SELECT 1"));

        Orders = AddTable(Current.get(), QStringLiteral("Orders"));
        AddColumn(Orders, QStringLiteral("Id"), s_dt_Int, 0, true);
        TZemra_Column *qty = AddColumn(Orders, QStringLiteral("Qty"), s_dt_Int);
        IxQty = AddIndex(Orders, QStringLiteral("IX_Qty"), {qty},
                         QStringLiteral("CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)"));
        Before = AddProcedure(Current.get(), QStringLiteral("spAux_DoBeforeUpdate_1"),
                              QStringLiteral("CREATE PROCEDURE spAux_DoBeforeUpdate_1 AS UPDATE Orders SET Id = Id"));
        Before->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoBeforeUpdate));
    }
};

// One entry per event; statements with their line ends shown as "\n".
QString TraceText(const FakeServer &AServer)
{
    QString r;
    for (const QString &t : AServer.Trace())
        r += QString(t).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed() + QLatin1String("\n");
    return r;
}

// The position in the trace of the first event that contains each piece.
QList<int> PositionsIn(const QStringList &ATrace, const QStringList &APieces)
{
    QList<int> r;
    for (const QString &p : APieces) {
        int at = -1;
        for (int i = 0; i < ATrace.size() && at < 0; ++i)
            if (ATrace[i].contains(p))
                at = i;
        r << at;
    }
    return r;
}

TZemra_Rule *AddRule(TZemra_SQLServer *ADb, const QString &AName, const QString &ASQL)
{
    auto r = TZemra_Rule::Create(AName, QStringLiteral("dbo"), QString());
    r->SetSQL_Create(ASQL);
    TZemra_Rule *p = r.get();
    ADb->Items(1)->AddChild(std::move(r));
    return p;
}

void AddTypeScript(TZemra_SQLServer *ADb, TScriptCallType ACallType, const QString &AText)
{
    TZemra_BaseItem *group = nullptr;
    for (int i = 0; i < ADb->Count() && !group; ++i)
        if (dynamic_cast<TZemra_TypeScripts *>(ADb->Items(i)))
            group = ADb->Items(i);
    if (!group)
        group = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(ADb, &TZemra_TypeScript::StaticClass);
    auto script = std::make_unique<TZemra_TypeScript>();
    script->SetKind(skType);
    script->SetCallType(ACallType);
    script->SetSQL_Create(AText);
    group->AddChild(std::move(script));
}

QString LastRecord(const TZemra_Database &ADb)
{
    const auto *rec = ADb.SQLSaver().Last();
    return rec ? rec->CommandText().trimmed() + u'|' + rec->Error() : QString();
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void wrapperTexts();
    void wholeRun();
    void exclusiveOpenFails();
    void serverErrorRollsBack();
    void noFreeNameFunction();
    void duplicateKeyIsLogged();
    void renameItem();
    void changeExistedNotEqualNames();
    void completingTableStopsAtFailure();
    void phasesInOrder();
    void errorAfterCommitKeepsChanges();
    void stopBeforeFirstChange();
    void laterStopIsIgnored();
    void equalTrees();
};

void TestUpdater::wrapperTexts()
{
    Trees t;
    QCOMPARE(AuxiliaryWrapperSQL(*t.Before, QStringLiteral("spAux_DoBeforeUpdate_1_1"), false),
             QStringLiteral("SET NOCOUNT ON\r\nBegin Tran\r\nGo\r\n\r\n"
                            "CREATE PROCEDURE spAux_DoBeforeUpdate_1_1 AS UPDATE Orders SET Id = Id\r\nGo\r\n\r\n"
                            "Exec [dbo].[spAux_DoBeforeUpdate_1_1]\r\n"
                            " IF EXISTS (SELECT name FROM sysobjects WHERE name = 'spAux_DoBeforeUpdate_1_1' AND "
                            "type = 'P') DROP PROCEDURE spAux_DoBeforeUpdate_1_1\r\nRollback Tran\r\nGo\r\n\r\n"));
    QCOMPARE(AuxiliaryWrapperSQL(*t.Before, QStringLiteral("P2"), true),
             QStringLiteral("SET NOCOUNT ON\r\nSAVE TRANSACTION Zemra_AuxiliaryRun\r\nGo\r\n\r\n"
                            "CREATE PROCEDURE P2 AS UPDATE Orders SET Id = Id\r\nGo\r\n\r\n"
                            "Exec [dbo].[P2]\r\n"
                            " IF EXISTS (SELECT name FROM sysobjects WHERE name = 'P2' AND type = 'P') DROP "
                            "PROCEDURE P2\r\nROLLBACK TRANSACTION Zemra_AuxiliaryRun\r\nGo\r\n\r\n"));
}

// Everything inside one transaction that is committed at the end; the
// before-update procedure's wrapper is confined by a save point.
void TestUpdater::wholeRun()
{
    FakeServer server;
    ServerBasics(server);
    server.OnContains("set @Name = 'spAux_DoBeforeUpdate_1'").Returns("Name", {{"spAux_DoBeforeUpdate_1"}});
    server.OnContains("Where [IsUser] = 1 And [Type] = 'Message'").Returns("Id, Type, Value, IsUser",
                                                                          {{4, "Message", "Prices checked", true}});
    Trees t;
    QStringList shown;
    const bool ok = Update(*t.Base, *t.Current, {[&](const QString &m) { shown << m; }});
    QVERIFY(ok);
    QCOMPARE(shown, QStringList());

    const QStringList trace = server.Trace();
    QCOMPARE(trace.first(), QStringLiteral("open exclusive Shop"));
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"commit", "close"}));
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
    for (const QString &s : server.Statements()) {
        // Only a save point may be rolled back inside the update.
        QVERIFY2(!s.contains(QLatin1String("Rollback Tran\r\n")), qPrintable(s));
    }
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- User Message ...|Prices checked"));
    const QString text = TraceText(server);
    const QString golden = ReadGolden(QStringLiteral("update_trace.txt")).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text != golden)
        WriteActual(QStringLiteral("update_trace.txt"), text);
    QCOMPARE(text, golden);
}

void TestUpdater::exclusiveOpenFails()
{
    FakeServer server;
    server.SetOtherSessions(1);
    Trees t;
    QStringList shown;
    QVERIFY(!Update(*t.Base, *t.Current, {[&](const QString &m) { shown << m; }}));
    QCOMPARE(shown, QStringList{Zemra_ExclusiveOpenFailed});
    QVERIFY(server.Statements().isEmpty());
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|(J_Idx = 0)And(Part = 0) Before Load Database"));
}

// A server error in phase 8 undoes everything and names the item and phase.
void TestUpdater::serverErrorRollsBack()
{
    FakeServer server;
    ServerBasics(server);
    server.OnContains("CREATE PROCEDURE P_Own AS SELECT 2").Fails("Invalid object name 'X'.");
    Trees t;
    // The reference has its own form of the base's procedure; phase 8 adds it.
    AddProcedure(t.Current.get(), QStringLiteral("P_Own"), QStringLiteral("CREATE PROCEDURE P_Own AS SELECT 2"));
    try {
        Update(*t.Base, *t.Current);
        QFAIL("no error");
    } catch (const zemra::db::EDbError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Invalid object name 'X'."));
    }
    const QStringList trace = server.Trace();
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"rollback", "close"}));
    QVERIFY(!trace.contains(QStringLiteral("commit")));
    QCOMPARE(LastRecord(*t.Base),
             QStringLiteral("-- Programmer Message ...|(J_Idx = 5)And(Part = 8) Add Other Objects Of New Database(Updating Tables)"));
    // The free-name function is dropped on the way out.
    QVERIFY(server.Statements().filter(QStringLiteral("DROP FUNCTION [dbo].[fnUpdater_GetNewName]")).size() == 1);
}

void TestUpdater::noFreeNameFunction()
{
    FakeServer server;
    server.OnContains("Select Err = @@Error").Returns("Err, Name", {{2714, "fnUpdater_GetNewName"}});
    Trees t;
    QVERIFY(!Update(*t.Base, *t.Current));
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"rollback", "close"}));
    QVERIFY(server.Statements().filter(QStringLiteral("DROP FUNCTION")).isEmpty());
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|(J_Idx = 0)And(Part = 2) After Before Create Script"));
}

void TestUpdater::duplicateKeyIsLogged()
{
    FakeServer server;
    server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    server.OnContains("Having Count(*) > 1").Returns("C", {{1}});
    Trees t;
    QVERIFY(Update(*t.Base, *t.Current));
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"commit", "close"}));
    QVERIFY(server.Statements().filter(QStringLiteral("CREATE UNIQUE INDEX IX_Qty")).isEmpty());
    bool logged = false;
    for (int i = 0; i < t.Base->SQLSaver().Count(); ++i) {
        const auto *rec = t.Base->SQLSaver().Items(i);
        if (rec->Error() == Zemra_DuplicateKeyMessage) {
            QVERIFY(rec->CommandText().contains(QLatin1String("CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)")));
            logged = true;
        }
    }
    QVERIFY(logged);
}

// The server's proposal is used in the current tree: a number is appended
// and the server is asked again. A rule's text follows its new name.
void TestUpdater::renameItem()
{
    FakeServer server;
    server.OnContains("set @Name = 'Price'").Returns("Name", {{"Price_1"}});
    server.OnContains("set @Name = 'Price_11'").Returns("Name", {{"Price_11"}});
    Trees t;
    auto rule = TZemra_Rule::Create(QStringLiteral("Price"), QStringLiteral("dbo"), QString());
    rule->SetSQL_Create(QStringLiteral("CREATE RULE [dbo].[price] AS @price > 0 -- price"));
    TZemra_Rule *r = rule.get();
    t.Base->Items(1)->AddChild(std::move(rule));
    AddTable(t.Current.get(), QStringLiteral("Price_1"));
    t.Base->SetConnectionString(kCs);

    TZemra_Updater u(*t.Base, *t.Current);
    QVERIFY(u.RenameItem(*r));
    QCOMPARE(r->Name(), QStringLiteral("Price_11"));
    QCOMPARE(r->StoredSQL(TZemra_SQLField::Create), QStringLiteral("CREATE RULE [dbo].[Price_11] AS @price > 0 -- price"));
    QCOMPARE(server.Statements().last(), QStringLiteral("EXEC sp_rename N'[dbo].[Price]', N'Price_11', N'object'"));

    // No proposal from the server: nothing is renamed.
    TZemra_Table *orders = t.BaseOrders;
    QVERIFY(!u.RenameItem(*orders));
    QCOMPARE(orders->Name(), QStringLiteral("Orders"));
}

void TestUpdater::changeExistedNotEqualNames()
{
    FakeServer server;
    server.OnMatch("set @Name = '([A-Za-z]+)'").Returns("Name", {{"Moved"}});
    server.OnContains("sp_rename N'[dbo].[Gone]'").Fails("Either the parameter @objname is ambiguous.");
    Trees t;
    TZemra_BaseItem *baseRules = t.Base->Items(1);
    TZemra_BaseItem *curRules = t.Current->Items(1);
    auto add = [](TZemra_BaseItem *g, const QString &n, const QString &sql) {
        auto r = TZemra_Rule::Create(n, QStringLiteral("dbo"), QString());
        r->SetSQL_Create(sql);
        TZemra_Rule *p = r.get();
        g->AddChild(std::move(r));
        return p;
    };
    TZemra_Rule *same = add(baseRules, QStringLiteral("Same"), QStringLiteral("AS @v > 0"));
    TZemra_Rule *changed = add(baseRules, QStringLiteral("Changed"), QStringLiteral("AS @v > 0"));
    TZemra_Rule *gone = add(baseRules, QStringLiteral("Gone"), QStringLiteral("AS @v > 0"));
    add(curRules, QStringLiteral("Same"), QStringLiteral("AS @v > 0"));
    add(curRules, QStringLiteral("Changed"), QStringLiteral("AS @v > 1"));
    AddTable(t.Current.get(), QStringLiteral("Gone"));

    TZemra_Updater u(*t.Base, *t.Current);
    // The failed rename of a member the current group lacks is ignored.
    QVERIFY(u.ChangeExistedNotEqualNames(*baseRules, *curRules));
    QCOMPARE(same->Name(), QStringLiteral("Same"));
    QCOMPARE(changed->Name(), QStringLiteral("Moved"));
    QCOMPARE(gone->Name(), QStringLiteral("Gone"));
    // A failed rename of a member that differs ends with false.
    server.OnContains("sp_rename N'[dbo].[Other]'").Fails("No.");
    add(baseRules, QStringLiteral("Other"), QStringLiteral("AS @v > 0"));
    add(curRules, QStringLiteral("Other"), QStringLiteral("AS @v > 2"));
    QVERIFY(!u.ChangeExistedNotEqualNames(*baseRules, *curRules));
}

// Members are created in order with their settings; the first failure
// stops the table, a warning does not.
void TestUpdater::completingTableStopsAtFailure()
{
    FakeServer server;
    server.OnContains("Having Count(*) > 1").Returns("C", {{0}});
    server.OnContains("IX_A").Fails("Warning: the maximum key length is 900 bytes.");
    server.OnContains("CK_Bad").Fails("The ALTER TABLE statement conflicted.");
    Trees t;
    TZemra_Column *id = dynamic_cast<TZemra_Column *>(t.Orders->Columns()->Items(0));
    TZemra_Index *a = AddIndex(t.Orders, QStringLiteral("IX_A"), {id}, QStringLiteral("CREATE INDEX IX_A ON T (Id)"));
    a->SetUnique(false);
    AddCheck(t.Orders, QStringLiteral("CK_Bad"), QStringLiteral("ALTER TABLE T ADD CONSTRAINT CK_Bad CHECK (1 = 0)"));
    AddCheck(t.Orders, QStringLiteral("CK_Later"), QStringLiteral("ALTER TABLE T ADD CONSTRAINT CK_Later CHECK (1 = 1)"));
    TZemra_Updater u(*t.Base, *t.Current);
    try {
        u.DoAfterCreateForTable(*t.Orders);
        QFAIL("no error");
    } catch (const EZemra_Error &e) {
        QCOMPARE(e.Message(), QStringLiteral("The ALTER TABLE statement conflicted."));
    }
    QStringList sent = server.Statements();
    QCOMPARE(sent.last(), QStringLiteral(" SET ARITHABORT ON\r\n SET QUOTED_IDENTIFIER ON\r\n SET ANSI_NULLS ON\r\n"
                                         "ALTER TABLE T ADD CONSTRAINT CK_Bad CHECK (1 = 0)"));
    QVERIFY(sent.filter(QStringLiteral("CK_Later")).isEmpty());
    QCOMPARE(sent.filter(QStringLiteral("IX_Qty ON")).first(),
             QStringLiteral(" SET ARITHABORT OFF\r\n SET QUOTED_IDENTIFIER ON\r\n SET ANSI_NULLS ON\r\n"
                            "CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)"));
}

// A richer pair of trees: the phases happen in their order, inside the
// transaction, and the marked object after the commit.
void TestUpdater::phasesInOrder()
{
    FakeServer server;
    ServerBasics(server);
    server.OnContains("set @Name = 'R_Diff'").Returns("Name", {{"R_Diff_1"}});
    server.OnMatch("^Exec __Updater__").Returns("M", {{QString()}});
    server.OnContains("Select Res = @Res").Returns("Res", {{0}});
    Trees t;
    AddRule(t.Base.get(), QStringLiteral("R_Diff"), QStringLiteral("CREATE RULE [dbo].[R_Diff] AS @v > 0"));
    AddRule(t.Current.get(), QStringLiteral("R_Diff"), QStringLiteral("CREATE RULE [dbo].[R_Diff] AS @v > 1"));
    AddRule(t.Current.get(), QStringLiteral("R_New"), QStringLiteral("CREATE RULE [dbo].[R_New] AS @v < 9"));
    TZemra_Table *customers = AddTable(t.Current.get(), QStringLiteral("Customers"));
    TZemra_Column *cid = AddColumn(customers, QStringLiteral("Id"), s_dt_Int, 0, true);
    TZemra_Column *ocust = AddColumn(t.Orders, QStringLiteral("CustId"), s_dt_Int);
    AddForeignKey(t.Current.get(), QStringLiteral("FK_Orders"), t.Orders, {ocust}, customers, {cid},
                  QStringLiteral("ALTER TABLE [dbo].[Orders] ADD CONSTRAINT FK_Orders FOREIGN KEY (CustId)"));
    TZemra_Procedure *late = AddProcedure(t.Current.get(), QStringLiteral("P_Late"),
                                          QStringLiteral("CREATE PROCEDURE P_Late AS SELECT 3"));
    late->SetAuxiliary_DoInNewTran(true);
    TZemra_Procedure *newTran = AddProcedure(t.Current.get(), QStringLiteral("spAux_DoInNewTran_1"), QString());
    newTran->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoInNewTran));
    auto *list = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(newTran->AuxiliaryInfo());
    list->Entry(list->Add(QStringLiteral("dbo"), QStringLiteral("P_Late"))).Item = late;
    TZemra_Procedure *after = AddProcedure(t.Current.get(), QStringLiteral("spAux_DoAfterUpdate_1"), QString());
    after->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoAfterUpdate));
    dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(after->AuxiliaryInfo())->Add(QStringLiteral("UPDATE Orders SET Qty = 0"));
    AddTypeScript(t.Current.get(), sctBeforeCreate, QStringLiteral("PRINT 'before'"));
    AddTypeScript(t.Current.get(), sctAfterCreate, QStringLiteral("PRINT 'after'"));

    QVERIFY(Update(*t.Base, *t.Current));
    const QStringList trace = server.Trace();
    const QStringList pieces{"PRINT 'before'",
                             "Create Function [dbo]",
                             "EXEC sp_rename N'[dbo].[R_Diff]', N'R_Diff_1', N'object'",
                             "CREATE RULE [dbo].[R_Diff] AS @v > 1",
                             "CREATE RULE [dbo].[R_New] AS @v < 9",
                             "CREATE TABLE [dbo].[Temp_Orders_]",
                             "CREATE TABLE [dbo].[Customers]",
                             "CREATE UNIQUE INDEX IX_Qty",
                             "Exec __Updater__ForeignKey_RelatedChecker '[dbo].[Orders]', 'CustId'",
                             "Select Res = @Res",
                             "ADD CONSTRAINT FK_Orders FOREIGN KEY",
                             "UPDATE Orders SET Qty = 0",
                             "PRINT 'after'",
                             "drop Procedure __Updater__ForeignKey_RelatedChecker",
                             "DROP FUNCTION [dbo].[fnUpdater_GetNewName]",
                             "commit",
                             "CREATE PROCEDURE P_Late AS SELECT 3",
                             "close"};
    const QList<int> at = PositionsIn(trace, pieces);
    for (int i = 0; i < pieces.size(); ++i) {
        QVERIFY2(at[i] >= 0, qPrintable(pieces[i]));
        if (i > 0)
            QVERIFY2(at[i] > at[i - 1], qPrintable(pieces[i]));
        // Everything before the commit runs inside the one transaction.
        QCOMPARE(trace[at[i]].startsWith(QLatin1String("[tran] ")), i < pieces.indexOf(QStringLiteral("commit")));
    }
    // Marked objects wait for their own step; the new rules are created wrapped.
    QCOMPARE(trace.filter(QStringLiteral("CREATE PROCEDURE P_Late")).size(), 1);
    QCOMPARE(trace[at[4] - 1], QStringLiteral("[tran] BEGIN TRANSACTION"));
    QCOMPARE(trace[at[4] + 1], QStringLiteral("[tran] COMMIT"));
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
}

// An error after the commit reaches the caller; what was committed stays.
void TestUpdater::errorAfterCommitKeepsChanges()
{
    FakeServer server;
    ServerBasics(server);
    server.OnContains("CREATE PROCEDURE P_Late").Fails("Permission denied.");
    Trees t;
    TZemra_Procedure *late = AddProcedure(t.Current.get(), QStringLiteral("P_Late"),
                                          QStringLiteral("CREATE PROCEDURE P_Late AS SELECT 3"));
    late->SetAuxiliary_DoInNewTran(true);
    TZemra_Procedure *newTran = AddProcedure(t.Current.get(), QStringLiteral("spAux_DoInNewTran_1"), QString());
    newTran->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoInNewTran));
    auto *list = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(newTran->AuxiliaryInfo());
    list->Entry(list->Add(QStringLiteral("dbo"), QStringLiteral("P_Late"))).Item = late;
    try {
        Update(*t.Base, *t.Current);
        QFAIL("no error");
    } catch (const zemra::db::EDbError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Permission denied."));
    }
    const QStringList trace = server.Trace();
    QVERIFY(trace.contains(QStringLiteral("commit")));
    QVERIFY(!trace.contains(QStringLiteral("rollback")));
    QCOMPARE(trace.last(), QStringLiteral("close"));
    QVERIFY(!LastRecord(*t.Base).startsWith(QLatin1String("-- Programmer Message")));
}

// A stop asked at the first report ends the run before anything changes.
void TestUpdater::stopBeforeFirstChange()
{
    FakeServer server;
    ServerBasics(server);
    Trees t;
    zemra::viewer::TZemra_ViewerInfo v;
    QStringList titles;
    v.On_BetweenProcess = [&](const QString &ATitle, TZemra_BaseItem *, const TZemra_ItemClass *, const QString &,
                              const QStringList &, int) {
        titles << ATitle;
        return true;
    };
    t.Base->SetViewerInfo(&v);
    QVERIFY(!Update(*t.Base, *t.Current));
    QCOMPARE(titles, QStringList{"Updating Shop"});
    QCOMPARE(server.Trace(), QStringList({"open exclusive Shop", "begin", "rollback", "close"}));
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|(J_Idx = 0)And(Part = 1) Before All Action"));
    t.Base->SetViewerInfo(nullptr);
}

// Once the first change is near, a stop no longer ends the run.
void TestUpdater::laterStopIsIgnored()
{
    FakeServer server;
    ServerBasics(server);
    Trees t;
    zemra::viewer::TZemra_ViewerInfo v;
    int reports = 0;
    v.On_BetweenProcess = [&](const QString &, TZemra_BaseItem *, const TZemra_ItemClass *, const QString &,
                              const QStringList &, int) { return ++reports > 1; };
    t.Base->SetViewerInfo(&v);
    QVERIFY(Update(*t.Base, *t.Current));
    QVERIFY(reports > 10);
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"commit", "close"}));
    t.Base->SetViewerInfo(nullptr);
}

// Equal trees: the table stays, its index and the procedure are dropped
// and made again.
void TestUpdater::equalTrees()
{
    FakeServer server;
    ServerBasics(server);
    std::unique_ptr<TZemra_SQLServer> dbs[2] = {NewDatabase(QStringLiteral("Shop")), NewDatabase(QStringLiteral("Ref"))};
    for (auto &db : dbs) {
        TZemra_Table *t = AddTable(db.get(), QStringLiteral("T"));
        TZemra_Column *id = AddColumn(t, QStringLiteral("Id"), s_dt_Int, 0, true);
        TZemra_Index *ix = AddIndex(t, QStringLiteral("IX_T"), {id}, QStringLiteral("CREATE INDEX IX_T ON [dbo].[T] (Id)"));
        ix->SetUnique(false);
        ix->SetSQL_Drop(QStringLiteral("DROP INDEX [dbo].[T].[IX_T]"));
        AddProcedure(db.get(), QStringLiteral("P"), QStringLiteral("CREATE PROCEDURE P AS SELECT 1"));
    }
    dbs[0]->SetConnectionString(kCs);
    QVERIFY(Update(*dbs[0], *dbs[1]));
    const QStringList sent = server.Statements();
    QVERIFY(sent.filter(QStringLiteral("CREATE TABLE [dbo]")).isEmpty());
    const QList<int> at = PositionsIn(server.Trace(), {"DROP PROCEDURE P", "DROP INDEX [dbo].[T].[IX_T]",
                                                        "CREATE PROCEDURE P AS SELECT 1",
                                                        "CREATE INDEX IX_T ON [dbo].[T] (Id)", "commit"});
    for (int i = 1; i < at.size(); ++i)
        QVERIFY(at[i - 1] >= 0 && at[i] > at[i - 1]);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
