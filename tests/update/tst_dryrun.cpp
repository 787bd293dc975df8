// A rehearsed update through the FreeTDS driver against the loopback TDS
// server: the whole run inside its transaction, a rollback where the
// commit would be, the steps after the commit only listed, and the
// summary the user reads.
#include "support/trees.h"
#include "update/dryrun.h"
#include "update/updater.h"

#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "model/auxiliaryinfo.h"
#include "viewer/viewerinfo.h"

#include "tds/tdsfixture.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using namespace zemra::tds;

namespace {

const QString kUser = QStringLiteral("app");
const QString kPassword = QStringLiteral("Vesk-Marol!57");

// The base has Orders (Id) and a procedure of its own; the reference adds
// a column with a unique index, a procedure, and one more that is updated
// in a transaction of its own. Both trees sit in a viewer as in the window.
struct Pair
{
    zemra::viewer::TZemra_ViewerInfo Viewer;
    TZemra_SQLServer *Base = nullptr;
    TZemra_SQLServer *Current = nullptr;

    explicit Pair(const QString &AConnectionString)
    {
        std::unique_ptr<TZemra_SQLServer> base = NewDatabase(QStringLiteral("Shop"));
        std::unique_ptr<TZemra_SQLServer> current = NewDatabase(QStringLiteral("Ref"));
        base->SetConnectionString(AConnectionString);
        TZemra_Table *b = AddTable(base.get(), QStringLiteral("Orders"));
        AddColumn(b, QStringLiteral("Id"), s_dt_Int, 0, true);
        AddProcedure(base.get(), QStringLiteral("P_Own"), QStringLiteral("CREATE PROCEDURE P_Own AS SELECT 1"));
        TZemra_Table *c = AddTable(current.get(), QStringLiteral("Orders"));
        AddColumn(c, QStringLiteral("Id"), s_dt_Int, 0, true);
        TZemra_Column *qty = AddColumn(c, QStringLiteral("Qty"), s_dt_Int);
        AddIndex(c, QStringLiteral("IX_Qty"), {qty}, QStringLiteral("CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)"));
        AddProcedure(current.get(), QStringLiteral("P_New"), QStringLiteral("CREATE PROCEDURE P_New AS SELECT 2"));
        TZemra_Procedure *later =
            AddProcedure(current.get(), QStringLiteral("P_Later"), QStringLiteral("CREATE PROCEDURE P_Later AS SELECT 3"));
        later->SetSQL_Add(QStringLiteral("CREATE PROCEDURE P_Later AS SELECT 3"));
        later->SetAuxiliary_DoInNewTran(true);
        TZemra_Procedure *aux = AddProcedure(current.get(), QStringLiteral("spAux_DoInNewTran_1"), QString());
        aux->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoInNewTran));
        auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(aux->AuxiliaryInfo());
        info->Entry(info->Add(QStringLiteral("dbo"), QStringLiteral("P_Later"))).Item = later;
        // A before-update procedure that runs in a transaction of its own.
        TZemra_Procedure *before = AddProcedure(current.get(), QStringLiteral("spAux_DoBeforeUpdate_1"),
                                                QStringLiteral("CREATE PROCEDURE spAux_DoBeforeUpdate_1 AS SELECT 6"));
        before->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoBeforeUpdate));
        before->SetAuxiliary_DoInNewTran(true);

        Base = base.get();
        Current = current.get();
        Viewer.AddDatabase(std::move(base));
        Viewer.ReLoadBaseDatabase();
        Viewer.AddDatabase(std::move(current));
        Viewer.LoadDatabase(Current);
    }
};

} // namespace

