// The update driver against the fake server: a whole run as the list of
// what was sent, the confined wrapper of auxiliary procedures, failures
// and their log records, free names and renames, and completing tables.
#include "support/trees.h"
#include "update/auxiliaryrun.h"
#include "update/datachecks.h"
#include "update/updateplan.h"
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

// Only base trees get this connection string. The reference is compared in memory and none is set
// on it, so what the fake server records comes from work on the base.
const QString kCs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S");

// The answers every run needs: the free-name function is made.
void ServerBasics(FakeServer &AServer)
{
    // An Err of 0 with the name says that the function was created. noFreeNameFunction answers
    // 2714 in its place, and the run then ends in phase 2.
    AServer.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    // The count of duplicate keys is 0, so unique indexes may be created. duplicateKeyIsLogged
    // answers 1 to see the index left out.
    AServer.OnContains("Having Count(*) > 1").Returns("C", {{0}});
}

// The pair most tests start from. The reference adds to Orders the column Qty with a unique index,
// and brings a before-update procedure; P_Own exists only in the base. The raw pointers point into
// the two trees, which own the objects, so they are good only as long as the Trees object lives.
// The order of the additions matters: log records name items by position, and tests expect Orders
// at 3 and the procedure after it at 4 in both trees.
struct Trees
{
    std::unique_ptr<TZemra_SQLServer> Base = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> Current = NewDatabase(QStringLiteral("Ref"));
    // BaseOrders belongs to the base and Orders to the reference. The two must not be mixed up
    // when members or keys are added, since a foreign key takes its columns from its own tree.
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
        // The index text is what the tests look for in the trace, and the key column is passed as
        // well as the text. The tests that work on completing a table use this index as the member
        // to fail or to skip.
        IxQty = AddIndex(Orders, QStringLiteral("IX_Qty"), {qty},
                         QStringLiteral("CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)"));
        Before = AddProcedure(Current.get(), QStringLiteral("spAux_DoBeforeUpdate_1"),
                              QStringLiteral("CREATE PROCEDURE spAux_DoBeforeUpdate_1 AS UPDATE Orders SET Id = Id"));
        // The auxiliary information, not the spAux_ name alone, is set here to give the procedure
        // its kind, and with it its place in phase 1 of the run.
        Before->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoBeforeUpdate));
    }
};

// One entry per event; statements with their line ends shown as "\n".
QString TraceText(const FakeServer &AServer)
{
    // Each event is trimmed and its line ends are unified, so the comparison with a stored text
    // depends neither on how that file was checked out nor on blanks at the end of a statement.
    QString r;
    for (const QString &t : AServer.Trace())
        r += QString(t).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed() + QLatin1String("\n");
    return r;
}

// The position in the trace of the first event that contains each piece.
QList<int> PositionsIn(const QStringList &ATrace, const QStringList &APieces)
{
    // Each search starts again at the top of the trace, not after the last hit. A piece that comes
    // too early therefore gets a smaller position than its predecessor, which is how callers
    // notice wrong order. A piece that is not found gives -1, so callers must check for that
    // before they compare.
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

// Puts a rule into the group at position 1, where the databases from NewDatabase hold their rules.
// The pointer returned is taken before the move and stays owned by the tree.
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
    // The first call for a database creates the group and later ones find it again, so the
    // before-create and after-create scripts of AddRichParts end up side by side in a single
    // group.
    TZemra_BaseItem *group = nullptr;
    for (int i = 0; i < ADb->Count() && !group; ++i)
        if (dynamic_cast<TZemra_TypeScripts *>(ADb->Items(i)))
            group = ADb->Items(i);
    if (!group)
        group = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(ADb, &TZemra_TypeScript::StaticClass);
    auto script = std::make_unique<TZemra_TypeScript>();
    script->SetKind(skType);
    // The call type decides when the script runs: before the first change of the update or after
    // the last one inside the transaction.
    script->SetCallType(ACallType);
    script->SetSQL_Create(AText);
    group->AddChild(std::move(script));
}

// A richer pair: a rule that differs and a new one, a new table with a
// foreign key to it, a foreign key of the base's own, an object for its own
// transaction, an after-update procedure with a statement and both type
// scripts.
void AddRichParts(Trees &t)
{
    // The two forms of R_Diff differ only in the limit, 0 against 1. That is enough for the base's
    // rule to be renamed out of the way and the reference's to be created under the old name.
    AddRule(t.Base.get(), QStringLiteral("R_Diff"), QStringLiteral("CREATE RULE [dbo].[R_Diff] AS @v > 0"));
    AddRule(t.Current.get(), QStringLiteral("R_Diff"), QStringLiteral("CREATE RULE [dbo].[R_Diff] AS @v > 1"));
    AddRule(t.Current.get(), QStringLiteral("R_New"), QStringLiteral("CREATE RULE [dbo].[R_New] AS @v < 9"));
    // At this point Id is the only column of the base's Orders, so item 0 is that column.
    TZemra_Column *bid = dynamic_cast<TZemra_Column *>(t.BaseOrders->Columns()->Items(0));
    // The key refers to its own table. It exists only in the base, so the run has to drop it in
    // phase 3 and make it again in phase 12.
    AddForeignKey(t.Base.get(), QStringLiteral("FK_Own"), t.BaseOrders, {bid}, t.BaseOrders, {bid},
                  QStringLiteral("ALTER TABLE [dbo].[Orders] ADD CONSTRAINT FK_Own FOREIGN KEY (Id)"));
    // The order of these additions fixes the positions that failureInPhase_data expects: with
    // Orders at 3 and the before-update procedure at 4, Customers becomes 5 and FK_Orders 6. A new
    // object put in before them would shift the numbers in the expected log records.
    TZemra_Table *customers = AddTable(t.Current.get(), QStringLiteral("Customers"));
    TZemra_Column *cid = AddColumn(customers, QStringLiteral("Id"), s_dt_Int, 0, true);
    TZemra_Column *ocust = AddColumn(t.Orders, QStringLiteral("CustId"), s_dt_Int);
    AddForeignKey(t.Current.get(), QStringLiteral("FK_Orders"), t.Orders, {ocust}, customers, {cid},
                  QStringLiteral("ALTER TABLE [dbo].[Orders] ADD CONSTRAINT FK_Orders FOREIGN KEY (CustId)"));
    TZemra_Procedure *late = AddProcedure(t.Current.get(), QStringLiteral("P_Late"),
                                          QStringLiteral("CREATE PROCEDURE P_Late AS SELECT 3"));
    // The object is both marked here and named in the list of the spAux_DoInNewTran_1 procedure
    // below. The mark alone is what the step tests use to give an object its own transaction.
    late->SetAuxiliary_DoInNewTran(true);
    TZemra_Procedure *newTran = AddProcedure(t.Current.get(), QStringLiteral("spAux_DoInNewTran_1"), QString());
    newTran->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoInNewTran));
    auto *list = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(newTran->AuxiliaryInfo());
    // Add returns the index of the new entry, and the entry is then tied to the procedure by
    // pointer. The pointer is borrowed from the reference tree, which must outlive the list's use
    // of it.
    list->Entry(list->Add(QStringLiteral("dbo"), QStringLiteral("P_Late"))).Item = late;
    TZemra_Procedure *after = AddProcedure(t.Current.get(), QStringLiteral("spAux_DoAfterUpdate_1"), QString());
    after->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoAfterUpdate));
    // The statement is put straight into the parsed list, so the procedure itself can do without a
    // text. The run sends it in phase 13.
    dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(after->AuxiliaryInfo())->Add(QStringLiteral("UPDATE Orders SET Qty = 0"));
    AddTypeScript(t.Current.get(), sctBeforeCreate, QStringLiteral("PRINT 'before'"));
    AddTypeScript(t.Current.get(), sctAfterCreate, QStringLiteral("PRINT 'after'"));
}

// The answers the richer pair needs besides the basics.
void RichAnswers(FakeServer &AServer)
{
    // The proposal for the differing rule. Without it the run has no free name to move R_Diff to,
    // as renameItem shows for an object with no proposal.
    AServer.OnContains("set @Name = N'R_Diff'").Returns("Name", {{"R_Diff_1"}});
    // The pattern is anchored, so it answers only the calls of the checker and not the statements
    // that create or drop it. A null M means that nothing the key needs is missing; a text there
    // would name the missing table or column.
    AServer.OnMatch("^Exec __Updater__").Returns("M", {{QString()}});
    // Res is the result of the check of the rows: 0 lets the foreign key be made, 1 tells of rows
    // without a match in the base table.
    AServer.OnContains("Select Res = @Res").Returns("Res", {{0}});
}

