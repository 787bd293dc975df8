// The update's decision for each object: what becomes of it, which version
// it ends as, and the change script that follows from that.
#include "support/trees.h"
#include "update/changescript.h"
#include "update/updateplan.h"

#include "model/auxiliaryinfo.h"
#include "model/defaultrule.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;

// QTest carries each data value as a meta-type, so addColumn and QFETCH can take the action only
// once it is declared here. The macro must stand outside every namespace, which is why the type is
// written with its full name.
Q_DECLARE_METATYPE(zemra::update::UpdateAction)

namespace {

// One side of an object: "-" missing, "null" a placeholder, "plain", "aux"
// (an auxiliary procedure), "dnu" (marked do-not-update), "tran" (marked
// for a transaction of its own).
TZemra_BaseItem *Side(TZemra_BaseItem *ADatabase, const QString &AKind, const QString &ASQL)
{
    // Returned before the tree is touched, so "-" leaves the database without the object as well
    // as giving StepOf a null side.
    if (AKind == QLatin1String("-"))
        return nullptr;
    if (AKind == QLatin1String("null")) {
        // The placeholder is made for the procedure class, so it stands for a procedure that is
        // not there. Its raw pointer is taken before the move, because the tree owns the object
        // afterwards and the caller gets only a borrowed one.
        auto n = std::make_unique<TZemra_Null>(&TZemra_Procedure::StaticClass);
        TZemra_Null *r = n.get();
        n->SetParent(ADatabase);
        ADatabase->Add(std::move(n));
        return r;
    }
    // Both sides use the same name P and differ only in their SQL. A kind matched by none of the
    // tests below, which is how "plain" works, comes back unmarked.
    TZemra_Procedure *p = AddProcedure(ADatabase, QStringLiteral("P"), ASQL);
    if (AKind == QLatin1String("aux"))
        p->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoAfterUpdate));
    else if (AKind == QLatin1String("dnu"))
        p->SetAuxiliary_DoNotUpdate(true);
    else if (AKind == QLatin1String("tran"))
        p->SetAuxiliary_DoInNewTran(true);
    return p;
}

} // namespace

// The decisions are tested on trees in memory, with no connection set. steps() and members() run
// once for each row of their _data slot and build fresh trees each time: they ask for the step,
// compare it with the row, then let StepChangeScript write into a leakage and compare that too.
// orderOfSteps() looks at the whole list for a pair of databases instead of one object.
class TestUpdatePlan : public QObject
{
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void members_data();
    void members();
    void orderOfSteps();
};

void TestUpdatePlan::steps_data()
{
    // The base and current columns take the words that Side understands. In the target column
    // "none" stands for a step whose Target() is null, and the action Leave goes with it in each
    // row here.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::addColumn<UpdateAction>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ownTransaction");
    // A text of the change script, or empty when there is none.
    QTest::addColumn<QString>("script");
    QTest::newRow("only current: created") << "-" << "plain" << UpdateAction::Create << "current" << false
                                           << "CREATE PROCEDURE P AS SELECT 2";
    QTest::newRow("placeholder base: created") << "null" << "plain" << UpdateAction::Create << "current" << false
                                               << "CREATE PROCEDURE P AS SELECT 2";
    QTest::newRow("auxiliary: never created") << "-" << "aux" << UpdateAction::Leave << "none" << false << "";
    QTest::newRow("marked, only current: left out") << "-" << "dnu" << UpdateAction::Leave << "none" << false << "";
    QTest::newRow("both: changed") << "plain" << "plain" << UpdateAction::Change << "current" << false
                                   << "CREATE PROCEDURE P AS SELECT 2";
    // A mark on either side is enough to keep the base, as this row and the next show. With no
    // base to keep, the same mark means that nothing is made at all.
    QTest::newRow("current marked: base kept") << "plain" << "dnu" << UpdateAction::KeepBase << "base" << false << "";
    QTest::newRow("base marked: base kept") << "dnu" << "plain" << UpdateAction::KeepBase << "base" << false << "";
    QTest::newRow("only base: kept") << "plain" << "-" << UpdateAction::KeepBase << "base" << false << "";
    QTest::newRow("placeholder current: kept") << "plain" << "null" << UpdateAction::KeepBase << "base" << false << "";
    QTest::newRow("own transaction, only current")
        << "-" << "tran" << UpdateAction::Create << "current" << true << "CREATE PROCEDURE P AS SELECT 2";
    // The transaction flag is independent of the action: a kept base carries it too, though there
    // is no script to run.
    QTest::newRow("own transaction, only base") << "tran" << "-" << UpdateAction::KeepBase << "base" << true << "";
    QTest::newRow("neither") << "-" << "null" << UpdateAction::Leave << "none" << false << "";
}

