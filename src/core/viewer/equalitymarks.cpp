// CheckEquality with its re-entry guard, ChangeValueOf and ChangeValueOfDataSet.
#include "viewer/equalitymarks.h"

#include "model/database.h"
#include "model/equality.h"
#include "viewer/viewerinfo.h"

#include <QSet>

#include <memory>
#include <vector>

namespace zemra::viewer {

using namespace zemra::model;

namespace {

// One flag for the whole program: it guards against re-entry on the one
// thread that runs the viewer, it is not a lock.
bool g_CheckEqualityRunning = false;

struct GuardScope
{
    GuardScope() { g_CheckEqualityRunning = true; }
    ~GuardScope() { g_CheckEqualityRunning = false; }
};

QString CanNotChange(int AIndex, const char *AWhat)
{
    return QStringLiteral("%1 %2").arg(ItemDBInfosBaseFieldName(AIndex), QLatin1String(AWhat));
}

// The items an open batch will check, in the order first noted.
struct PendingChecks
{
    std::vector<TZemra_BaseItem *> Items;
    QSet<const TZemra_BaseItem *> Noted;
};
PendingChecks *g_Pending = nullptr;

// Recomputes and writes the state of one item (a placeholder has none).
void CheckOne(TZemra_BaseItem *AItem)
{
    if (AItem->IsNull())
        return;
    int state = e_NotExists;
    if (AItem->DsId() > 0) {
        // The row is located by the item's row id: the tables share the
        // master's rows, so this is the row of the level's table.
        const TZemra_BaseItem *base = nullptr;
        if (TZemra_ViewerInfo *viewer = ViewerInfoOf(AItem))
            if (RowTable *t0 = viewer->DataSets(0))
                base = viewer->ObjectAt(t0->positionOfId(AItem->DsId()), 0);
        state = base ? (AItem->IsEqualTo(base) ? e_Equal : e_IsNotEqual) : e_AddedToBase;
    }
    ChangeValueOfDataSet(iiEquality, state, AItem->DsId(), AItem);
}

// The item, then its ancestors below the database, as long as they are
// objects (not placeholders).
template <class Fn>
void ForCheckedChain(TZemra_BaseItem *AItem, Fn fn)
{
    for (TZemra_BaseItem *item = AItem; item;) {
        if (!fn(item))
            return;
        TZemra_BaseItem *parent = item->Parent();
        item = parent && item->Level() > 1 && !parent->IsNull() ? parent : nullptr;
    }
}

} // namespace

void CheckEquality(TZemra_BaseItem *AItem)
{
    if (!AItem || g_CheckEqualityRunning)
        return;
    if (g_Pending) {
        // An item noted before has its ancestors noted too.
        ForCheckedChain(AItem, [](TZemra_BaseItem *item) {
            if (g_Pending->Noted.contains(item))
                return false;
            g_Pending->Noted.insert(item);
            g_Pending->Items.push_back(item);
            return true;
        });
        return;
    }
    GuardScope guard;
    ForCheckedChain(AItem, [](TZemra_BaseItem *item) {
        CheckOne(item);
        return true;
    });
}

TZemra_EqualityBatch::TZemra_EqualityBatch() : FOwner(!g_Pending)
{
    if (FOwner)
        g_Pending = new PendingChecks;
}

TZemra_EqualityBatch::~TZemra_EqualityBatch()
{
    if (!FOwner)
        return;
    std::unique_ptr<PendingChecks> pending(g_Pending);
    g_Pending = nullptr;
    if (g_CheckEqualityRunning)
        return;
    GuardScope guard;
    // No tree changes while the states are written: a table's comparison
    // serves its members' checks.
    TZemra_EqualityCache answers;
    for (TZemra_BaseItem *item : pending->Items)
        CheckOne(item);
}

void ChangeValueOf(TZemra_BaseItem *AItem, int AIndex, const QVariant &ANewValue)
{
    if (!AItem)
        return;
    const QString text = ANewValue.toString();
    switch (AIndex) {
    case iiIsFactory:
        AItem->SetIsFactory(text);
        break;
    case iiIsUser:
        AItem->SetIsUser(text);
        break;
    case iiWithData:
        AItem->SetWithData(text);
        break;
    case iiSelected:
        AItem->SetSelected(text);
        break;
    case iiCreateSQL:
        AItem->SetSQL_Create(text);
        break;
    default:
        throw EZemra_Error(CanNotChange(AIndex, "Can Not Change."));
    }
    ChangeValueOfDataSet(AIndex, ANewValue, AItem->DsId(), AItem);
    CheckEquality(AItem);
}

void ChangeValueOfDataSet(int AIndex, const QVariant &ANewValue, int AItemDsId, TZemra_BaseItem *AItem)
{
    if (!AItem)
        return;
    switch (AIndex) {
    case iiEquality:
    case iiIsFactory:
    case iiIsUser:
    case iiWithData:
    case iiSelected:
    case iiCreateSQL:
        break;
    default:
        throw EZemra_Error(CanNotChange(AIndex, "Can Not Change [DataSet]."));
    }
    TZemra_ViewerInfo *viewer = ViewerInfoOf(AItem);
    RowTable *T = viewer ? viewer->DataSets(AItem->Level() - 1) : nullptr;
    if (!T || !T->isActive())
        return;
    const TZemra_Database *db = DatabaseOf(AItem);
    const int field = db ? viewer->RedirectField(db->ViewerIndex(), AIndex) : -1;
    const int pos = T->positionOfId(AItemDsId);
    // Written into the row directly: no cursor moves, no edit state, and
    // the grid hears of the one cell that changed. Moving the level's
    // cursor there and back would make every change cost a pass over the
    // level's rows.
    if (pos >= 0 && field >= 0)
        T->setValue(pos, field, ANewValue);
}

} // namespace zemra::viewer