// A primary key of ATable on AColumns, clustered.
TZemra_PrimaryKey *AddPrimaryKey(TZemra_Table *ATable, const QString &AName, const TZemra_ColumnArray &AColumns)
{
    // The key goes into the table's fixed slot for a primary key, not among its columns or checks.
    // Its columns must belong to the same table, since the key is later written out from their
    // names.
    auto k = TZemra_BaseItem::Create<TZemra_PrimaryKey>(AName, QStringLiteral("dbo"));
    k->SetColumns(AColumns);
    k->SetClustered(true);
    k->SetParent(ATable);
    TZemra_PrimaryKey *r = k.get();
    ATable->SetItems(TZemra_Table::PrimaryKeySlot, std::move(k));
    return r;
}

// The log records whose error is set, as "command|error".
QStringList Errors(const TZemra_Database &ADb)
{
    // Records without an error, such as statements that ran well, are passed over, so a test can
    // compare the whole list with the one error it expects.
    QStringList r;
    for (int i = 0; i < ADb.SQLSaver().Count(); ++i)
        if (const auto *rec = ADb.SQLSaver().Items(i); !rec->Error().isEmpty())
            r << rec->CommandText() + u'|' + rec->Error();
    return r;
}

// The newest record of the log in the form "command|error", or an empty text when nothing was
// logged. After a failed run this is the message with the item's position as J_Idx and the phase
// as Part, which is how tests tell where the run ended.
QString LastRecord(const TZemra_Database &ADb)
{
    const auto *rec = ADb.SQLSaver().Last();
    return rec ? rec->CommandText().trimmed() + u'|' + rec->Error() : QString();
}

} // namespace

// Each test that talks to a server makes its own FakeServer, registers the answers first and then
// runs Update or a single method of TZemra_Updater. The result is read from three places: the
// server's trace of opens, transactions and statements, the log kept by the base's SQLSaver, and
// the return value or exception. A failure can show itself as false or as an exception, depending
// on the phase, so the tests check which of the two it is.
class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void wrapperTexts();
    void wholeRun();
    void exclusiveOpenFails();
    void serverErrorRollsBack();
    void passedErrorThatEndedTheTransaction_data();
    void passedErrorThatEndedTheTransaction();
    void failedCommitRollsBack();
    void failureInPhase_data();
    void failureInPhase();
    void commandLinesInTexts_data();
    void commandLinesInTexts();
    void foreignKeysSkipped_data();
    void foreignKeysSkipped();
    void collidingObjectsTakeFreeNames();
    void rebuildKeepsData();
    void noFreeNameFunction();
    void checkerOfFailedRunIsMadeAgain();
    void duplicateKeyIsLogged();
    void renameItem();
    void changeExistedNotEqualNames();
    void completingTableStopsAtFailure();
    void phasesInOrder();
    void errorAfterCommitKeepsChanges_data();
    void errorAfterCommitKeepsChanges();
    void stopBeforeFirstChange();
    void laterStopIsIgnored();
    void equalTrees();
    void doNotUpdateKeepsBase_data();
    void doNotUpdateKeepsBase();
    void runFollowsSteps();
};

void TestUpdater::wrapperTexts()
{
    Trees t;
    // Without an open transaction the wrapper brings its own: create the procedure, run it, drop
    // it, then roll everything back. The name passed in replaces the one in the stored text, here
    // with _1 added, so the procedure does not clash with one of the same name on the server.
    QCOMPARE(AuxiliaryWrapperSQL(*t.Before, QStringLiteral("spAux_DoBeforeUpdate_1_1"), false),
             QStringLiteral("SET NOCOUNT ON\r\nBegin Tran\r\nGo\r\n\r\n"
                            "CREATE PROCEDURE spAux_DoBeforeUpdate_1_1 AS UPDATE Orders SET Id = Id\r\nGo\r\n\r\n"
                            "Exec [dbo].[spAux_DoBeforeUpdate_1_1]\r\n"
                            " IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[dbo].[spAux_DoBeforeUpdate_1_1]') "
                            "AND type = 'P') DROP PROCEDURE [dbo].[spAux_DoBeforeUpdate_1_1]\r\nRollback Tran\r\nGo\r\n\r\n"));
    // Inside the update a save point takes the place of Begin Tran. A plain Rollback Tran would
    // end the outer transaction with everything done so far, whereas a rollback to the named save
    // point undoes only the work of the wrapper.
    QCOMPARE(AuxiliaryWrapperSQL(*t.Before, QStringLiteral("P2"), true),
             QStringLiteral("SET NOCOUNT ON\r\nSAVE TRANSACTION Zemra_AuxiliaryRun\r\nGo\r\n\r\n"
                            "CREATE PROCEDURE P2 AS UPDATE Orders SET Id = Id\r\nGo\r\n\r\n"
                            "Exec [dbo].[P2]\r\n"
                            " IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[dbo].[P2]') AND type = 'P') "
                            "DROP PROCEDURE [dbo].[P2]\r\nROLLBACK TRANSACTION Zemra_AuxiliaryRun\r\nGo\r\n\r\n"));
}

// Everything inside one transaction that is committed at the end; the
// before-update procedure's wrapper is confined by a save point.
void TestUpdater::wholeRun()
{
    FakeServer server;
    ServerBasics(server);
    // The proposal equals the name that was asked for, so the procedure keeps it in this run.
    server.OnContains("set @Name = N'spAux_DoBeforeUpdate_1'").Returns("Name", {{"spAux_DoBeforeUpdate_1"}});
    // A row that a user's procedure left in the auxiliary table. It comes back as the last log
    // record, "Prices checked", after the run.
    server.OnContains("Where [IsUser] = 1 And [Type] = 'Message'").Returns("Id, Type, Value, IsUser",
                                                                          {{4, "Message", "Prices checked", true}});
    Trees t;
    QStringList shown;
    // The callback takes messages that are meant for the user. A run without trouble must not call
    // it, so the list stays empty.
    const bool ok = Update(*t.Base, *t.Current, {[&](const QString &m) { shown << m; }});
    QVERIFY(ok);
    QCOMPARE(shown, QStringList());

    const QStringList trace = server.Trace();
    QCOMPARE(trace.first(), QStringLiteral("open exclusive Shop"));
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"commit", "close"}));
    // The base's connection is left for ordinary work again.
    QVERIFY(!t.Base->Connection().Exclusive());
    // The exclusive open raises the isolation level for the run. It has to be put back along with
    // the exclusive flag, or later work on the same connection would go on under the update's
    // settings.
    QCOMPARE(t.Base->Connection().Isolation(), zemra::db::IsolationLevel::Unspecified);
    // Transactions sent as SQL text are recorded as statements, so this counts only the begin of
    // the connection itself.
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
    for (const QString &s : server.Statements()) {
        // Only a save point may be rolled back inside the update.
        QVERIFY2(!s.contains(QLatin1String("Rollback Tran\r\n")), qPrintable(s));
    }
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- User Message ...|Prices checked"));
    const QString text = TraceText(server);
    const QString golden = ReadGolden(QStringLiteral("update_trace.txt")).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The differing text is written out before the comparison, because QCOMPARE leaves the
    // function when it fails and the file would then never be made.
    if (text != golden)
        WriteActual(QStringLiteral("update_trace.txt"), text);
    QCOMPARE(text, golden);
}

void TestUpdater::exclusiveOpenFails()
{
    FakeServer server;
    // One other session is enough to refuse the exclusive open. No answers are registered, because
    // the run must end before its first statement.
    server.SetOtherSessions(1);
    Trees t;
    QStringList shown;
    QVERIFY(!Update(*t.Base, *t.Current, {[&](const QString &m) { shown << m; }}));
    // A refused open is reported through the callback and by the return value false, not by an
    // exception, and the log still gets its record, with phase 0.
    QCOMPARE(shown, QStringList{Zemra_ExclusiveOpenFailed});
    QVERIFY(server.Statements().isEmpty());
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|(J_Idx = 0)And(Part = 0) Before Load Database"));
}

