// The viewer index: one record per object aligned across the loaded
// databases, with the id of the row the object occupies.
#pragma once

#include "model/baseitem.h"

#include <QHash>

#include <vector>

namespace zemra::viewer {

class TZemra_ViewerInfo;

class TViewerInfoIndexRec
{
public:
    int DsId() const { return FDsId; }
    // Also sets the DsId of every item in the record.
    void SetDsId(int AValue);
    // One entry per database position; null where that database has no item.
    std::vector<model::TZemra_BaseItem *> DBItems;

private:
    int FDsId = 0;
};

class TViewerInfoIndex
{
public:
    int Count() const { return int(FRecs.size()); }
    TViewerInfoIndexRec &Items(int AIndex) { return FRecs[size_t(AIndex)]; }
    const TViewerInfoIndexRec &Items(int AIndex) const { return FRecs[size_t(AIndex)]; }

    // Enters the item (see the .cpp) and answers the base's entry of its
    // record; null when the item could not be entered.
    model::TZemra_BaseItem *Add(model::TZemra_BaseItem *AItem, TZemra_ViewerInfo &AViewer);
    // Forgets every record; the items lose their index position.
    void Clear();
    // Room for that many records without growing.
    void Reserve(int ACount);
    // Drops a database position from every record (its items lose their
    // index position); later positions move down.
    void RemovePosition(int APosition);

    // Records are found by their base item: its parent's index position,
    // class, schema and name (letter case of A to Z ignored).
    struct BaseKey
    {
        int ParentIndex;
        const model::TZemra_ItemClass *Class;
        QString Schema;
        QString Name;
        // qHash of the fields above, kept so that probes compare it first.
        size_t Hash = 0;
        bool operator==(const BaseKey &o) const;
    };

private:
    static BaseKey KeyOf(int AParentIndex, const model::TZemra_BaseItem *AItem);
    void Grow(TViewerInfoIndexRec &ARec, int ACount) const;

    std::vector<TViewerInfoIndexRec> FRecs;
    QHash<BaseKey, int> FByBaseItem;
};

size_t qHash(const TViewerInfoIndex::BaseKey &AKey, size_t ASeed = 0);

} // namespace zemra::viewer
