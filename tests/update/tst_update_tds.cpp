// The update through the FreeTDS driver against the loopback TDS server:
// what the server saw of a committed run and of a run that a server error
// ends, transaction by transaction.
#include "support/trees.h"
#include "update/updater.h"

#include "db/dberror.h"
#include "db/sqlsaver.h"

#include "tds/tdsfixture.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using namespace zemra::tds;

namespace {

const QString kUser = QStringLiteral("app");
const QString kPassword = QStringLiteral("Tazh-Rud!93");

struct Pair
{
    std::unique_ptr<TZemra_SQLServer> Base = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> Current = NewDatabase(QStringLiteral("Ref"));

    // The base has Orders (Id) and a procedure of its own; the reference
    // adds a column with a unique index and a procedure.
    explicit Pair(const QString &AConnectionString)
    {
        Base->SetConnectionString(AConnectionString);
        TZemra_Table *b = AddTable(Base.get(), QStringLiteral("Orders"));
        AddColumn(b, QStringLiteral("Id"), s_dt_Int, 0, true);
        AddProcedure(Base.get(), QStringLiteral("P_Own"), QStringLiteral("CREATE PROCEDURE P_Own AS SELECT 1"));
        TZemra_Table *c = AddTable(Current.get(), QStringLiteral("Orders"));
        AddColumn(c, QStringLiteral("Id"), s_dt_Int, 0, true);
        TZemra_Column *qty = AddColumn(c, QStringLiteral("Qty"), s_dt_Int);
        AddIndex(c, QStringLiteral("IX_Qty"), {qty}, QStringLiteral("CREATE UNIQUE INDEX IX_Qty ON [dbo].[Orders] (Qty)"));
        AddProcedure(Current.get(), QStringLiteral("P_New"), QStringLiteral("CREATE PROCEDURE P_New AS SELECT 2"));
    }
};

} // namespace