// A server error in phase 8 undoes everything and names the item and phase.
void TestUpdater::serverErrorRollsBack()
{
    FakeServer server;
    ServerBasics(server);
    // Only the reference's form with SELECT 2 fails. The base's own form has SELECT 1 and is not
    // touched by this rule.
    server.OnContains("CREATE PROCEDURE P_Own AS SELECT 2").Fails("Invalid object name 'X'.");
    Trees t;
    // The reference has its own form of the base's procedure; phase 8 adds it.
    AddProcedure(t.Current.get(), QStringLiteral("P_Own"), QStringLiteral("CREATE PROCEDURE P_Own AS SELECT 2"));
    try {
        Update(*t.Base, *t.Current);
        // Reached only if Update returns normally. Without it a run that swallowed the error would
        // skip the catch block and its check.
        QFAIL("no error");
    } catch (const zemra::db::EDbError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Invalid object name 'X'."));
    }
    const QStringList trace = server.Trace();
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"rollback", "close"}));
    QVERIFY(!trace.contains(QStringLiteral("commit")));
    // J_Idx is the item's position in its tree. Orders stands at 3 and the before-update procedure
    // at 4, so P_Own, added after them to the reference, is 5.
    QCOMPARE(LastRecord(*t.Base),
             QStringLiteral("-- Programmer Message ...|(J_Idx = 5)And(Part = 8) Add Other Objects Of New Database(Updating Tables)"));
    // The free-name function is dropped on the way out.
    QCOMPARE(server.Statements().filter(QStringLiteral("DROP FUNCTION [dbo].[fnUpdater_GetNewName]")).size(), 1);
}

// An error the update lets pass (completing a table) after which the server
// has no transaction open: nothing more is sent and nothing is committed.
// Only a clear 0 says so; an answer without a count leaves the update going.
void TestUpdater::passedErrorThatEndedTheTransaction_data()
{
    // The outer list holds the rows of the answer and the inner ones their fields, so "no row" and
    // a row with NULL are different cases, and both must leave the run going.
    QTest::addColumn<QList<QVariantList>>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("0") << QList<QVariantList>{{0}} << true;
    QTest::newRow("NULL") << QList<QVariantList>{{QVariant()}} << false;
    QTest::newRow("no row") << QList<QVariantList>{} << false;
    QTest::newRow("1") << QList<QVariantList>{{1}} << false;
}

void TestUpdater::passedErrorThatEndedTheTransaction()
{
    QFETCH(QList<QVariantList>, answer);
    QFETCH(bool, ends);
    FakeServer server;
    ServerBasics(server);
    // The unique index is created while its table is being completed. An error there is shown and
    // passed over, which is the case where the update must ask whether its transaction still
    // exists.
    server.OnContains("IX_Qty ON").Fails("Transaction (Process ID 52) was deadlocked.");
    server.OnContains("Select TranCount = @@TRANCOUNT").Returns("TranCount", answer);
    Trees t;
    QStringList shown;
    QString raised;
    try {
        // In the row with 0 the call throws and control goes straight to the catch block. In the
        // other rows it must return true, although an error was shown on the way.
        QVERIFY(Update(*t.Base, *t.Current, {[&](const QString &m) { shown << m; }}));
    } catch (const EZemra_Error &e) {
        raised = e.Message();
    }
    // The server's message reaches the user in each row, whether or not the run goes on.
    QCOMPARE(shown, QStringList({QStringLiteral("Transaction (Process ID 52) was deadlocked.")}));
    const QStringList trace = server.Trace();
    QCOMPARE(trace.contains(QStringLiteral("commit")), !ends);
    if (!ends) {
        QCOMPARE(raised, QString());
        return;
    }
    // The error raised joins the text about the lost transaction and the server's own message, so
    // the caller learns the cause as well as the consequence.
    QCOMPARE(raised, Zemra_TransactionEnded + QStringLiteral(" Transaction (Process ID 52) was deadlocked."));
    const QStringList sent = server.Statements();
    // The question must come directly after the statement that failed. Any change sent in between
    // would run outside a transaction and could not be rolled back.
    const int asked = int(sent.indexOf(QStringLiteral("Select TranCount = @@TRANCOUNT")));
    // Also excludes position 0, so that the look at the statement before it stays inside the list.
    QVERIFY(asked > 0);
    QVERIFY(sent[asked - 1].contains(QStringLiteral("IX_Qty ON")));
    // Only the clean-up of the update's own helpers follows.
    for (int i = asked + 1; i < sent.size(); ++i)
        QVERIFY2(!sent[i].contains(QStringLiteral("CREATE")) && !sent[i].contains(QStringLiteral("ALTER")),
                 qPrintable(sent[i]));
}

// A commit the server refuses: the update fails with the server's error and
// a rollback follows the commit.
void TestUpdater::failedCommitRollsBack()
{
    FakeServer server;
    ServerBasics(server);
    // All the statements of the run succeed; only the commit is refused.
    server.FailCommit(QStringLiteral("The transaction log for database 'Shop' is full."));
    Trees t;
    QString raised;
    try {
        Update(*t.Base, *t.Current);
    } catch (const zemra::db::EDbError &e) {
        raised = e.Message();
    }
    QCOMPARE(raised, QStringLiteral("The transaction log for database 'Shop' is full."));
    const QStringList trace = server.Trace();
    // The refused commit is still recorded as sent. The rollback after it clears a transaction the
    // server may have kept open, before the connection is closed.
    QCOMPARE(trace.mid(trace.size() - 3), QStringList({"commit", "rollback", "close"}));
    // The commit is not tried a second time.
    QCOMPARE(trace.count(QStringLiteral("commit")), 1);
}

// A failure in any phase before the commit: everything is rolled back, no
// commit is sent, and the last log record names the item, phase and text.
void TestUpdater::failureInPhase_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<QString>("record");
    // A row gives only the position of the item and the number of the phase. The phase's text is
    // taken from UpdatePhaseText, so a change of wording there needs no change here.
    auto row = [](const char *name, const char *failing, bool raises, int idx, int part) {
        QTest::newRow(name) << QString::fromLatin1(failing) << raises
                            << QStringLiteral("-- Programmer Message ...|(J_Idx = %1)And(Part = %2) %3")
                                   .arg(idx).arg(part).arg(UpdatePhaseText(part));
    };
    // This statement is sent only because failureInPhase gives the base a viewer with a
    // before-load script and switches that script on.
    row("0 before-load script", "PRINT 'loading'", true, 0, 0);
    row("1 auxiliary table", "CREATE TABLE ##AuxiliaryTable", true, 0, 1);
    row("1 before-update procedure", "Exec [dbo].[spAux_DoBeforeUpdate_1]", true, 0, 1);
    row("1 before-create script", "PRINT 'before'", true, 0, 1);
    row("2 name-proposal function", "Select Err = @@Error", true, 0, 2);
    // The position is counted in the base, since the key is its own: Orders 3, P_Own 4, FK_Own 5.
    // The phases that work through the reference count there instead, so 5 means Customers in
    // phase 8.
    row("3 drop", "DROP CONSTRAINT FK_Own", true, 5, 3);
    // The one row where Update returns false without an exception: a failed rename is passed back
    // as a result. Its position 1 is that of the group of rules and not of the rule, as in the row
    // for the new rule.
    row("4 rename", "sp_rename N'[dbo].[R_Diff]'", false, 1, 4);
    row("6 new rule", "CREATE RULE [dbo].[R_New]", true, 1, 6);
    row("8 new table", "CREATE TABLE [dbo].[Customers]", true, 5, 8);
    row("8 rebuild", "CREATE TABLE [dbo].[Temp_Orders_]", true, 3, 8);
    row("10 own procedure", "CREATE PROCEDURE P_Own AS SELECT 1", true, 4, 10);
    // Phase 11 does three things for a key: it asks whether the related objects exist, checks the
    // rows, and only then adds the constraint. A failure in any of them names FK_Orders, at
    // position 6 of the reference.
    row("11 relateds check", "Exec __Updater__ForeignKey_RelatedChecker N'[dbo].[Orders]', N'CustId'", true, 6, 11);
    row("11 data check", "d.[CustId] = m.[Id]", true, 6, 11);
    row("11 foreign key", "ADD CONSTRAINT FK_Orders", true, 6, 11);
    row("12 own foreign key", "ADD CONSTRAINT FK_Own", true, 5, 12);
    row("13 after-update statement", "UPDATE Orders SET Qty = 0", true, 0, 13);
    row("13 after-create script", "PRINT 'after'", true, 0, 13);
}