void TestUpdatePlan::steps()
{
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(UpdateAction, action);
    QFETCH(QString, target);
    QFETCH(bool, ownTransaction);
    QFETCH(QString, script);
    std::unique_ptr<TZemra_SQLServer> B = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> C = NewDatabase(QStringLiteral("Ref"));
    // The two texts differ in one number, so a script with SELECT 2 can only have come from the
    // current side.
    TZemra_BaseItem *b = Side(B.get(), base, QStringLiteral("CREATE PROCEDURE P AS SELECT 1"));
    TZemra_BaseItem *c = Side(C.get(), current, QStringLiteral("CREATE PROCEDURE P AS SELECT 2"));

    const UpdateStep step = StepOf(b, c);
    QCOMPARE(step.Action, action);
    const TZemra_BaseItem *expected = target == QLatin1String("base") ? b : target == QLatin1String("current") ? c : nullptr;
    QCOMPARE(step.Target(), expected);
    QCOMPARE(step.OwnTransaction, ownTransaction);

    TZemra_Leakage leakage;
    // The return value has to agree with what was written to the leakage: true with a text, false
    // with none. The comparison of the two isEmpty() results below checks the other half of that
    // rule.
    QCOMPARE(StepChangeScript(step, leakage), !script.isEmpty());
    const QString text = leakage.Merged();
    QCOMPARE(text.isEmpty(), script.isEmpty());
    QVERIFY2(text.contains(script), qPrintable(text));
    // A kept base is never dropped.
    if (step.Action == UpdateAction::KeepBase)
        QVERIFY2(!text.contains(QLatin1String("DROP"), Qt::CaseInsensitive), qPrintable(text));
}

// A member of a table follows its table: kept with a kept table; else one
// that only the base has stays when it is the user's own and is dropped
// when it is a factory one.
void TestUpdatePlan::members_data()
{
    // The table column sets the table's own step: "both" has it in the two trees, "base" only in
    // the base, and "marked" in both with a do-not-update mark on the reference's.
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("inBase");
    QTest::addColumn<bool>("inCurrent");
    QTest::addColumn<bool>("usersOwn");
    QTest::addColumn<UpdateAction>("action");
    QTest::addColumn<bool>("script");
    QTest::newRow("only base, user's own") << "both" << true << false << true << UpdateAction::KeepBase << false;
    QTest::newRow("only base, factory") << "both" << true << false << false << UpdateAction::Drop << true;
    QTest::newRow("only current") << "both" << false << true << false << UpdateAction::Create << true;
    // Equal members still get the action Change, but without a script. The action alone therefore
    // does not tell whether anything will be run.
    QTest::newRow("both, same") << "both" << true << true << true << UpdateAction::Change << false;
    QTest::newRow("table only the base has") << "base" << true << false << false << UpdateAction::KeepBase << false;
    QTest::newRow("kept table") << "marked" << true << true << false << UpdateAction::KeepBase << false;
    // A kept table keeps its members as they are, so a column that only the reference has is left
    // out instead of created.
    QTest::newRow("kept table, new member") << "marked" << false << true << false << UpdateAction::Leave << false;
}

