// Auxiliary procedures: detection by name and first line, order numbers,
// the lists read from the server, the list's order, the marks that the
// resolution sets in the current and in the base tree.
#include "catalog/auxiliary.h"
#include "catalog/programmables.h"
#include "catalog/reader.h"
#include "db/dberror.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/table.h"
#include "model/textitems.h"
#include "viewer/viewerinfo.h"

#include "support/programmables_fixture.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace programmables_fixture;

namespace {

// Matching ignores letter case, as the "any case" row shows with an upper-cased text, but the line
// must otherwise be whole: one added "!" is enough for the procedure to count as ordinary.
const QString kDetect = QStringLiteral("-- Do Not Remove Or Change This Line -- This Is For Updater Detection");

// The text starts with an empty line and two blanks before the marker, so each test that uses it
// also relies on leading white space being skipped before the first line is compared.
QString Body(const QString &AName) { return "\r\n  " + kDetect + "\r\nCREATE PROCEDURE " + AName + " AS SELECT 1"; }

// The argument is a finished SQL literal with its outer quotes. A caller with odd names has to
// double the quotes and closing brackets itself, as procedureReaderDetects does.
QString ExecOf(const QString &AFullBracketLiteral) { return "Exec( " + AFullBracketLiteral + " )"; }

// The default body is chosen by isNull(), not isEmpty(), so a test can pass an empty or blank text
// and have it stored as given. A null QString gives Body(AName).
TZemra_Procedure *AddProcedure(ProgDb &f, const QString &AName, const QString &ASchema = "dbo",
                               const QString &ABody = QString())
{
    auto *p = f.Add<TZemra_Procedure>(AName, ASchema);
    p->SetSQL_Create(ABody.isNull() ? Body(AName) : ABody);
    return p;
}

// Builds the table with its column group while it is still held here, then hands it to the
// database. The plain pointer is taken before the move, because std::move leaves t empty.
TZemra_Table *AddTable(TZemra_BaseItem *ADb, const QString &AName, const QStringList &AColumns = {})
{
    auto t = TZemra_BaseItem::Create<TZemra_Table>(AName, "dbo");
    t->SetParent(ADb);
    auto cols = TZemra_BaseItems::CreateGroup<TZemra_Columns>(t.get(), &TZemra_Column::StaticClass);
    for (const QString &c : AColumns) {
        auto col = TZemra_BaseItem::Create<TZemra_Column>(c, "dbo");
        col->SetParent(cols.get());
        cols->Add(std::move(col));
    }
    // Slot 0 is where Columns() finds the group later. The group goes in even when no column names
    // are given.
    t->SetItems(0, std::move(cols));
    TZemra_Table *r = t.get();
    ADb->Add(std::move(t));
    return r;
}

// Compares by name instead of by pointer, so a failing test prints readable lists. Null entries
// are passed over.
QStringList Order(const TZemra_AuxiliaryInfoList &AList)
{
    QStringList r;
    for (int i = 0; i < AList.Count(); ++i)
        if (TZemra_AuxiliaryInfo *m = AList.Items(i))
            r << m->DB_Item()->Name();
    return r;
}

} // namespace

class AuxiliaryTest : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void procedureReaderDetects();
    void doNotUpdateMarksObjectsAndColumns();
    void listKeepsOrderNumbers();
    void afterUpdateStatements();
    void serverErrorsPropagate();
    void snapshotListIsRefreshedOnTheBase();
    void listAskedAgainNamesEachOnce();
};

