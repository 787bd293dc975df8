// CheckEquality with its re-entry guard, ChangeValueOf and ChangeValueOfDataSet.
#include "viewer/equalitymarks.h"

#include "model/database.h"
#include "model/equality.h"
#include "viewer/viewerinfo.h"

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

} // namespace

void CheckEquality(TZemra_BaseItem *AItem)
{
    if (!AItem || g_CheckEqualityRunning)
        return;
    if (!AItem->IsNull()) {
        GuardScope guard;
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
    TZemra_BaseItem *parent = AItem->Parent();
    if (parent && AItem->Level() > 1 && !parent->IsNull())
        CheckEquality(parent);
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