void TestUpdater::failureInPhase()
{
    QFETCH(QString, failing);
    QFETCH(bool, raises);
    QFETCH(QString, record);
    FakeServer server;
    // Registered before the usual answers because both can match the same statement. In the row
    // for the name-proposal function the failing piece is the beginning of the text that
    // ServerBasics answers with success, and the row expects the failure.
    server.OnContains(failing).Fails(QStringLiteral("Server says no."));
    ServerBasics(server);
    RichAnswers(server);
    Trees t;
    AddRichParts(t);
    zemra::viewer::TZemra_ViewerInfo v;
    v.SQL_BeforeLoadDatabase = QStringLiteral("PRINT 'loading'");
    // The tree keeps a pointer to the viewer, which is declared after the trees and so destroyed
    // before them. It is therefore taken off again below, once the run is over.
    t.Base->SetViewerInfo(&v);
    t.Base->SetRunBeforeLoadScript(true);
    QString raised;
    try {
        // In the rows that raise, the exception leaves this line before the result can be checked,
        // so the check counts only for the row with the rename.
        QVERIFY(!Update(*t.Base, *t.Current));
    } catch (const zemra::db::EDbError &e) {
        raised = e.Message();
    }
    t.Base->SetViewerInfo(nullptr);
    QCOMPARE(raised, raises ? QStringLiteral("Server says no.") : QString());
    const QStringList trace = server.Trace();
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"rollback", "close"}));
    QVERIFY(!trace.contains(QStringLiteral("commit")));
    // The failure must not lead to a second attempt: there is one begin, and the rollback at the
    // end belongs to it.
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
    QCOMPARE(LastRecord(*t.Base), record);
    // Nothing meant for after the commit was sent.
    QVERIFY(trace.filter(QStringLiteral("CREATE PROCEDURE P_Late")).isEmpty());
}

// A command line in an object's text is part of the object: it is sent
// with the rest and the run commits. A type script the user wrote is a
// script: an unknown command line stops it, and the run fails and is
// rolled back instead of committing.
void TestUpdater::commandLinesInTexts_data()
{
    // The record is empty where the run has to commit, and otherwise holds the end of the log
    // record expected after the rollback.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("record");
    QTest::newRow("8 new procedure") << "new" << QString();
    QTest::newRow("10 own procedure") << "own" << QString();
    QTest::newRow("1 before-update procedure") << "before" << QString();
    QTest::newRow("1 before-create type script") << "type script" << "(J_Idx = 0)And(Part = 1) " + UpdatePhaseText(1);
}

void TestUpdater::commandLinesInTexts()
{
    QFETCH(QString, where);
    QFETCH(QString, record);
    FakeServer server;
    ServerBasics(server);
    Trees t;
    const QString text = QStringLiteral("CREATE PROCEDURE %1 AS\r\n--<Command> Frobnicate\r\nSELECT 1");
    // Set inside the calls below to the full text that must reach the server unchanged. It stays
    // empty for the before-update procedure and for the type script, which are checked in other
    // ways.
    QString sent;
    if (where == QLatin1String("new"))
        AddProcedure(t.Current.get(), QStringLiteral("P_New"), sent = text.arg(QStringLiteral("P_New")));
    else if (where == QLatin1String("own"))
        t.Base->Items(4)->SetSQL_Create(sent = text.arg(QStringLiteral("P_Own")));
    else if (where == QLatin1String("before"))
        t.Before->SetSQL_Create(text.arg(t.Before->Name()));
    else
        AddTypeScript(t.Current.get(), sctBeforeCreate, QStringLiteral("PRINT 1\r\n--<Command> Frobnicate\r\nPRINT 2"));
    const bool stops = !record.isEmpty();
    QCOMPARE(Update(*t.Base, *t.Current), !stops);
    const QStringList trace = server.Trace();
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({stops ? "rollback" : "commit", "close"}));
    QCOMPARE(trace.contains(QStringLiteral("commit")), !stops);
    // The stop has no server error behind it. Update returns false, and the log record alone tells
    // that it happened in phase 1.
    if (stops)
        QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|") + record);
    // Compares whole statements, so the text must have gone out in one piece. Had the command line
    // split it, no single statement would equal it.
    if (!sent.isEmpty())
        QVERIFY(server.Statements().contains(sent));
    // The wrapper can create the procedure under another name, so only the part of the text after
    // the name is looked for.
    if (where == QLatin1String("before"))
        QVERIFY(!server.Statements().filter(QStringLiteral("AS\r\n--<Command> Frobnicate\r\nSELECT 1")).isEmpty());
}

// Foreign keys that cannot be made are left out with their message block;
// the update still commits.
void TestUpdater::foreignKeysSkipped_data()
{
    // The first three columns build one answer that is unlike the usual ones: the piece of the
    // check it belongs to, the name of its field and the value. The others hold the key that must
    // not be sent and the two texts of its log record.
    QTest::addColumn<QString>("checkPiece");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    // These must be equal to the letter to the texts in AddRichParts, since the test looks for the
    // whole statement in the trace and in the log.
    const QString fkOrders = QStringLiteral("ALTER TABLE [dbo].[Orders] ADD CONSTRAINT FK_Orders FOREIGN KEY (CustId)");
    const QString fkOwn = QStringLiteral("ALTER TABLE [dbo].[Orders] ADD CONSTRAINT FK_Own FOREIGN KEY (Id)");
    // The checker's answer is put into the sentence as it stands. With "Table [dbo].[Customers]"
    // the block reads "Table [dbo].[Customers] not exists in new arrangement!", and the record's
    // error has the name of the key in front of it.
    QTest::newRow("11 relateds missing")
        << "N'[dbo].[Orders]', N'CustId'" << "M" << QVariant(QStringLiteral("Table [dbo].[Customers]")) << fkOrders
        << "Foreign key [FK_Orders]not created becoause Table [dbo].[Customers] not exists in new arrangement!"
        << "Table [dbo].[Customers] not exists in new arrangement!";
    QTest::newRow("11 broken data") << "d.[CustId] = m.[Id]" << "Res" << QVariant(1) << fkOrders
                                    << "There is some data that not exists in base table!"
                                    << "There is some data that not exists in base table!";
    // The same two checks guard the base's own keys in phase 12, which are made again only if the
    // new arrangement still has what they refer to.
    QTest::newRow("12 relateds missing")
        << "N'[dbo].[Orders]', N'Id'" << "M" << QVariant(QStringLiteral(" Column [dbo].[Orders].[Id]")) << fkOwn
        << "Foreign key [FK_Own]not created becoause  Column [dbo].[Orders].[Id] not exists in new arrangement!"
        << " Column [dbo].[Orders].[Id] not exists in new arrangement!";
    QTest::newRow("12 broken data") << "d.[Id] = m.[Id]" << "Res" << QVariant(1) << fkOwn
                                    << "There is some data that not exists in base table!"
                                    << "There is some data that not exists in base table!";
}

void TestUpdater::foreignKeysSkipped()
{
    QFETCH(QString, checkPiece);
    QFETCH(QString, field);
    QFETCH(QVariant, answer);
    QFETCH(QString, skipped);
    QFETCH(QString, error);
    QFETCH(QString, message);
    FakeServer server;
    // Comes before RichAnswers, whose pattern for the checker matches each of its calls and would
    // otherwise answer for this key too. The other key still gets the usual answer and is made.
    server.OnContains(checkPiece).Returns(field, {{answer}});
    ServerBasics(server);
    RichAnswers(server);
    Trees t;
    AddRichParts(t);
    QVERIFY(Update(*t.Base, *t.Current));
    const QStringList trace = server.Trace();
    QVERIFY(trace.contains(QStringLiteral("commit")));
    QVERIFY(!trace.contains(QStringLiteral("rollback")));
    // The key is not sent; the other one is.
    QCOMPARE(trace.filter(skipped).size(), 0);
    // The trace is searched for the key that was not tampered with, to see that skipping one does
    // not end the work on the rest.
    const QString other = skipped.contains(QLatin1String("FK_Own")) ? QStringLiteral("ADD CONSTRAINT FK_Orders")
                                                                     : QStringLiteral("ADD CONSTRAINT FK_Own");
    QCOMPARE(trace.filter(other).size(), 1);
    // The record's command is a message block that carries the statement left out, so a user can
    // find it in the log and run it later. The list must hold this one error and nothing else.
    QCOMPARE(Errors(*t.Base), QStringList{zemra::db::TSQLSaver::MessageBlock(message, skipped) + u'|' + error});
}

