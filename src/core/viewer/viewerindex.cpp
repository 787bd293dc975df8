// Entering items into the viewer index.
#include "viewer/viewerindex.h"

#include "model/database.h"
#include "viewer/itemrows.h"
#include "viewer/viewerinfo.h"

namespace zemra::viewer {

using namespace zemra::model;

void TViewerInfoIndexRec::SetDsId(int AValue)
{
    FDsId = AValue;
    for (TZemra_BaseItem *item : DBItems)
        if (item)
            item->SetDsId(AValue);
}

TViewerInfoIndex::BaseKey TViewerInfoIndex::KeyOf(int AParentIndex, const TZemra_BaseItem *AItem)
{
    BaseKey k{AParentIndex, AItem->ItemType(), AItem->Schema(), AItem->Name()};
    const size_t h = (size_t(k.ParentIndex) * 0x9E3779B97F4A7C15ull) ^ size_t(quintptr(k.Class));
    k.Hash = FoldedHash(k.Name, FoldedHash(k.Schema, h));
    return k;
}

bool TViewerInfoIndex::BaseKey::operator==(const BaseKey &o) const
{
    return Hash == o.Hash && ParentIndex == o.ParentIndex && Class == o.Class && SameText(Schema, o.Schema)
        && SameText(Name, o.Name);
}

size_t qHash(const TViewerInfoIndex::BaseKey &AKey, size_t ASeed)
{
    return AKey.Hash ^ ASeed;
}

void TViewerInfoIndex::Grow(TViewerInfoIndexRec &ARec, int ACount) const
{
    if (int(ARec.DBItems.size()) < ACount)
        ARec.DBItems.resize(size_t(ACount), nullptr);
}

// A database goes into record 0 at its viewer position. Any other item
// joins the record whose base item has the same parent record, class,
// schema and name, or a new record; its database's entry must be free.
TZemra_BaseItem *TViewerInfoIndex::Add(TZemra_BaseItem *AItem, TZemra_ViewerInfo &AViewer)
{
    if (!AItem)
        return nullptr;
    if (AItem->InfoIndex() >= 0)
        return AItem->InfoIndex() < Count() && !Items(AItem->InfoIndex()).DBItems.empty()
            ? Items(AItem->InfoIndex()).DBItems[0]
            : nullptr;
    const int dbCount = AViewer.Databases().Count();
    if (AItem->ClassType()->InheritsFrom(&TZemra_Database::StaticClass)) {
        auto *db = static_cast<TZemra_Database *>(AItem);
        const int pos = db->ViewerIndex();
        if (pos < 0)
            return nullptr;
        if (FRecs.empty())
            FRecs.emplace_back();
        for (TViewerInfoIndexRec &r : FRecs)
            Grow(r, std::max(dbCount, pos + 1));
        TViewerInfoIndexRec &rec = FRecs[0];
        if (rec.DBItems[size_t(pos)] && rec.DBItems[size_t(pos)] != db)
            return nullptr;
        rec.DBItems[size_t(pos)] = db;
        db->SetInfoIndex(0);
        // Only the base is walked; the other databases shown take their
        // positions with it, so that their objects can be aligned below them.
        for (int i = 0; i < dbCount; ++i)
            if (TZemra_Database *other = AViewer.Databases().Database(i); other && !rec.DBItems[size_t(i)]) {
                rec.DBItems[size_t(i)] = other;
                other->SetInfoIndex(0);
            }
        return rec.DBItems[0];
    }
    const TZemra_Database *db = DatabaseOf(AItem);
    const int pos = db ? db->ViewerIndex() : -1;
    if (pos < 0)
        return nullptr;
    const int parentIndex = AItem->Parent() ? AItem->Parent()->InfoIndex() : -1;
    const BaseKey key = KeyOf(parentIndex, AItem);
    int r;
    if (pos == 0) {
        // A base item whose key is new opens a record under that key.
        auto it = FByBaseItem.find(key);
        if (it == FByBaseItem.end()) {
            r = Count();
            FRecs.emplace_back();
            FByBaseItem.insert(key, r);
        } else {
            r = it.value();
        }
    } else {
        r = FByBaseItem.value(key, -1);
        if (r < 0) {
            FRecs.emplace_back();
            r = Count() - 1;
        }
    }
    TViewerInfoIndexRec &rec = FRecs[size_t(r)];
    Grow(rec, std::max(dbCount, pos + 1));
    if (rec.DBItems[size_t(pos)] && rec.DBItems[size_t(pos)] != AItem)
        return nullptr;
    rec.DBItems[size_t(pos)] = AItem;
    AItem->SetInfoIndex(r);
    AItem->SetDsId(rec.DsId());
    return AddToDB(AItem);
}

void TViewerInfoIndex::Clear()
{
    for (TViewerInfoIndexRec &r : FRecs)
        for (TZemra_BaseItem *item : r.DBItems)
            if (item)
                item->SetInfoIndex(-1);
    FRecs.clear();
    FByBaseItem.clear();
}

void TViewerInfoIndex::Reserve(int ACount)
{
    if (ACount <= 0)
        return;
    FRecs.reserve(size_t(ACount));
    FByBaseItem.reserve(ACount);
}

void TViewerInfoIndex::RemovePosition(int APosition)
{
    for (TViewerInfoIndexRec &r : FRecs) {
        if (APosition < 0 || APosition >= int(r.DBItems.size()))
            continue;
        if (TZemra_BaseItem *item = r.DBItems[size_t(APosition)])
            item->SetInfoIndex(-1);
        r.DBItems.erase(r.DBItems.begin() + APosition);
    }
    // Records are found by their base item, which may just have changed.
    if (APosition == 0) {
        FByBaseItem.clear();
        for (int i = 1; i < Count(); ++i) {
            const TViewerInfoIndexRec &r = FRecs[size_t(i)];
            if (!r.DBItems.empty() && r.DBItems[0]) {
                const TZemra_BaseItem *p = r.DBItems[0]->Parent();
                FByBaseItem.insert(KeyOf(p ? p->InfoIndex() : -1, r.DBItems[0]), i);
            }
        }
    }
}

} // namespace zemra::viewer
