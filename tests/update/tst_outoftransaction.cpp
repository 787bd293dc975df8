// The objects updated outside the update's transaction: which are taken,
// in which order, and how their statements are run.
#include "support/trees.h"
#include "update/outoftransaction.h"

#include "db/fakeconnection.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using zemra::db::FakeServer;

// Checks which objects CreateOutOfTransactionObjects creates and in what order. Indexes are placed
// in a base and a current database, then listed in the auxiliary info of a procedure in the
// current one. The function gets only the two databases, so it finds the entries through that
// info, and the fake server records what is sent.
class TestOutOfTransaction : public QObject
{
    Q_OBJECT
private slots:
    void currentFirstThenBaseInRowOrder();
    void nothingToDo();
};

void TestOutOfTransaction::currentFirstThenBaseInRowOrder()
{
    FakeServer server;
    auto base = NewDatabase(QStringLiteral("Shop"));
    base->SetConnectionString(QStringLiteral("Initial Catalog=Shop"));
    auto cur = NewDatabase(QStringLiteral("Ref"));
    TZemra_Table *bt = AddTable(base.get(), QStringLiteral("T"));
    TZemra_Table *ct = AddTable(cur.get(), QStringLiteral("T"));
    // The id given here decides the expected order, and the text tells in the sent list which item
    // a statement came from.
    auto item = [](TZemra_Table *t, const QString &name, int dsId, const QString &sql) {
        TZemra_Index *i = AddIndex(t, name, {}, sql);
        i->SetDsId(dsId);
        return i;
    };
    // The Go line cuts this text into two statements, which stay together in the expected list.
    TZemra_Index *late = item(ct, QStringLiteral("Late"), 7, QStringLiteral("add late\r\nGo\r\nadd late 2"));
    TZemra_Index *early = item(ct, QStringLiteral("Early"), 3, QStringLiteral("add early"));
    TZemra_Index *both = item(ct, QStringLiteral("Both"), 5, QStringLiteral("add both (current)"));
    TZemra_Index *bothBase = item(bt, QStringLiteral("Both"), 5, QStringLiteral("add both (base)"));
    TZemra_Index *kept = item(ct, QStringLiteral("Kept"), 4, QStringLiteral("add kept"));
    TZemra_Index *keptBase = item(bt, QStringLiteral("Kept"), 4, QStringLiteral("add kept (base)"));
    // The mark is on the base item only, yet neither text of the pair is expected.
    keptBase->SetAuxiliary_DoNotUpdate(true);
    TZemra_Index *baseOnly2 = item(bt, QStringLiteral("BaseOnly2"), 9, QStringLiteral("add base only 2"));
    TZemra_Index *baseOnly1 = item(bt, QStringLiteral("BaseOnly1"), 2, QStringLiteral("add base only 1"));
    // Id 1 would put this item first, but an empty text sends nothing.
    TZemra_Index *empty = item(ct, QStringLiteral("Empty"), 1, QString());

    TZemra_Procedure *p = AddProcedure(cur.get(), QStringLiteral("spAux_DoInNewTran_1"), QString());
    p->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind::DoInNewTran));
    auto *info = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(p->AuxiliaryInfo());
    QVERIFY(info);
    // Add returns the index of the new entry, which is then filled with its item on each side;
    // null means that side lacks the object.
    auto entry = [&](const QString &name, TZemra_BaseItem *inCurrent, TZemra_BaseItem *inBase) {
        TZemra_AuxiliaryEntry &e = info->Entry(info->Add(QStringLiteral("dbo"), name));
        e.Item = inCurrent;
        e.BaseItem = inBase;
    };
    // The entries are added out of id order, so the order of the list alone cannot give the
    // expected result.
    entry(QStringLiteral("BaseOnly2"), nullptr, baseOnly2);
    entry(QStringLiteral("Late"), late, nullptr);
    // An entry found on neither side is passed over and does not make the call fail.
    entry(QStringLiteral("Missing"), nullptr, nullptr);
    entry(QStringLiteral("Both"), both, bothBase);
    entry(QStringLiteral("Kept"), kept, keptBase);
    entry(QStringLiteral("BaseOnly1"), nullptr, baseOnly1);
    entry(QStringLiteral("Early"), early, nullptr);
    entry(QStringLiteral("Empty"), empty, nullptr);
    // The info was set on the procedure alone, yet the database's list already holds it.
    QCOMPARE(cur->AuxiliaryInfoList().Count(), 1);

    QVERIFY(CreateOutOfTransactionObjects(*base, *cur, 12));
    QStringList sent;
    for (const QString &s : server.Statements())
        sent << s.trimmed();
    // Current items go by id 3, 5, 7, then base-only ones by 2, 9. BaseOnly1 therefore follows
    // Late despite its lower id, and Both is sent once, with the current text.
    QCOMPARE(sent, QStringList({"add early", "add both (current)", "add late", "add late 2", "add base only 1",
                                "add base only 2"}));
}

void TestOutOfTransaction::nothingToDo()
{
    FakeServer server;
    auto base = NewDatabase(QStringLiteral("Shop"));
    auto cur = NewDatabase(QStringLiteral("Ref"));
    // With no auxiliary info the call still succeeds and sends nothing.
    QVERIFY(CreateOutOfTransactionObjects(*base, *cur, 0));
    QVERIFY(server.Statements().isEmpty());
}

QTEST_GUILESS_MAIN(TestOutOfTransaction)
#include "tst_outoftransaction.moc"