// Objects in the way move to names the server proposes: a differing rule
// (phase 4), a base table whose name the reference uses for a column
// (phase 7), and keys whose names are taken (the name-proposal function).
void TestUpdater::collidingObjectsTakeFreeNames()
{
    FakeServer server;
    ServerBasics(server);
    RichAnswers(server);
    // The rule and the table are asked about one at a time with a "set @Name" statement. The keys
    // go through the name-proposal function with owner and name, so their answers match another
    // text.
    server.OnContains("set @Name = N'Archive'").Returns("Name", {{"Archive_1"}});
    server.OnContains("(N'dbo', N'PK_Orders')").Returns("Name", {{"PK_Orders_2"}});
    server.OnContains("(N'dbo', N'PK_Archive')").Returns("Name", {{"PK_Archive_1"}});
    Trees t;
    AddRichParts(t);
    TZemra_Table *archive = AddTable(t.Base.get(), QStringLiteral("Archive"));
    AddPrimaryKey(archive, QStringLiteral("PK_Archive"), {AddColumn(archive, QStringLiteral("No"), s_dt_Int, 0, true)});
    // The column shares its name with the base's table Archive. That alone makes the run move the
    // table aside, although the reference has no table of that name.
    AddColumn(dynamic_cast<TZemra_Table *>(t.Current->FindItem(QStringLiteral("Customers"), QString(), nullptr)),
              QStringLiteral("Archive"), s_dt_Int);
    AddPrimaryKey(t.Orders, QStringLiteral("PK_Orders"),
                  {dynamic_cast<TZemra_Column *>(t.Orders->Columns()->Items(0))});
    QVERIFY(Update(*t.Base, *t.Current));
    // Keeps only renames and primary keys from all that was sent, in the order of sending, so the
    // comparison below covers both the new names and their sequence.
    QStringList moved;
    for (const QString &st : server.Statements())
        if (st.startsWith(QLatin1String("EXEC sp_rename")) || st.contains(QLatin1String("PRIMARY KEY")))
            moved << st.trimmed();
    // The rule moves first, in phase 4, and the table in phase 7. The keys follow later, and the
    // key of the moved table is already built on Archive_1, so the rename must be in the tree
    // before the key's text is made.
    QCOMPARE(moved, QStringList({"EXEC sp_rename N'[dbo].[R_Diff]', N'R_Diff_1', N'object'",
                                 "EXEC sp_rename N'[dbo].[Archive]', N'Archive_1', N'object'",
                                 "SET ARITHABORT ON\r\n SET QUOTED_IDENTIFIER ON\r\n SET ANSI_NULLS ON\r\n"
                                 " Exec('ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders_2] PRIMARY KEY CLUSTERED (\r\n"
                                 "   [Id]\r\n ) ON [PRIMARY]')",
                                 "SET ARITHABORT ON\r\n SET QUOTED_IDENTIFIER ON\r\n SET ANSI_NULLS ON\r\n"
                                 " Exec('ALTER TABLE [dbo].[Archive_1] ADD CONSTRAINT [PK_Archive_1] PRIMARY KEY CLUSTERED (\r\n"
                                 "   [No]\r\n ) ON [PRIMARY]')"}));
    // The new names are written back to the objects in both trees: the table's in the base, the
    // key's in the reference. Statements made later from these trees depend on that.
    QCOMPARE(archive->Name(), QStringLiteral("Archive_1"));
    QCOMPARE(t.Orders->PrimaryKey()->Name(), QStringLiteral("PK_Orders_2"));
}

// A table whose column types changed is rebuilt inside the run: the old
// rows are copied with casts where the types differ, a new NOT NULL column
// is filled through a nullable step, and the keys follow the rebuild.
void TestUpdater::rebuildKeepsData()
{
    FakeServer server;
    ServerBasics(server);
    // A pair with nothing but this table is used instead of Trees, so the recorded trace shows the
    // rebuild without other objects in between.
    std::unique_ptr<TZemra_SQLServer> base = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> current = NewDatabase(QStringLiteral("Ref"));
    base->SetConnectionString(kCs);
    TZemra_Table *b = AddTable(base.get(), QStringLiteral("Orders"));
    AddPrimaryKey(b, QStringLiteral("PK_Orders"), {AddColumn(b, QStringLiteral("Id"), s_dt_Int, 0, true)});
    // Each column covers one case against its partner below: Qty goes from SmallInt to Int, Note
    // from length 10 to 20, and Id stays as it is. Code has no partner, so there are no old values
    // to copy into it.
    AddColumn(b, QStringLiteral("Qty"), s_dt_SmallInt);
    AddColumn(b, QStringLiteral("Note"), s_dt_VarChar, 10);
    TZemra_Table *c = AddTable(current.get(), QStringLiteral("Orders"));
    AddPrimaryKey(c, QStringLiteral("PK_Orders"), {AddColumn(c, QStringLiteral("Id"), s_dt_Int, 0, true)});
    AddColumn(c, QStringLiteral("Qty"), s_dt_Int);
    AddColumn(c, QStringLiteral("Note"), s_dt_VarChar, 20);
    AddColumn(c, QStringLiteral("Code"), s_dt_Int, 0, true);
    QVERIFY(Update(*base, *current));
    const QString text = TraceText(server);
    const QString golden = ReadGolden(QStringLiteral("update_rebuild_trace.txt")).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text != golden)
        WriteActual(QStringLiteral("update_rebuild_trace.txt"), text);
    QCOMPARE(text, golden);
}

// A failed run whose checker procedure could not be dropped before the
// rollback: the rollback removed it, so the next run makes it again.
void TestUpdater::checkerOfFailedRunIsMadeAgain()
{
    FakeServer server;
    // The failure applies to the first drop only; after Then() the statement succeeds. The failing
    // foreign key below works the same way, so the second run meets no errors.
    server.OnContains("drop Procedure __Updater__ForeignKey_RelatedChecker")
        .Fails("The current transaction cannot be committed.")
        .Then();
    server.OnContains("ADD CONSTRAINT FK_Own").Fails("Server says no.").Then();
    ServerBasics(server);
    RichAnswers(server);
    Trees t;
    AddRichParts(t);
    // The error that comes out must be the one of the foreign key. The failed drop during the
    // clean-up must not keep the run from rolling back and closing.
    QVERIFY_THROWS_EXCEPTION(zemra::db::EDbError, Update(*t.Base, *t.Current));
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"rollback", "close"}));
    // Cleared so that the counts below belong to the second run. The server object and the trees
    // are deliberately the same, because a belief left over from the first run that the checker
    // exists would show up as a missing create.
    server.ClearRecording();
    QVERIFY(Update(*t.Base, *t.Current));
    const QStringList sent = server.Statements();
    QCOMPARE(sent.filter(QStringLiteral("Create Procedure __Updater__ForeignKey_RelatedChecker")).size(), 1);
    QCOMPARE(sent.filter(QStringLiteral("drop Procedure __Updater__ForeignKey_RelatedChecker")).size(), 1);
}

void TestUpdater::noFreeNameFunction()
{
    FakeServer server;
    // A number other than 0 in Err means that the function was not made, even though a name comes
    // back with it.
    server.OnContains("Select Err = @@Error").Returns("Err, Name", {{2714, "fnUpdater_GetNewName"}});
    Trees t;
    QVERIFY(!Update(*t.Base, *t.Current));
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"rollback", "close"}));
    // The function never came into being, so the clean-up must not try to drop it.
    QVERIFY(server.Statements().filter(QStringLiteral("DROP FUNCTION")).isEmpty());
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|(J_Idx = 0)And(Part = 2) After Before Create Script"));
}