class TestUpdateTds : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    QString Stored() const
    {
        return server.Stored(kUser, QStringLiteral("Shop"), kPassword);
    }

    // The answers a run needs: the name-proposal function is made and the
    // index's data are unique.
    void Answers()
    {
        server->addRule(Rule::regex(QStringLiteral("Select Err = @@Error, Name = @FnName"),
                                    ResultSet{Column::integer("Err"), Column::nvarchar("Name")}.row(
                                        {0, QStringLiteral("fnUpdater_GetNewName")})));
        server->addRule(Rule::regex(QStringLiteral("Having Count\\(\\*\\) > 1"), ResultSet{Column::integer("C")}.row({0})));
    }

    // Batches with the open transactions they met, and the transaction
    // requests with the count before and after; logins and SET statements
    // of the driver left out.
    QStringList Seen() const
    {
        QStringList r;
        for (const Request &q : server->requests()) {
            if (q.kind == RequestKind::Batch)
                r << QStringLiteral("[%1] %2").arg(q.tranCount).arg(
                    QString(q.text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed());
            else if (q.kind == RequestKind::TmBegin || q.kind == RequestKind::TmCommit
                     || q.kind == RequestKind::TmRollback)
                r << QStringLiteral("%1 %2->%3").arg(kindName(q.kind)).arg(q.tranCount).arg(q.tranCountAfter);
        }
        return r;
    }

    // The index of the first entry that starts with APrefix, -1 when none.
    static int IndexOf(const QStringList &ASeen, const QString &APrefix)
    {
        for (int i = 0; i < ASeen.size(); ++i)
            if (ASeen[i].startsWith(APrefix))
                return i;
        return -1;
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

    // One transaction from before the first statement of the update to the
    // commit after the last; the nested pairs only nest inside it.
    void committedRunIsOneTransaction()
    {
        Answers();
        Pair p(Stored());
        QVERIFY(Update(*p.Base, *p.Current));
        const QStringList seen = Seen();
        const int begin = IndexOf(seen, QStringLiteral("tm-begin"));
        const int commit = IndexOf(seen, QStringLiteral("tm-commit"));
        QVERIFY2(begin >= 0 && commit > begin, qPrintable(seen.join(u'\n')));
        QCOMPARE(seen.filter(QRegularExpression(QStringLiteral("^tm-begin"))).size(), 1);
        QCOMPARE(seen.filter(QRegularExpression(QStringLiteral("^tm-commit"))).size(), 1);
        // Before the transaction only the serializable level and the
        // look for other sessions of the exclusive open.
        QCOMPARE(seen.mid(0, begin),
                 QStringList({"[0] SET TRANSACTION ISOLATION LEVEL SERIALIZABLE",
                              "[0] SELECT COUNT(*) AS Sessions FROM master.dbo.sysprocesses WHERE dbid = DB_ID() AND "
                              "spid <> @@SPID"}));
        // Everything of the update inside it; nothing after the commit but
        // the driver ending its transaction mode.
        for (int i = begin + 1; i < commit; ++i)
            QVERIFY2(!seen[i].startsWith(QLatin1String("[0]")) && !seen[i].startsWith(QLatin1String("tm-")),
                     qPrintable(seen[i]));
        for (int i = commit + 1; i < seen.size(); ++i)
            QVERIFY2(seen[i].startsWith(QLatin1String("tm-rollback")), qPrintable(seen[i]));
        // The changes themselves, in their order.
        const QStringList pieces{"[2] IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[dbo].[P_Own]')",
                                 "[1] BEGIN TRANSACTION\n SET QUOTED_IDENTIFIER ON",
                                 "[2] CREATE PROCEDURE P_New AS SELECT 2",
                                 "[1] SET ARITHABORT OFF\n SET QUOTED_IDENTIFIER ON\n SET ANSI_NULLS ON\nCREATE UNIQUE INDEX IX_Qty",
                                 "[2] CREATE PROCEDURE P_Own AS SELECT 1"};
        int last = begin;
        for (const QString &piece : pieces) {
            const int at = IndexOf(seen, piece);
            QVERIFY2(at > last && at < commit, qPrintable(piece));
            last = at;
        }
        QVERIFY(!p.Base->Connection().InTransaction());
    }

    // A server error in the middle: rolled back, never committed, and the
    // error reaches the caller with the phase in the log.
    void failedRunIsRolledBack()
    {
        server->addRule(Rule::regex(QStringLiteral("^CREATE PROCEDURE P_New"),
                                    Reply().error(2714, QStringLiteral("There is already an object named 'P_New' in the database."))));
        Answers();
        Pair p(Stored());
        QString raised;
        try {
            Update(*p.Base, *p.Current);
        } catch (const zemra::db::EDbError &e) {
            raised = e.Message();
        }
        QVERIFY2(raised.contains(QLatin1String("There is already an object named 'P_New' in the database.")),
                 qPrintable(raised));
        const QStringList seen = Seen();
        QCOMPARE(seen.filter(QRegularExpression(QStringLiteral("^tm-commit"))).size(), 0);
        QCOMPARE(seen.filter(QRegularExpression(QStringLiteral("^tm-begin"))).size(), 1);
        const int failed = IndexOf(seen, QStringLiteral("[2] CREATE PROCEDURE P_New"));
        const int rollback = IndexOf(seen, QStringLiteral("tm-rollback"));
        QVERIFY2(failed > 0 && rollback > failed, qPrintable(seen.join(u'\n')));
        // After the rollback nothing more is sent, and no transaction is left.
        for (int i = rollback + 1; i < seen.size(); ++i)
            QVERIFY2(seen[i].startsWith(QLatin1String("tm-rollback")), qPrintable(seen[i]));
        QVERIFY2(seen.last().endsWith(QLatin1String("->0")), qPrintable(seen.last()));
        // The statements after the failing one never reached the server.
        QCOMPARE(IndexOf(seen, QStringLiteral("[2] CREATE PROCEDURE P_Own")), -1);
        const zemra::db::TSQLSaverRec *last = p.Base->SQLSaver().Last();
        QVERIFY(last);
        QCOMPARE(last->CommandText().trimmed() + u'|' + last->Error(),
                 QStringLiteral("-- Programmer Message ...|(J_Idx = 4)And(Part = 8) ") + UpdatePhaseText(8));
    }
};

QTEST_GUILESS_MAIN(TestUpdateTds)
#include "tst_update_tds.moc"
