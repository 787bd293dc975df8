// Finding, creating and writing an item's row; placeholders for databases
// that lack an object of the viewer index.
#include "viewer/itemrows.h"

#include "model/baseitems.h"
#include "model/classes.h"
#include "model/database.h"
#include "model/equality.h"
#include "model/null.h"
#include "model/table.h"
#include "viewer/viewerinfo.h"

#include <QSet>

namespace zemra::viewer {

using namespace zemra::model;

bool IsGroup(const TZemra_BaseItem *AItem)
{
    return AItem && AItem->ClassType()->InheritsFrom(&TZemra_BaseItems::StaticClass);
}

bool HasMembers(const TZemra_BaseItem *AItem)
{
    if (!IsGroup(AItem))
        return true;
    for (int i = 0; i < AItem->Count(); ++i)
        if (AItem->Items(i))
            return true;
    return false;
}

bool IsGroupTypeValue(const QString &AType)
{
    static const QStringList groupTypes = [] {
        QStringList r;
        for (const TZemra_ItemClass *c : Zemra_Classes())
            if (c && c->InheritsFrom(&TZemra_BaseItems::StaticClass)) {
                const QString n = c->Name();
                r << (n.startsWith(QLatin1String("TZemra_")) ? n.mid(7) : n);
            }
        return r;
    }();
    for (const QString &g : groupTypes)
        if (SameText(g, AType))
            return true;
    return false;
}

size_t FoldedHash(const QString &AText, size_t ASeed)
{
    // A to Z lowered, four UTF-16 units packed per step of the mix.
    auto fold = [](char16_t c) { return quint64(char16_t(c - u'A') < 26u ? c + 32 : c); };
    size_t h = ASeed ^ 0xcbf29ce484222325ull;
    const char16_t *p = reinterpret_cast<const char16_t *>(AText.constData());
    const qsizetype n = AText.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const quint64 w = fold(p[i]) | fold(p[i + 1]) << 16 | fold(p[i + 2]) << 32 | fold(p[i + 3]) << 48;
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    quint64 w = 0;
    for (int k = 0; i < n; ++i, k += 16)
        w |= fold(p[i]) << k;
    h = (h ^ w ^ (quint64(n) << 56)) * 0x100000001b3ull;
    return h ^ (h >> 31);
}

size_t RowKeyHash(qint64 AParentId, const QString &AType, const QString &AOwner, const QString &AName)
{
    size_t h = size_t(AParentId) * 0x9E3779B97F4A7C15ull;
    h = FoldedHash(AType, h);
    h = FoldedHash(AOwner, h);
    if (!IsGroupTypeValue(AType))
        h = FoldedHash(AName, h);
    return h;
}

bool RowHasKey(const RowTable &ADs, int ARow, qint64 AParentId, const QString &AType, const QString &AOwner,
               const QString &AName)
{
    return ADs.intValue(ARow, iiParent) == AParentId && SameText(ADs.textValue(ARow, iiType), AType)
        && SameText(ADs.textValue(ARow, iiOwner), AOwner)
        && (IsGroupTypeValue(AType) || SameText(ADs.textValue(ARow, iiName), AName));
}

int FindAsChildItemIn(const TZemra_BaseItem *AItem, const RowTable &ADs)
{
    if (!AItem || !AItem->Parent())
        return -1;
    const qint64 parent = AItem->Parent()->DsId();
    const QString type = AItem->ObjectTypeFieldValue();
    const QString owner = AItem->Schema();
    const QString name = AItem->ViewName();
    return ADs.lookupByKey(RowKeyHash(parent, type, owner, name),
                           [&](int row) { return RowHasKey(ADs, row, parent, type, owner, name); });
}

int FindItemIn(const TZemra_BaseItem *AItem, const RowTable &ADs)
{
    if (!AItem)
        return -1;
    // Only items without a parent come here, which the walks never write;
    // a scan is enough.
    const int type = ADs.fieldIndex(QStringLiteral("Type"));
    const int owner = ADs.fieldIndex(QStringLiteral("Owner"));
    const int name = ADs.fieldIndex(QStringLiteral("Name"));
    const QString t = AItem->ObjectTypeFieldValue();
    const bool group = IsGroupTypeValue(t);
    for (int p = 0; p < ADs.rowCount(); ++p)
        if (SameText(ADs.textValue(p, type), t) && SameText(ADs.textValue(p, owner), AItem->Schema())
            && (group || SameText(ADs.textValue(p, name), AItem->ViewName())))
            return p;
    return -1;
}

static void WriteRowIdentity(TZemra_ViewerInfo &AViewer, RowTable &T, const TZemra_BaseItem *AItem)
{
    T.setFieldValue(AViewer.ObjectTypeFieldName, AItem->ObjectTypeFieldValue());
    T.setFieldValue(AViewer.ObjectNameFieldName, AItem->ViewName());
    T.setFieldValue(AViewer.ObjectOwnerFieldName, AItem->Schema());
    T.setFieldValue(AViewer.ObjectLevelFieldName, AItem->Level());
}

bool SetTo(TZemra_BaseItem *AItem, RowTable *ADataSet)
{
    TZemra_ViewerInfo *viewer = ViewerInfoOf(AItem);
    if (!viewer)
        return false;
    RowTable *T = viewer->RedirectDataSet(ADataSet);
    if (!T || !T->isActive() || !HasMembers(AItem))
        return false;
    const TZemra_Database *db = DatabaseOf(AItem);
    if (T->state() == RowTable::State::Browse) {
        const int cur = T->currentPosition();
        if (cur >= 0 && TZemra_ViewerInfo::ObjectFromValue(viewer->ValueAt(cur, db, iiObject)) == AItem) {
            T->edit();
        } else {
            // An item that already has a row edits that row, wherever the
            // cursor stands.
            const int own = AItem->DsId() > 0 ? T->positionOfId(AItem->DsId()) : -1;
            if (own >= 0) {
                T->gotoPosition(own);
                T->edit();
            } else {
                T->append();
                WriteRowIdentity(*viewer, *T, AItem);
            }
        }
    }
    viewer->SetValueOf(db, iiSelected, AItem->Selected(), T);
    viewer->SetValueOf(db, iiObject, TZemra_ViewerInfo::ObjectValue(AItem), T);
    viewer->SetValueOf(db, iiIsFactory, AItem->IsFactory(), T);
    viewer->SetValueOf(db, iiIsUser, AItem->IsUser(), T);
    viewer->SetValueOf(db, iiWithData, AItem->WithData(), T);
    return true;
}

int LoadEqualityState(bool ARowFound, const TZemra_BaseItem *ABaseItem, const TZemra_BaseItem *AItem)
{
    // A placeholder stands for an object its database lacks: when the base
    // lacks it too, neither side has the object.
    if (!ARowFound || !ABaseItem)
        return AItem->IsNull() ? e_NotExists : e_AddedToBase;
    if (AItem->IsNull())
        return ABaseItem->IsNull() ? e_NotExists : e_DeletedFromBase;
    if (ABaseItem->IsNull())
        return e_AddedToBase;
    return AItem->IsEqualTo(ABaseItem) ? e_Equal : e_IsNotEqual;
}

int AddItemTo(RowTable *ADs, TZemra_BaseItem *AItem)
{
    if (!AItem || !AItem->DbInfo())
        return 0;
    if (!HasMembers(AItem))
        return -1;
    TZemra_ViewerInfo *viewer = ViewerInfoOf(AItem);
    if (!viewer)
        return 0;
    RowTable *T = viewer->RedirectDataSet(ADs);
    if (!T || !T->isActive())
        return 0;
    if (T->state() != RowTable::State::Browse)
        T->post();
    const TZemra_Database *db = DatabaseOf(AItem);
    const TZemra_BaseItem *parent = AItem->Parent();
    const int pos = parent ? FindAsChildItemIn(AItem, *T) : FindItemIn(AItem, *T);
    int state;
    if (pos >= 0) {
        T->gotoPosition(pos);
        T->edit();
        state = LoadEqualityState(true, viewer->ObjectAt(pos, 0), AItem);
    } else {
        const qint64 parentId = parent ? parent->DsId() : 0;
        const int parentRow = parentId > 0 ? T->positionOfId(parentId) : -1;
        if (parentRow >= 0) {
            const int f = T->fieldIndex(viewer->RowChildCountFieldName);
            T->setValue(parentRow, f, T->intValue(parentRow, f) + 1);
        }
        T->append();
        T->setFieldValue(viewer->ParentFieldName, parentId);
        T->setFieldValue(viewer->RowChildCountFieldName, 0);
        WriteRowIdentity(*viewer, *T, AItem);
        state = LoadEqualityState(false, nullptr, AItem);
    }
    SetTo(AItem, T);
    viewer->SetValueOf(db, iiEquality, state, T);
    if (!T->post()) {
        T->cancel();
        return 0;
    }
    const int id = int(T->currentId());
    AItem->SetDsId(id);
    return id;
}

TZemra_BaseItem *AddToDB(TZemra_BaseItem *AItem)
{
    TZemra_ViewerInfo *viewer = ViewerInfoOf(AItem);
    if (!viewer || AItem->InfoIndex() < 0)
        return nullptr;
    TViewerInfoIndex &index = viewer->Index();
    TViewerInfoIndexRec &rec = index.Items(AItem->InfoIndex());
    TZemra_BaseItem *parent = AItem->Parent();
    const int count = viewer->Databases().Count();
    if (count > 1 && parent && parent->InfoIndex() >= 0) {
        if (int(rec.DBItems.size()) < count)
            rec.DBItems.resize(size_t(count), nullptr);
        for (int p = 0; p < count; ++p) {
            if (rec.DBItems[size_t(p)])
                continue;
            const TViewerInfoIndexRec &prec = index.Items(parent->InfoIndex());
            TZemra_BaseItem *owner = p < int(prec.DBItems.size()) ? prec.DBItems[size_t(p)] : nullptr;
            if (!owner)
                continue;
            // The database may have the object already: it takes the entry,
            // so that no object gets a placeholder twin.
            TZemra_BaseItem *have = owner->FindItem(AItem->Name(), AItem->Schema(), AItem->ItemType());
            if (have && have->ItemType() == AItem->ItemType() && have->InfoIndex() < 0) {
                rec.DBItems[size_t(p)] = have;
                have->SetInfoIndex(AItem->InfoIndex());
                have->SetDsId(rec.DsId());
                continue;
            }
            auto ph = std::make_unique<TZemra_Null>(AItem->ItemType());
            ph->SetName(AItem->Name());
            ph->SetSchema(AItem->Schema());
            ph->SetIsUser(Zemra_True);
            ph->SetParent(owner);
            ph->SetDsId(AItem->DsId());
            ph->SetInfoIndex(AItem->InfoIndex());
            TZemra_BaseItem *placed = ph.get();
            // A table's positions are fixed by meaning: the placeholder takes
            // its class's position, or none when that position is taken.
            if (auto *table = dynamic_cast<TZemra_Table *>(owner);
                table && TZemra_Table::SlotOf(AItem->ItemType()) >= 0) {
                const int slot = TZemra_Table::SlotOf(AItem->ItemType());
                if (table->Items(slot) || !table->SetItems(slot, std::move(ph)))
                    continue;
            } else {
                owner->Add(std::move(ph));
            }
            rec.DBItems[size_t(p)] = placed;
        }
    }
    return rec.DBItems.empty() ? nullptr : rec.DBItems[0];
}

} // namespace zemra::viewer