void TestUpdater::duplicateKeyIsLogged()
{
    FakeServer server;
    // Written out instead of calling ServerBasics, because the count of duplicates has to be 1
    // here and not 0.
    server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    server.OnContains("Having Count(*) > 1").Returns("C", {{1}});
    Trees t;
    // A key that the data cannot hold costs only the index. The run goes on and commits.
    QVERIFY(Update(*t.Base, *t.Current));
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"commit", "close"}));
    QVERIFY(server.Statements().filter(QStringLiteral("CREATE UNIQUE INDEX IX_Qty")).isEmpty());
    // The log is searched as a whole, since other records can follow the one for the index. The
    // record keeps the text of the index that was left out.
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
    // The server knows only its own objects and proposes Price_1, but the reference has a table of
    // that name. A 1 is appended, which makes Price_11, and the server is asked once more for that
    // name.
    server.OnContains("set @Name = N'Price'").Returns("Name", {{"Price_1"}});
    server.OnContains("set @Name = N'Price_11'").Returns("Name", {{"Price_11"}});
    Trees t;
    auto rule = TZemra_Rule::Create(QStringLiteral("Price"), QStringLiteral("dbo"), QString());
    // The word price appears three times. Only the object's name after CREATE RULE may follow the
    // rename; the variable @price and the remark at the end must stay, and the different case of
    // the name must not hide it.
    rule->SetSQL_Create(QStringLiteral("CREATE RULE [dbo].[price] AS @price > 0 -- price"));
    TZemra_Rule *r = rule.get();
    t.Base->Items(1)->AddChild(std::move(rule));
    AddTable(t.Current.get(), QStringLiteral("Price_1"));
    t.Base->SetConnectionString(kCs);

    // The updater is used directly, without Update around it, so there is no run here and no
    // phase: only the questions and the rename are sent.
    TZemra_Updater u(*t.Base, *t.Current);
    QVERIFY(u.RenameItem(*r));
    QCOMPARE(r->Name(), QStringLiteral("Price_11"));
    QCOMPARE(r->StoredSQL(TZemra_SQLField::Create), QStringLiteral("CREATE RULE [dbo].[Price_11] AS @price > 0 -- price"));
    QCOMPARE(server.Statements().last(), QStringLiteral("EXEC sp_rename N'[dbo].[Price]', N'Price_11', N'object'"));

    // No proposal from the server: nothing is renamed.
    TZemra_Table *orders = t.BaseOrders;
    // There is no answer for Orders, so the method returns false and must leave the name in the
    // tree as it was.
    QVERIFY(!u.RenameItem(*orders));
    QCOMPARE(orders->Name(), QStringLiteral("Orders"));
}

void TestUpdater::changeExistedNotEqualNames()
{
    FakeServer server;
    // Proposes the same name for whatever is asked, as long as it consists of letters only.
    server.OnMatch("set @Name = N'([A-Za-z]+)'").Returns("Name", {{"Moved"}});
    // The failure is tied to one object, so the rename of Changed can still succeed in the same
    // pass.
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
    // Three cases in one group: Same has an equal partner and stays, Changed has a partner with
    // another text and moves, and Gone has no partner among the reference's rules.
    TZemra_Rule *same = add(baseRules, QStringLiteral("Same"), QStringLiteral("AS @v > 0"));
    TZemra_Rule *changed = add(baseRules, QStringLiteral("Changed"), QStringLiteral("AS @v > 0"));
    TZemra_Rule *gone = add(baseRules, QStringLiteral("Gone"), QStringLiteral("AS @v > 0"));
    add(curRules, QStringLiteral("Same"), QStringLiteral("AS @v > 0"));
    add(curRules, QStringLiteral("Changed"), QStringLiteral("AS @v > 1"));
    // The name of the base's rule is taken by a table in the reference. That is why a rename is
    // tried for a rule that has no partner in its own group.
    AddTable(t.Current.get(), QStringLiteral("Gone"));

    TZemra_Updater u(*t.Base, *t.Current);
    // The failed rename of a member the current group lacks is ignored.
    QVERIFY(u.ChangeExistedNotEqualNames(*baseRules, *curRules));
    QCOMPARE(same->Name(), QStringLiteral("Same"));
    QCOMPARE(changed->Name(), QStringLiteral("Moved"));
    // After a failed rename the tree must go on showing the name that the server still has.
    QCOMPARE(gone->Name(), QStringLiteral("Gone"));
    // A failed rename of a member that differs ends with false.
    server.OnContains("sp_rename N'[dbo].[Other]'").Fails("No.");
    add(baseRules, QStringLiteral("Other"), QStringLiteral("AS @v > 0"));
    add(curRules, QStringLiteral("Other"), QStringLiteral("AS @v > 2"));
    // Other has a partner that needs its name, so this failure cannot be passed over: the new rule
    // could not be created while the old one holds the name.
    QVERIFY(!u.ChangeExistedNotEqualNames(*baseRules, *curRules));
}

// Members are created in order with their settings; the first failure
// stops the table, a warning does not.
void TestUpdater::completingTableStopsAtFailure()
{
    FakeServer server;
    server.OnContains("Having Count(*) > 1").Returns("C", {{0}});
    // Told from a real failure by the message, which begins with "Warning:". The members after
    // IX_A must still be sent.
    server.OnContains("IX_A").Fails("Warning: the maximum key length is 900 bytes.");
    server.OnContains("CK_Bad").Fails("The ALTER TABLE statement conflicted.");
    Trees t;
    TZemra_Column *id = dynamic_cast<TZemra_Column *>(t.Orders->Columns()->Items(0));
    TZemra_Index *a = AddIndex(t.Orders, QStringLiteral("IX_A"), {id}, QStringLiteral("CREATE INDEX IX_A ON T (Id)"));
    // With the unique flag cleared the index matches its text, which has no UNIQUE in it. IX_Qty
    // remains the unique one in this table.
    a->SetUnique(false);
    // Two checks after one another: the first fails, so the second shows whether the work on the
    // table really stopped there.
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
    // The failing check is the last statement of all, and it carries its settings in the same
    // batch. Checks are sent with ARITHABORT ON, while the index further down is sent with it OFF.
    QCOMPARE(sent.last(), QStringLiteral(" SET ARITHABORT ON\r\n SET QUOTED_IDENTIFIER ON\r\n SET ANSI_NULLS ON\r\n"
                                         "ALTER TABLE T ADD CONSTRAINT CK_Bad CHECK (1 = 0)"));
    QVERIFY(sent.filter(QStringLiteral("CK_Later")).isEmpty());
    QCOMPARE(sent.filter(QStringLiteral("IX_Qty ON")).first(),
             QStringLiteral(" SET ARITHABORT OFF\r\n SET QUOTED_IDENTIFIER ON\r\n SET ANSI_NULLS ON\r\n"
                            "CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)"));

    // A command line in a member's text is text: the member is sent whole.
    Trees t2;
    AddCheck(t2.Orders, QStringLiteral("CK_Cmd"),
             QStringLiteral("ALTER TABLE T ADD CONSTRAINT CK_Cmd CHECK (1 = 1)\r\n--<Command> Frobnicate\r\nGo"));
    TZemra_Updater u2(*t2.Base, *t2.Current);
    // Drops the statements of the first table, so the search below can only find what was sent for
    // the second pair.
    server.ClearRecording();
    u2.DoAfterCreateForTable(*t2.Orders);
    QVERIFY(!server.Statements().filter(QStringLiteral("CK_Cmd CHECK (1 = 1)\r\n--<Command> Frobnicate")).isEmpty());
}

// A richer pair of trees: the phases happen in their order, inside the
// transaction, and the marked object after the commit.
void TestUpdater::phasesInOrder()
{
    FakeServer server;
    ServerBasics(server);
    RichAnswers(server);
    Trees t;
    AddRichParts(t);

    QVERIFY(Update(*t.Base, *t.Current));
    const QStringList trace = server.Trace();
    // The "Before Create" script follows the auxiliary table and the
    // before-update procedure and comes before the first change; the
    // "After Create" script follows the after-update statements and is the
    // last change inside the transaction.
    const QStringList pieces{"CREATE TABLE ##AuxiliaryTable",
                             "Exec [dbo].[spAux_DoBeforeUpdate_1]",
                             "PRINT 'before'",
                             "Create Function [dbo]",
                             "DROP CONSTRAINT FK_Own",
                             "EXEC sp_rename N'[dbo].[R_Diff]', N'R_Diff_1', N'object'",
                             "CREATE RULE [dbo].[R_Diff] AS @v > 1",
                             "CREATE RULE [dbo].[R_New] AS @v < 9",
                             "CREATE TABLE [dbo].[Temp_Orders_]",
                             "CREATE TABLE [dbo].[Customers]",
                             "CREATE UNIQUE INDEX IX_Qty",
                             "Exec __Updater__ForeignKey_RelatedChecker N'[dbo].[Orders]', N'CustId'",
                             "Select Res = @Res",
                             "ADD CONSTRAINT FK_Orders FOREIGN KEY",
                             "ADD CONSTRAINT FK_Own FOREIGN KEY",
                             "UPDATE Orders SET Qty = 0",
                             "PRINT 'after'",
                             "drop Procedure __Updater__ForeignKey_RelatedChecker",
                             "DROP FUNCTION [dbo].[fnUpdater_GetNewName]",
                             "commit",
                             "CREATE PROCEDURE P_Late AS SELECT 3",
                             "close"};
    // The positions are compared pair by pair: each piece must be present and come after the one
    // before it. A piece that is missing is reported by its own text.
    const QList<int> at = PositionsIn(trace, pieces);
    for (int i = 0; i < pieces.size(); ++i) {
        QVERIFY2(at[i] >= 0, qPrintable(pieces[i]));
        // The first piece has nothing before it to be compared with.
        if (i > 0)
            QVERIFY2(at[i] > at[i - 1], qPrintable(pieces[i]));
        // Everything before the commit runs inside the one transaction.
        QCOMPARE(trace[at[i]].startsWith(QLatin1String("[tran] ")), i < pieces.indexOf(QStringLiteral("commit")));
    }
    // Marked objects wait for their own step; the new rules are created wrapped.
    QCOMPARE(trace.filter(QStringLiteral("CREATE PROCEDURE P_Late")).size(), 1);
    // The entries directly around the rule must be its own BEGIN TRANSACTION and COMMIT. Both are
    // statements within the outer transaction, where such a COMMIT only lowers the nesting count
    // and makes nothing permanent.
    const int newRule = pieces.indexOf(QStringLiteral("CREATE RULE [dbo].[R_New] AS @v < 9"));
    QCOMPARE(trace[at[newRule] - 1], QStringLiteral("[tran] BEGIN TRANSACTION"));
    QCOMPARE(trace[at[newRule] + 1], QStringLiteral("[tran] COMMIT"));
    // Counts the begin of the connection only; the wrapping statement is recorded as "[tran] BEGIN
    // TRANSACTION" and is not equal to it.
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
}