// Every row is run through detection(). An orderNo of 0 stands for "not detected", which works
// because number 0 is itself refused; the kind is then left empty.
void AuxiliaryTest::detection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("orderNo"); // 0: an ordinary procedure
    QTest::addColumn<QString>("kind");

    // The text creates a procedure called x, whatever the row's name is, so the kind and the
    // number can come only from the item's name.
    const QString b = Body("x");
    QTest::newRow("in new tran 1") << "spAux_DoInNewTran_1" << b << 1 << "TZemra_AuxiliaryInfo_DoInNewTran";
    // The digits are read as a number, so "001" gives 1, the same as "1".
    QTest::newRow("leading zeros") << "spAux_DoInNewTran_001" << b << 1 << "TZemra_AuxiliaryInfo_DoInNewTran";
    // Text after a further underscore is a free description: "_10_myDesc" gives 10.
    QTest::newRow("description") << "spAux_DoInNewTran_10_myDesc" << b << 10 << "TZemra_AuxiliaryInfo_DoInNewTran";
    QTest::newRow("any case") << "SPAUX_donotupdate_7" << b.toUpper() << 7 << "TZemra_AuxiliaryInfo_DoNotUpdate";
    QTest::newRow("before update") << "spAux_DoBeforeUpdate_3" << b << 3 << "TZemra_AuxiliaryInfo_DoBeforeUpdate";
    QTest::newRow("after update") << "spAux_DoAfterUpdate_12" << b << 12 << "TZemra_AuxiliaryInfo_DoAfterUpdate";
    // Zero and a missing number are both refused, even though prefix and marker line are right.
    QTest::newRow("number 0") << "spAux_DoInNewTran_0" << b << 0 << "";
    QTest::newRow("no number") << "spAux_DoInNewTran_" << b << 0 << "";
    QTest::newRow("other prefix") << "spAux_Other_1" << b << 0 << "";
    QTest::newRow("no prefix") << "spDoInNewTran_1" << b << 0 << "";
    // The marker must be the first line that is not blank. Even a comment line before it makes the
    // procedure an ordinary one.
    QTest::newRow("line not first") << "spAux_DoInNewTran_1" << "-- note\r\n" + kDetect << 0 << "";
    QTest::newRow("line changed") << "spAux_DoInNewTran_1" << kDetect + "!" << 0 << "";
    QTest::newRow("blank text") << "spAux_DoInNewTran_1" << " \r\n " << 0 << "";
}

void AuxiliaryTest::detection()
{
    QFETCH(QString, name);
    QFETCH(QString, body);
    QFETCH(int, orderNo);
    QFETCH(QString, kind);
    ProgDb f(false);
    // An answer without rows, but with the columns of every kind of list, lets one script serve
    // all rows of the table.
    f.Server.OnMatch("^Exec\\( ").Returns("Owner,Name,Column,SQL");
    auto *p = AddProcedure(f, name, "dbo", body);
    TZemra_AuxiliaryInfo *info = catalog::DetectAndCreate(p);
    // For an ordinary procedure nothing may be left behind: no information, no entry in the
    // database's list, and no statement sent. The decision has to fall before the server is asked,
    // since running an ordinary procedure could change data.
    if (orderNo == 0) {
        QVERIFY(!info);
        QVERIFY(!p->IsAuxiliary());
        QCOMPARE(Order(f.Db->AuxiliaryInfoList()), QStringList());
        QVERIFY(f.Server.Statements().isEmpty());
        return;
    }
    QVERIFY(info);
    QCOMPARE(p->AuxiliaryInfo(), info);
    QCOMPARE(info->ClassName(), kind);
    QCOMPARE(info->OrderNo(), orderNo);
    QCOMPARE(Order(f.Db->AuxiliaryInfoList()), QStringList{name});
    // A DoBeforeUpdate procedure returns no list to read, so detecting it sends nothing. The other
    // three kinds are run once each, by their full bracketed name.
    const bool lists = !kind.endsWith("DoBeforeUpdate");
    QCOMPARE(f.Server.Statements(), lists ? QStringList{ExecOf("'[dbo].[" + name + "]'")} : QStringList());
}

void AuxiliaryTest::procedureReaderDetects()
{
    ProgDb f(false);
    const QString fields = "name,id,ColId,Owner,QuotedIdentifier,AnsiNulls,Text";
    // The first two rows share id 5 and carry ColId 1 and 2: they are pieces of one text and
    // become one item, so three rows give two procedures. The marker stands in the first piece.
    f.Server.On(catalog::ProceduresSQL({}, QString()))
        .Returns(fields, {{"spAux_DoInNewTran_2", 5, 1, "o'w]n", 1, 1, "\r\n" + kDetect + "\r\n"},
                          {"spAux_DoInNewTran_2", 5, 2, "o'w]n", 1, 1, "CREATE PROCEDURE x AS SELECT 1"},
                          {"spPlain", 6, 1, "o'w]n", 1, 1, "CREATE PROCEDURE spPlain AS SELECT 1"}});
    // The owner o'w]n is escaped twice: the closing bracket is doubled for the bracketed name, and
    // the quote for the literal around it, giving [o''w]]n].
    f.Server.On(ExecOf("'[o''w]]n].[spAux_DoInNewTran_2]'"))
        .Returns("Owner,Name", {{"dbo", "Orders"}, {"DBO", "orders"}, {"sales", "Lines"}});
    f.Db->SetSchema("o'w]n");
    TZemra_ItemList items = catalog::ReaderOf(&TZemra_Procedure::StaticClass)->FetchAll({}, f.Db.get());
    QCOMPARE(items.size(), size_t(2));
    auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(items[0]->AuxiliaryInfo());
    QVERIFY(info);
    QVERIFY(!items[1]->IsAuxiliary());
    QCOMPARE(info->Count(), 2); // the same object twice is one entry
    // Owner and name are compared without regard to case, and the first spelling is kept: "Orders"
    // stays and "orders" is dropped.
    QCOMPARE(info->Entry(0).Name, QString("Orders"));
    QCOMPARE(info->Entry(1).Owner, QString("sales"));
    QCOMPARE(f.Db->AuxiliaryInfoList().Items(0), info);

    // Destroying the item takes its information out of the list.
    items.clear();
    QCOMPARE(Order(f.Db->AuxiliaryInfoList()), QStringList());
}

