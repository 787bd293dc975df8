// The update of a base to a reference that was loaded as a source: the
// reference's auxiliary lists steer the update whether it came from a
// snapshot file or from a live database.
#include "support/trees.h"
#include "update/updater.h"

#include "catalog/sourceload.h"
#include "db/fakeconnection.h"
#include "viewer/viewerinfo.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using zemra::db::FakeServer;

namespace {

const QString kCs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S");

} // namespace

class TestUpdateSources : public QObject
{
    Q_OBJECT
private slots:
    void snapshotDoNotUpdateListKeepsTable();
};

// A snapshot reference whose do-not-update procedure names a table that
// differs from the base's: loaded as a source, the list marks the table in
// both trees, and the update leaves it alone in its one committed run.
void TestUpdateSources::snapshotDoNotUpdateListKeepsTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ref.zmx"));
    {
        std::unique_ptr<TZemra_SQLServer> ref = NewDatabase(QStringLiteral("Ref"));
        TZemra_Table *k = AddTable(ref.get(), QStringLiteral("K"));
        AddColumn(k, QStringLiteral("Id"), s_dt_Int, 0, true);
        AddColumn(k, QStringLiteral("Extra"), s_dt_Int);
        TZemra_Procedure *p = AddProcedure(ref.get(), QStringLiteral("spAux_DoNotUpdate_1"),
                                           QStringLiteral("-- Do Not Remove Or Change This Line -- This Is For "
                                                          "Updater Detection\r\nCREATE PROCEDURE spAux_DoNotUpdate_1 "
                                                          "AS SELECT Owner = 'dbo', Name = 'K', [Column] = ''"));
        p->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoNotUpdate));
        dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(p->AuxiliaryInfo())
            ->Add(QStringLiteral("dbo"), QStringLiteral("K"), QString());
        ref->SaveToFile(file);
    }

    FakeServer server;
    server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
    server.OnContains("Having Count(*) > 1").Returns("C", {{0}});
    // The snapshot's procedure asked again on the live base, under a free name.
    server.OnContains("set @Name = N'spAux_DoNotUpdate_1'").Returns("Name", {{"spAux_DoNotUpdate_1_1"}});
    server.On("Exec [dbo].[spAux_DoNotUpdate_1_1]").Returns("Owner, Name, Column", {{"dbo", "K", ""}});

    zemra::viewer::TZemra_ViewerInfo viewer;
    std::unique_ptr<TZemra_SQLServer> owned = NewDatabase(QStringLiteral("Shop"));
    owned->SetConnectionString(kCs);
    TZemra_SQLServer *base = owned.get();
    TZemra_Table *baseK = AddTable(base, QStringLiteral("K"));
    AddColumn(baseK, QStringLiteral("Id"), s_dt_Int, 0, true);
    QCOMPARE(viewer.AddDatabase(std::move(owned)), 0);
    QVERIFY(viewer.ReLoadBaseDatabase());

    QString error;
    TZemra_Database *ref =
        zemra::catalog::LoadSourceInto(viewer, zemra::catalog::TZemra_Source{false, file}, {}, error);
    QVERIFY2(ref, qPrintable(error));
    QVERIFY(baseK->Auxiliary_DoNotUpdate());
    QVERIFY(ref->FindItem(QStringLiteral("K"), QStringLiteral("dbo"), nullptr)->Auxiliary_DoNotUpdate());

    server.ClearRecording();
    QVERIFY(Update(*base, *ref));
    const QStringList trace = server.Trace();
    QCOMPARE(trace.count(QStringLiteral("begin")), 1);
    QCOMPARE(trace.count(QStringLiteral("commit")), 1);
    QCOMPARE(trace.mid(trace.size() - 2), QStringList({"commit", "close"}));
    for (const QString &s : server.Statements())
        for (const char *never : {"[dbo].[K]", "Temp_K", "Extra"})
            QVERIFY2(!s.contains(QLatin1String(never)), qPrintable(s));
}

QTEST_GUILESS_MAIN(TestUpdateSources)
#include "tst_update_sources.moc"