// An error after the commit reaches the caller; what was committed stays.
// A command line in the text sent there is text, not an error.
void TestUpdater::errorAfterCommitKeepsChanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("server error") << "CREATE PROCEDURE P_Late AS SELECT 3" << "Permission denied.";
    QTest::newRow("command line in the text") << "CREATE PROCEDURE P_Late AS\r\n--<Command> Frobnicate\r\nSELECT 3"
                                              << QString();
}

void TestUpdater::errorAfterCommitKeepsChanges()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    FakeServer server;
    ServerBasics(server);
    // Registered for both rows but met only in the first. In the second the command line stands
    // between AS and SELECT 3, so the text does not match and the procedure is created.
    server.OnContains("CREATE PROCEDURE P_Late AS SELECT 3").Fails("Permission denied.");
    Trees t;
    TZemra_Procedure *late = AddProcedure(t.Current.get(), QStringLiteral("P_Late"), text);
    late->SetAuxiliary_DoInNewTran(true);
    TZemra_Procedure *newTran = AddProcedure(t.Current.get(), QStringLiteral("spAux_DoInNewTran_1"), QString());
    newTran->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoInNewTran));
    auto *list = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(newTran->AuxiliaryInfo());
    // As in the richer pair, the object is marked and also entered in the list, so it is left for
    // the step after the commit.
    list->Entry(list->Add(QStringLiteral("dbo"), QStringLiteral("P_Late"))).Item = late;
    QString raised;
    try {
        Update(*t.Base, *t.Current);
    } catch (const zemra::db::EDbError &e) {
        // Both kinds of error are caught, so an unexpected one shows up as a difference in the
        // comparison below instead of ending the test with an exception.
        raised = e.Message();
    } catch (const EZemra_Error &e) {
        raised = e.Message();
    }
    QCOMPARE(raised, error);
    const QStringList trace = server.Trace();
    QVERIFY(trace.contains(QStringLiteral("commit")));
    // By the time the procedure fails, the update itself is already permanent, so there is no
    // transaction left to roll back.
    QVERIFY(!trace.contains(QStringLiteral("rollback")));
    QCOMPARE(trace.last(), QStringLiteral("close"));
    // The record with position and phase is written for runs that end before the commit. It must
    // be absent here, since the update as such succeeded.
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
        // Returning true asks the run to stop. The title is recorded first, so the list shows how
        // many reports were made before the stop took hold.
        titles << ATitle;
        return true;
    };
    t.Base->SetViewerInfo(&v);
    QVERIFY(!Update(*t.Base, *t.Current));
    QCOMPARE(titles, QStringList{"Updating Shop"});
    // The full trace, not just its end: between begin and rollback no statement was sent at all.
    QCOMPARE(server.Trace(), QStringList({"open exclusive Shop", "begin", "rollback", "close"}));
    QCOMPARE(LastRecord(*t.Base), QStringLiteral("-- Programmer Message ...|(J_Idx = 0)And(Part = 1) Before All Action"));
    // The viewer is destroyed before the trees, so the base must not keep its pointer to it.
    t.Base->SetViewerInfo(nullptr);
}

// Once the first change is near, a stop no longer ends the run.
void TestUpdater::laterStopIsIgnored()
{
    FakeServer server;
    ServerBasics(server);
    Trees t;
    zemra::viewer::TZemra_ViewerInfo v;
    // The first report answers false and lets the run pass the point where it can be stopped. Each
    // later one answers true, which must have no effect.
    int reports = 0;
    v.On_BetweenProcess = [&](const QString &, TZemra_BaseItem *, const TZemra_ItemClass *, const QString &,
                              const QStringList &, int) { return ++reports > 1; };
    t.Base->SetViewerInfo(&v);
    QVERIFY(Update(*t.Base, *t.Current));
    // Shows that the callback went on being called and that a stop was asked for many times, so
    // the commit is not just the result of a silent run.
    QVERIFY(reports > 10);
    QCOMPARE(server.Trace().mid(server.Trace().size() - 2), QStringList({"commit", "close"}));
    t.Base->SetViewerInfo(nullptr);
}

// Equal trees: the table stays, its constraints, the foreign key and the
// procedure are dropped and made again.
void TestUpdater::equalTrees()
{
    FakeServer server;
    ServerBasics(server);
    RichAnswers(server);
    // Both trees come from the same loop with the same texts, so a difference between them cannot
    // arise by accident when the test is changed.
    std::unique_ptr<TZemra_SQLServer> dbs[2] = {NewDatabase(QStringLiteral("Shop")), NewDatabase(QStringLiteral("Ref"))};
    for (auto &db : dbs) {
        TZemra_Table *t = AddTable(db.get(), QStringLiteral("T"));
        TZemra_Column *id = AddColumn(t, QStringLiteral("Id"), s_dt_Int, 0, true);
        TZemra_Index *ix = AddIndex(t, QStringLiteral("IX_T"), {id}, QStringLiteral("CREATE INDEX IX_T ON [dbo].[T] (Id)"));
        ix->SetUnique(false);
        // The drop text is given here because the trace is searched for it: the index has to be
        // removed and made again although nothing in it changed.
        ix->SetSQL_Drop(QStringLiteral("DROP INDEX [dbo].[T].[IX_T]"));
        AddCheck(t, QStringLiteral("CK_T"), QStringLiteral("ALTER TABLE [dbo].[T] ADD CONSTRAINT CK_T CHECK (Id > 0)"));
        AddProcedure(db.get(), QStringLiteral("P"), QStringLiteral("CREATE PROCEDURE P AS SELECT 1"));
        AddForeignKey(db.get(), QStringLiteral("FK_T"), t, {id}, t, {id},
                      QStringLiteral("ALTER TABLE [dbo].[T] ADD CONSTRAINT FK_T FOREIGN KEY (Id)"));
    }
    dbs[0]->SetConnectionString(kCs);
    QVERIFY(Update(*dbs[0], *dbs[1]));
    const QStringList sent = server.Statements();
    // None of these may be sent: the rows stay where they are, and no table is rebuilt, altered or
    // renamed.
    for (const char *tableChange : {"CREATE TABLE [dbo]", "DROP TABLE [dbo]", "ALTER COLUMN", "sp_rename"})
        QVERIFY2(sent.filter(QLatin1String(tableChange)).isEmpty(), tableChange);
    // The foreign key goes first and comes back last, because it depends on the table's other
    // parts. The check and the index are dropped together in one statement, so they appear as one
    // piece.
    const QList<int> at = PositionsIn(server.Trace(), {"DROP CONSTRAINT FK_T", "DROP PROCEDURE [dbo].[P]",
                                                        "DROP CONSTRAINT [CK_T]\r\nDROP INDEX [dbo].[T].[IX_T]",
                                                        "CREATE PROCEDURE P AS SELECT 1",
                                                        "CREATE INDEX IX_T ON [dbo].[T] (Id)",
                                                        "ADD CONSTRAINT CK_T CHECK (Id > 0)",
                                                        "ADD CONSTRAINT FK_T FOREIGN KEY (Id)", "commit"});
    // Starts at 1 and tests the position before it as well, so a missing first piece is noticed
    // too.
    for (int i = 1; i < at.size(); ++i)
        QVERIFY(at[i - 1] >= 0 && at[i] > at[i - 1]);
}