void AuxiliaryTest::doNotUpdateMarksObjectsAndColumns()
{
    ProgDb f(false);
    TZemra_Table *orders = AddTable(f.Db.get(), "Orders", {"Id"});
    TZemra_Table *customers = AddTable(f.Db.get(), "Customers", {"Id", "Phone"});
    auto *view = f.Add<TZemra_View>("vPhones", "dbo");
    // A null Column names the whole object; a filled one names just that column. The last two rows
    // cannot be resolved: one names a column of a view, the other an object that does not exist.
    f.Server.On(ExecOf("'[dbo].[spAux_DoNotUpdate_2]'"))
        .Returns("Owner,Name,Column", {{"dbo", "Orders", QVariant()},
                                       {"dbo", "Customers", "Phone"},
                                       {"dbo", "vPhones", "Phone"},
                                       {"dbo", "Missing", QVariant()}});
    auto *p = AddProcedure(f, "spAux_DoNotUpdate_2");
    auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(catalog::DetectAndCreate(p));
    QVERIFY(info);
    QCOMPARE(info->Count(), 4);
    // A null from the server is stored as an empty string, which is the sign for "the whole
    // object".
    QCOMPARE(info->Entry(0).Column, QString());

    // Resolving looks the names up in the tree, so the tables must be there first. It succeeds
    // although two of the four entries find no item; those keep a null Item.
    QVERIFY(catalog::InitialFinals(f.Db->AuxiliaryInfoList()));
    QVERIFY(orders->Auxiliary_DoNotUpdate());
    QCOMPARE(info->Entry(0).Item, orders);
    // Naming a column marks that column and leaves its table and its sibling columns unmarked.
    QVERIFY(!customers->Auxiliary_DoNotUpdate());
    TZemra_BaseItem *phone = customers->Columns()->Items(1);
    QVERIFY(phone->Auxiliary_DoNotUpdate());
    QVERIFY(!customers->Columns()->Items(0)->Auxiliary_DoNotUpdate());
    QCOMPARE(info->Entry(1).Item, phone);
    QVERIFY(!view->Auxiliary_DoNotUpdate()); // a column of something that is not a table
    QVERIFY(!info->Entry(2).Item);
    QVERIFY(!info->Entry(3).Item);
    QVERIFY(!orders->Auxiliary_DoInNewTran());
}

void AuxiliaryTest::listKeepsOrderNumbers()
{
    ProgDb f(false);
    f.Server.OnMatch("^Exec\\( ").Returns("Owner,Name,Column,SQL");
    // Traced: 10, then the other kind's 5 behind it; 2 goes before 10; 10b finds no greater number
    // and goes to the end; 3 goes before 10; 1 goes before 5. So 10b ends up after the other
    // kind's members.
    for (const char *n : {"spAux_DoAfterUpdate_10", "spAux_DoInNewTran_5", "spAux_DoAfterUpdate_2",
                          "spAux_DoAfterUpdate_10b", "spAux_DoAfterUpdate_3", "spAux_DoInNewTran_1"})
        QVERIFY(catalog::DetectAndCreate(AddProcedure(f, n)));
    // Each arrival goes before the first member of its kind with a greater
    // number: within a kind ascending, equal numbers in arrival order.
    QCOMPARE(Order(f.Db->AuxiliaryInfoList()),
             (QStringList{"spAux_DoAfterUpdate_2", "spAux_DoAfterUpdate_3", "spAux_DoAfterUpdate_10",
                          "spAux_DoInNewTran_1", "spAux_DoInNewTran_5", "spAux_DoAfterUpdate_10b"}));
    // Picking out one kind keeps the list's order, so the caller gets ascending numbers: 2, 3, 10,
    // 10.
    std::vector<TZemra_AuxiliaryInfo *> after = f.Db->AuxiliaryInfoList().GetItemsByType(TZemra_AuxiliaryKind::DoAfterUpdate);
    QCOMPARE(after.size(), size_t(4));
    QCOMPARE(after[0]->OrderNo(), 2);
}