class TestDryRun : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    QString Stored() const
    {
        return server.Stored(kUser, QStringLiteral("Shop"), kPassword);
    }

    // The name-proposal function is made, Orders holds 17 rows and the
    // new index's column holds duplicates.
    void Answers()
    {
        server->addRule(Rule::regex(QStringLiteral("Select Err = @@Error, Name = @FnName"),
                                    ResultSet{Column::integer("Err"), Column::nvarchar("Name")}.row(
                                        {0, QStringLiteral("fnUpdater_GetNewName")})));
        server->addRule(Rule::regex(QStringLiteral("Having Count\\(\\*\\) > 1"), ResultSet{Column::integer("C")}.row({1})));
        server->addRule(Rule::regex(QStringLiteral("^SELECT RowCnt = COUNT_BIG\\(\\*\\) FROM \\[dbo\\]\\.\\[Orders\\]$"),
                                    ResultSet{Column::integer("RowCnt")}.row({17})));
    }

    QList<RequestKind> Transactions() const
    {
        QList<RequestKind> r;
        for (const Request &q : server->requests())
            if (q.kind == RequestKind::TmBegin || q.kind == RequestKind::TmCommit || q.kind == RequestKind::TmRollback)
                r << q.kind;
        return r;
    }

    bool Sent(const QString &APiece) const
    {
        for (const Request &q : server->requests())
            if (q.text.contains(APiece))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.Start(kUser, kPassword, {"master", "Shop"}, error), qPrintable(error));
    }
    void init()
    {
        server.Clear();
    }
    void cleanupTestCase() { server.Stop(); }

    // Every change is sent inside the one transaction, which ends with a
    // rollback to a count of 0; the procedure of its own transaction is
    // only in the log.
    void rehearsalRollsBack()
    {
        Answers();
        Pair p(Stored());
        TZemra_DryRunSummary summary = PlanDryRun(p.Viewer, *p.Base, *p.Current);
        server->clearRequests();
        TZemra_Updater updater(*p.Base, *p.Current);
        updater.SetDryRun(true);
        QVERIFY(updater.Update());

        // One begin; after it only rollbacks (the driver ends its
        // transaction mode with one more on closing).
        const QList<RequestKind> transactions = Transactions();
        QCOMPARE(transactions.count(RequestKind::TmBegin), 1);
        QCOMPARE(transactions.first(), RequestKind::TmBegin);
        QCOMPARE(transactions.count(RequestKind::TmCommit), 0);
        const QList<Request> sent = server->requests();
        QCOMPARE(sent.last().kind, RequestKind::TmRollback);
        QCOMPARE(sent.last().tranCountAfter, 0);
        for (const Request &q : sent)
            if (q.text.contains(QLatin1String("CREATE PROCEDURE P_New")))
                QVERIFY2(q.tranCount > 0, "the change runs inside the transaction");
        QVERIFY(Sent(QStringLiteral("CREATE PROCEDURE P_New")));
        QVERIFY(!Sent(QStringLiteral("P_Later")));
        QVERIFY(!Sent(QStringLiteral("spAux_DoBeforeUpdate_1")));
        QVERIFY(!p.Base->Connection().InTransaction());

        const zemra::db::TSQLSaver &log = p.Base->SQLSaver();
        QStringList listed;
        for (int i = 0; i < log.Count(); ++i)
            if (log.Items(i)->State() == zemra::db::srsPrepared)
                listed << log.Items(i)->CommandLines().join(u'|');
        // In the update's order: the before-update procedure in its
        // wrapper, then the object of its own transaction.
        QCOMPARE(listed.size(), 2);
        QVERIFY2(listed[0].startsWith(QLatin1String(Zemra_NotSentHeader) + QStringLiteral("|SET NOCOUNT ON|Begin Tran|")),
                 qPrintable(listed[0]));
        QVERIFY2(listed[0].contains(QLatin1String("Exec [dbo].[spAux_DoBeforeUpdate_1]")), qPrintable(listed[0]));
        QCOMPARE(listed[1], QLatin1String(Zemra_NotSentHeader) + QStringLiteral("|CREATE PROCEDURE P_Later AS SELECT 3"));

        TakeDryRunResults(summary, log, true);
        QCOMPARE(summary.Text().split(QLatin1String("\r\n")),
                 QStringLiteral("-- Dry run: rolled back, nothing committed.\r\n"
                                "--   Objects created: 1\r\n"
                                "--   Objects changed: 1\r\n"
                                "--   Objects dropped: 0 (columns, keys, indexes and constraints the source lacks)\r\n"
                                "--   Objects only the base has, kept: 1\r\n"
                                "--   Tables rebuilt: 1\r\n"
                                "--     [dbo].[Orders]: 17 rows\r\n"
                                "--   Data checks that would skip a key: 1\r\n"
                                "--     CREATE UNIQUE INDEX terminated because a duplicate key was found for index\r\n"
                                "--   Steps after the commit, listed and not sent: 2\r\n"
                                "--   The update would have committed.\r\n")
                     .split(QLatin1String("\r\n")));
    }

    // A server error ends the rehearsal as it ends an update: rolled back,
    // the error to the caller, nothing listed for after the commit.
    void failingStatement()
    {
        server->addRule(Rule::regex(QStringLiteral("^CREATE PROCEDURE P_New"),
                                    Reply().error(2714, QStringLiteral("There is already an object named 'P_New' in the database."))));
        Answers();
        Pair p(Stored());
        server->clearRequests();
        TZemra_Updater updater(*p.Base, *p.Current);
        updater.SetDryRun(true);
        QString raised;
        try {
            updater.Update();
        } catch (const zemra::db::EDbError &e) {
            raised = e.Message();
        }
        QVERIFY2(raised.contains(QLatin1String("There is already an object named 'P_New'")), qPrintable(raised));
        QVERIFY(!Transactions().contains(RequestKind::TmCommit));
        QCOMPARE(server->requests().last().tranCountAfter, 0);
        TZemra_DryRunSummary summary;
        TakeDryRunResults(summary, p.Base->SQLSaver(), false);
        QCOMPARE(summary.NotSent, 0);
        QVERIFY(summary.Text().endsWith(QLatin1String("--   The update would have failed.\r\n")));
    }
};

QTEST_GUILESS_MAIN(TestDryRun)
#include "tst_dryrun.moc"