void TestUpdatePlan::members()
{
    QFETCH(QString, table);
    QFETCH(bool, inBase);
    QFETCH(bool, inCurrent);
    QFETCH(bool, usersOwn);
    QFETCH(UpdateAction, action);
    QFETCH(bool, script);
    std::unique_ptr<TZemra_SQLServer> B = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> C = NewDatabase(QStringLiteral("Ref"));
    TZemra_Table *bt = AddTable(B.get(), QStringLiteral("T"));
    TZemra_Table *ct = table == QLatin1String("base") ? nullptr : AddTable(C.get(), QStringLiteral("T"));
    if (ct && table == QLatin1String("marked"))
        ct->SetAuxiliary_DoNotUpdate(true);
    // The columns are made only where the row asks for them. A row with the table "base" must keep
    // inCurrent false, since ct is null there and has no place for a column.
    TZemra_Column *b = inBase ? AddColumn(bt, QStringLiteral("Note"), s_dt_Int) : nullptr;
    TZemra_Column *c = inCurrent ? AddColumn(ct, QStringLiteral("Note"), s_dt_Int) : nullptr;
    // The table's step is worked out first and handed in, because it overrules the member's own
    // comparison: under a kept table even a column in both trees gives KeepBase.
    const UpdateStep step = MemberStepOf(StepOf(bt, ct), b, c, usersOwn);
    QCOMPARE(step.Action, action);
    TZemra_Leakage leakage;
    QCOMPARE(StepChangeScript(step, leakage), script);
    if (step.Action == UpdateAction::Drop)
        QVERIFY2(leakage.Merged().contains(QLatin1String("DROP COLUMN Note")), qPrintable(leakage.Merged()));
}

// Groups' members first, then the other objects, the base's own after the
// current ones, foreign keys after that, and a transaction of its own last.
void TestUpdatePlan::orderOfSteps()
{
    // Objects are added in an order unlike the expected one. P_Late is the first procedure put
    // into the reference and still has to come out last, so the result cannot simply be the order
    // of insertion.
    std::unique_ptr<TZemra_SQLServer> B = NewDatabase(QStringLiteral("Shop"));
    std::unique_ptr<TZemra_SQLServer> C = NewDatabase(QStringLiteral("Ref"));
    TZemra_Table *bt = AddTable(B.get(), QStringLiteral("Orders"));
    TZemra_Column *bid = AddColumn(bt, QStringLiteral("Id"), s_dt_Int, 0, true);
    AddForeignKey(B.get(), QStringLiteral("FK_Own"), bt, {bid}, bt, {bid}, QString());
    AddProcedure(B.get(), QStringLiteral("P_Own"), QStringLiteral("CREATE PROCEDURE P_Own AS SELECT 1"));
    AddProcedure(C.get(), QStringLiteral("P_Late"), QStringLiteral("CREATE PROCEDURE P_Late AS SELECT 3"))
        ->SetAuxiliary_DoInNewTran(true);
    TZemra_Table *ct = AddTable(C.get(), QStringLiteral("Orders"));
    TZemra_Column *cid = AddColumn(ct, QStringLiteral("Id"), s_dt_Int, 0, true);
    AddForeignKey(C.get(), QStringLiteral("FK_New"), ct, {cid}, ct, {cid}, QString());
    auto rule = TZemra_BaseItem::Create<TZemra_Rule>(QStringLiteral("R_New"), QStringLiteral("dbo"));
    rule->SetSQL_Create(QStringLiteral("CREATE RULE [dbo].[R_New] AS @v < 9"));
    TZemra_BaseItem *rules = nullptr;
    // The group is looked up by its type, so the test does not depend on its position among the
    // database's items. The loop ends at the first match, and the check after it guards the use of
    // a null pointer.
    for (int i = 0; i < C->Count() && !rules; ++i)
        rules = dynamic_cast<TZemra_Rules *>(C->Items(i));
    QVERIFY(rules);
    rule->SetParent(rules);
    rules->Add(std::move(rule));

    QStringList order;
    // An object in both trees gives one step, listed by its current side. The suffix "(base)"
    // marks only steps without a current side, so Orders appears once and plain, while FK_Own
    // carries the suffix. The Id columns are not in the list: members of a table are no steps of
    // their own here.
    for (const UpdateStep &s : UpdateSteps(*B, *C)) {
        const TZemra_BaseItem *item = s.Current ? s.Current : s.Base;
        order << item->Name() + (s.Current ? QString() : QStringLiteral(" (base)"));
    }
    QCOMPARE(order, QStringList({"R_New", "Orders", "P_Own (base)", "FK_New", "FK_Own (base)", "P_Late"}));
}

// This main creates an application without a GUI, and the moc file is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestUpdatePlan)
#include "tst_updateplan.moc"