void AuxiliaryTest::afterUpdateStatements()
{
    ProgDb f(false);
    // Each row is one statement, and the order of the rows is the order of SQL(0), SQL(1).
    f.Server.On(ExecOf("'[dbo].[spAux_DoAfterUpdate_4]'"))
        .Returns("SQL", {{"UPDATE Settings SET Version = 3"}, {"EXEC spRebuild 'x'"}});
    auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(
        catalog::DetectAndCreate(AddProcedure(f, "spAux_DoAfterUpdate_4")));
    QVERIFY(info);
    QCOMPARE(info->Count(), 2);
    QCOMPARE(info->SQL(1), QString("EXEC spRebuild 'x'"));
    QVERIFY(catalog::InitialFinals(*info));
    // The statements travel in the snapshot text and come back.
    auto *copy = AddProcedure(f, "spAux_DoAfterUpdate_4");
    // The second procedure gets its information from the text alone, without detection, so no
    // answer for it is needed from the server.
    auto *back = dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(TZemra_AuxiliaryInfo::CreateFromXML(info->ToXml(), copy));
    QVERIFY(back);
    QCOMPARE(back->OrderNo(), 4);
    QCOMPARE(back->SQL(0), QString("UPDATE Settings SET Version = 3"));
}

void AuxiliaryTest::serverErrorsPropagate()
{
    ProgDb f(false);
    f.Server.OnMatch("^Exec\\( ").Fails("Could not find stored procedure.", 2812);
    {
        // The item is given the database as parent but never added to it. The inner block destroys
        // it before the list is checked, which would otherwise still be allowed to hold its
        // information.
        auto p = TZemra_BaseItem::Create<TZemra_Procedure>("spAux_DoInNewTran_1", "dbo");
        p->SetParent(f.Db.get());
        p->SetSQL_Create(Body("p"));
        QVERIFY_THROWS_EXCEPTION(db::EDbError, catalog::DetectAndCreate(p.get()));
    }
    // The item is gone and its information with it.
    QCOMPARE(Order(f.Db->AuxiliaryInfoList()), QStringList());
}

void AuxiliaryTest::snapshotListIsRefreshedOnTheBase()
{
    db::FakeServer server;
    server.SetStrict(true);
    viewer::TZemra_ViewerInfo viewer;
    auto base = std::make_unique<TZemra_SQLServer>("Base", "srv", "sa", QString());
    auto current = std::make_unique<TZemra_SQLServer>("Ref", "srv", "sa", QString());
    current->SetSnapShotName("/tmp/ref.zmx");
    // Orders and Lines exist in both trees and Other only in the base, so the checks below can
    // tell which tree and which list set a mark.
    TZemra_Table *baseOrders = AddTable(base.get(), "Orders");
    TZemra_Table *baseLines = AddTable(base.get(), "Lines");
    TZemra_Table *baseOther = AddTable(base.get(), "Other");
    TZemra_Table *refOrders = AddTable(current.get(), "Orders");
    TZemra_Table *refLines = AddTable(current.get(), "Lines");

    auto p = TZemra_BaseItem::Create<TZemra_Procedure>("spAux_DoInNewTran_1", "dbo");
    p->SetParent(current.get());
    // The name is in capitals here and in mixed case on the item, so the renaming for the
    // temporary copy has to ignore case.
    p->SetSQL_Create("-- Do Not Remove Or Change This Line -- This Is For Updater Detection\r\n"
                     "CREATE PROCEDURE SPAUX_DOINNEWTRAN_1 AS SELECT Owner = 'dbo', Name = 'Lines'");
    TZemra_Procedure *proc = p.get();
    current->Add(std::move(p));
    // As read from a snapshot: the list it had when it was written.
    auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(TZemra_AuxiliaryInfo::CreateFromXML(
        "<A Class=\"TZemra_AuxiliaryInfo_DoInNewTran\" No=\"1\" Count=\"1\" N0=\"Orders\" O0=\"dbo\"></A>", proc));
    QVERIFY(info);

    // The plain pointer is kept because the unique_ptr is empty after the move. The base is added
    // first and gets index 0, the snapshot index 1.
    TZemra_SQLServer *cur = current.get();
    QCOMPARE(viewer.AddDatabase(std::move(base)), 0);
    QCOMPARE(viewer.AddDatabase(std::move(current)), 1);

    // The first script answers the search for a free name, the second the run of the temporary
    // copy. The last one covers the four statements whose answers are not looked at.
    server.OnContains("declare @idx int").Returns("Name", {{"spAux_DoInNewTran_1_1"}});
    server.On("Exec [dbo].[spAux_DoInNewTran_1_1]").Returns("Owner,Name", {{"dbo", "Lines"}});
    server.OnMatch(".").Returns("x");

    QVERIFY(catalog::InitialFinals(cur->AuxiliaryInfoList()));
    QStringList sent = server.Statements();
    // In order: find a free name, begin a transaction, create the copy, run it, drop it, roll
    // back. The copy has its own name, so a procedure of the original name on the base is not
    // touched.
    QCOMPARE(sent.size(), 6);
    QVERIFY(sent[0].contains("set @Name = N'spAux_DoInNewTran_1'"));
    QCOMPARE(sent.mid(1),
             (QStringList{"SET NOCOUNT ON\r\nBegin Tran",
                          "-- Do Not Remove Or Change This Line -- This Is For Updater Detection\r\n"
                          "CREATE PROCEDURE spAux_DoInNewTran_1_1 AS SELECT Owner = 'dbo', Name = 'Lines'",
                          "Exec [dbo].[spAux_DoInNewTran_1_1]",
                          " IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[dbo].[spAux_DoInNewTran_1_1]') "
                          "AND type = 'P') DROP PROCEDURE [dbo].[spAux_DoInNewTran_1_1]",
                          "Rollback Tran"}));
    // Orders came with the snapshot and Lines from the run on the base; the new answer is added to
    // the old list and does not replace it.
    QCOMPARE(info->Count(), 2);
    QVERIFY(refOrders->Auxiliary_DoInNewTran());
    QVERIFY(!refLines->Auxiliary_DoInNewTran()); // only the base run named it
    QVERIFY(baseOrders->Auxiliary_DoInNewTran());
    QVERIFY(baseLines->Auxiliary_DoInNewTran());
    QVERIFY(!baseOther->Auxiliary_DoInNewTran());
    // An entry keeps two targets: Item in its own tree and BaseItem in the base.
    QCOMPARE(info->Entry(1).BaseItem, baseLines);

    // The base resolves its own list without running anything.
    server.ClearRecording();
    QVERIFY(catalog::InitialFinals(viewer.Databases().Database(0)->AuxiliaryInfoList()));
    QVERIFY(server.Statements().isEmpty());
}