// Objects marked do-not-update in either tree keep the base's definition:
// dropped with the rest, they are made again from the base, and the
// reference's form is never sent. Marked objects the base lacks are not
// made; a marked foreign key of the base alone comes back too.
void TestUpdater::doNotUpdateKeepsBase_data()
{
    QTest::addColumn<bool>("markBase");
    QTest::addColumn<bool>("markCurrent");
    QTest::newRow("both") << true << true;
    QTest::newRow("base") << true << false;
    QTest::newRow("reference") << false << true;
}

void TestUpdater::doNotUpdateKeepsBase()
{
    QFETCH(bool, markBase);
    QFETCH(bool, markCurrent);
    FakeServer server;
    ServerBasics(server);
    RichAnswers(server);
    std::unique_ptr<TZemra_SQLServer> dbs[2] = {NewDatabase(QStringLiteral("Shop")), NewDatabase(QStringLiteral("Ref"))};
    dbs[0]->SetConnectionString(kCs);
    const char *side[2] = {"Base", "Ref"};
    for (int d = 0; d < 2; ++d) {
        // The marks of the row apply to the three objects that both trees have. The two objects
        // that only one tree has are marked in every row.
        const bool mark = d == 0 ? markBase : markCurrent;
        TZemra_Table *k = AddTable(dbs[d].get(), QStringLiteral("K"));
        TZemra_Column *id = AddColumn(k, QStringLiteral("Id"), s_dt_Int, 0, true);
        // The extra column makes the reference's table differ. Without the mark the table would
        // have to change, and the trace must show no sign of that.
        if (d == 1)
            AddColumn(k, QStringLiteral("X"), s_dt_Int);
        // The tree's name is part of each text, so the trace shows which side an object was made
        // from.
        const QString ix = QStringLiteral("IX_K_%1").arg(QLatin1String(side[d]));
        TZemra_Index *i = AddIndex(k, ix, {id}, QStringLiteral("CREATE INDEX %1 ON [dbo].[K] (Id)").arg(ix));
        i->SetUnique(false);
        i->SetSQL_Drop(QStringLiteral("DROP INDEX [dbo].[K].[%1]").arg(ix));
        TZemra_Procedure *p = AddProcedure(dbs[d].get(), QStringLiteral("P_Keep"),
                                           QStringLiteral("CREATE PROCEDURE P_Keep AS SELECT '%1'").arg(QLatin1String(side[d])));
        // The remark at the end does not alter the key; it only makes the two forms
        // distinguishable.
        TZemra_ForeignKey *fk = AddForeignKey(dbs[d].get(), QStringLiteral("FK_K"), k, {id}, k, {id},
                                              QStringLiteral("ALTER TABLE [dbo].[K] ADD CONSTRAINT FK_K FOREIGN KEY (Id) -- %1")
                                                  .arg(QLatin1String(side[d])));
        for (TZemra_BaseItem *item : std::initializer_list<TZemra_BaseItem *>{k, p, fk})
            item->SetAuxiliary_DoNotUpdate(mark);
        // One marked object on each side without a partner: FK_Only has to be made again from the
        // base, and P_Ref must never reach the server.
        if (d == 0)
            AddForeignKey(dbs[d].get(), QStringLiteral("FK_Only"), k, {id}, k, {id},
                          QStringLiteral("ALTER TABLE [dbo].[K] ADD CONSTRAINT FK_Only FOREIGN KEY (Id)"))
                ->SetAuxiliary_DoNotUpdate(true);
        else
            AddProcedure(dbs[d].get(), QStringLiteral("P_Ref"), QStringLiteral("CREATE PROCEDURE P_Ref AS SELECT 1"))
                ->SetAuxiliary_DoNotUpdate(true);
    }
    QVERIFY(Update(*dbs[0], *dbs[1]));
    const QStringList sent = server.Statements();
    // Each piece belongs to the reference's side or to a rebuild of the table; "Temp_K_" would be
    // the name of the table used for copying.
    for (const char *never : {"Temp_K_", "IX_K_Ref ON", "SELECT 'Ref'", "-- Ref", "P_Ref"})
        QVERIFY2(sent.filter(QLatin1String(never)).isEmpty(), never);
    // The index of the kept table is still dropped and made again, from the base's text. Being
    // kept therefore means ending with the base's definition, not being left untouched during the
    // run.
    const QList<int> at = PositionsIn(server.Trace(), {"DROP INDEX [dbo].[K].[IX_K_Base]",
                                                        "CREATE PROCEDURE P_Keep AS SELECT 'Base'",
                                                        "CREATE INDEX IX_K_Base ON [dbo].[K] (Id)",
                                                        "ADD CONSTRAINT FK_K FOREIGN KEY (Id) -- Base",
                                                        "ADD CONSTRAINT FK_Only FOREIGN KEY (Id)", "commit"});
    for (int i = 1; i < at.size(); ++i)
        QVERIFY2(at[i - 1] >= 0 && at[i] > at[i - 1], qPrintable(QString::number(i)));
}

// What the update sends for each object is what its step says: the text
// of what the object becomes is run; a side it does not become is never
// sent.
void TestUpdater::runFollowsSteps()
{
    FakeServer server;
    ServerBasics(server);
    Trees t;
    // Each text gets a number of its own, with the tens for the procedure and the last digit for
    // the side, so no text can be found inside another: P_Diff has 21 in the base and 22 in the
    // reference.
    auto text = [](const QString &AName, int AValue) {
        return QStringLiteral("CREATE PROCEDURE %1 AS SELECT %2").arg(AName).arg(AValue);
    };
    AddProcedure(t.Base.get(), QStringLiteral("P_Diff"), text(QStringLiteral("P_Diff"), 21));
    AddProcedure(t.Current.get(), QStringLiteral("P_Diff"), text(QStringLiteral("P_Diff"), 22));
    AddProcedure(t.Base.get(), QStringLiteral("P_Kept"), text(QStringLiteral("P_Kept"), 31));
    AddProcedure(t.Current.get(), QStringLiteral("P_Kept"), text(QStringLiteral("P_Kept"), 32))
        ->SetAuxiliary_DoNotUpdate(true);
    AddProcedure(t.Current.get(), QStringLiteral("P_New"), text(QStringLiteral("P_New"), 41));
    AddProcedure(t.Current.get(), QStringLiteral("P_Marked"), text(QStringLiteral("P_Marked"), 51))
        ->SetAuxiliary_DoNotUpdate(true);

    // Each procedure's step; the texts the run must send and must not.
    const QMap<UpdateAction, QString> names{{UpdateAction::Create, "Create"},
                                            {UpdateAction::Change, "Change"},
                                            {UpdateAction::KeepBase, "KeepBase"},
                                            {UpdateAction::Leave, "Leave"},
                                            {UpdateAction::Drop, "Drop"}};
    QStringList actions;
    QStringList sentTexts, unsentTexts;
    // The steps are taken before the run, because the run may rename objects in the trees, and the
    // expected texts must be those it started from.
    for (const UpdateStep &step : UpdateSteps(*t.Base, *t.Current)) {
        const TZemra_BaseItem *item = step.Current ? step.Current : step.Base;
        // Tables and rules have other ways of being written, and auxiliary procedures run in a
        // wrapper, so only ordinary procedures are compared here.
        if (!dynamic_cast<const TZemra_Procedure *>(item) || item->IsAuxiliary())
            continue;
        actions << item->Name() + u' ' + names[step.Action];
        // The side that is the step's target must be sent, the other must not. For P_Kept that
        // puts 31 among the sent texts and 32 among the others. P_Marked has no target, so its
        // only side, with 51, must not be sent.
        for (const TZemra_BaseItem *side : {step.Base, step.Current})
            if (side)
                (side == step.Target() ? sentTexts : unsentTexts) << side->SQL_Create();
    }
    // P_Own exists only in the base and so comes after the procedures of the reference, although
    // it was the first one added.
    QCOMPARE(actions, QStringList({"P_Diff Change", "P_Kept KeepBase", "P_New Create", "P_Marked Leave",
                                   "P_Own KeepBase"}));

    QVERIFY(Update(*t.Base, *t.Current));
    // The statements are joined, so a text also counts as sent when it stands inside a longer
    // batch with settings around it.
    const QString sent = server.Statements().join(QLatin1String("\n"));
    for (const QString &s : sentTexts)
        QVERIFY2(sent.contains(s), qPrintable(s));
    for (const QString &s : unsentTexts)
        QVERIFY2(!sent.contains(s), qPrintable(s));
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