// A snapshot's do-not-update list asked again on the base (the base was
// read again) names each object and column once.
void AuxiliaryTest::listAskedAgainNamesEachOnce()
{
    // The list starts empty, and its single entry comes from the base. The empty Column in the
    // answer means the whole table, just as a null does.
    db::FakeServer server;
    viewer::TZemra_ViewerInfo viewer;
    auto base = std::make_unique<TZemra_SQLServer>("Base", "srv", "sa", QString());
    auto current = std::make_unique<TZemra_SQLServer>("Ref", "srv", "sa", QString());
    current->SetSnapShotName("/tmp/ref.zmx");
    TZemra_Table *baseOrders = AddTable(base.get(), "Orders");
    auto p = TZemra_BaseItem::Create<TZemra_Procedure>("spAux_DoNotUpdate_1", "dbo");
    p->SetParent(current.get());
    p->SetSQL_Create("-- Do Not Remove Or Change This Line -- This Is For Updater Detection\r\n"
                     "CREATE PROCEDURE spAux_DoNotUpdate_1 AS SELECT Owner = 'dbo', Name = 'Orders', [Column] = ''");
    TZemra_Procedure *proc = p.get();
    current->Add(std::move(p));
    auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(TZemra_AuxiliaryInfo::CreateFromXML(
        "<A Class=\"TZemra_AuxiliaryInfo_DoNotUpdate\" No=\"1\" Count=\"0\"></A>", proc));
    QVERIFY(info);
    TZemra_SQLServer *cur = current.get();
    QCOMPARE(viewer.AddDatabase(std::move(base)), 0);
    QCOMPARE(viewer.AddDatabase(std::move(current)), 1);
    server.OnContains("declare @idx int").Returns("Name", {{"spAux_DoNotUpdate_1_1"}});
    server.On("Exec [dbo].[spAux_DoNotUpdate_1_1]").Returns("Owner,Name,Column", {{"dbo", "Orders", ""}});
    // The second run gets the same row again. It has to be recognised as known, or the count would
    // grow with each reading of the base.
    for (int run = 0; run < 2; ++run)
        QVERIFY(catalog::InitialFinals(cur->AuxiliaryInfoList()));
    QCOMPARE(info->Count(), 1);
    QCOMPARE(info->Entry(0).BaseItem, baseOrders);
    QVERIFY(baseOrders->Auxiliary_DoNotUpdate());
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(AuxiliaryTest)
#include "tst_auxiliary.moc"
