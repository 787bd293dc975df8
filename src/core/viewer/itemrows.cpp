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

#include <unordered_map>

namespace zemra::viewer {

using namespace zemra::model;

namespace {

// SameText on views: equal with A to Z lowered.
bool SameFolded(QStringView A, QStringView B)
{
    if (A.size() != B.size())
        return false;
    const char16_t *a = A.utf16();
    const char16_t *b = B.utf16();
    // Views of one shared text (a pooled type or owner).
    if (a == b)
        return true;
    // The difference is cut to 16 bits, so a character below A wraps round to a large number and
    // one comparison covers both ends of the range: Q gives 16 and is lowered, while [ gives 26
    // and @ gives 65535 and both stay as they are.
    auto fold = [](char16_t c) { return char16_t(c - u'A') < 26u ? char16_t(c + 32) : c; };
    for (qsizetype i = 0, n = A.size(); i < n; ++i)
        if (a[i] != b[i] && fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

} // namespace

bool IsGroup(const TZemra_BaseItem *AItem)
{
    return AItem && AItem->ClassType()->InheritsFrom(&TZemra_BaseItems::StaticClass);
}

// Count() alone would not do for a group, since a slot can hold a null pointer. A null item is no
// group and so answers true, which means true is no proof that there is an item.
bool HasMembers(const TZemra_BaseItem *AItem)
{
    if (!IsGroup(AItem))
        return true;
    for (int i = 0; i < AItem->Count(); ++i)
        if (AItem->Items(i))
            return true;
    return false;
}

bool IsGroupTypeValue(QStringView AType)
{
    // Built from Zemra_Classes() on the first call and kept; C++ makes other threads wait while
    // the first one fills it.
    static const QStringList groupTypes = [] {
        QStringList r;
        for (const TZemra_ItemClass *c : Zemra_Classes())
            if (c && c->InheritsFrom(&TZemra_BaseItems::StaticClass)) {
                const QString n = c->Name();
                // Seven is the length of the prefix TZemra_, so TZemra_Columns gives Columns; a
                // class name without the prefix goes in whole.
                r << (n.startsWith(QLatin1String("TZemra_")) ? n.mid(7) : n);
            }
        return r;
    }();
    for (const QString &g : groupTypes)
        if (g.size() == AType.size() && SameFolded(g, AType))
            return true;
    return false;
}

// Texts that SameFolded calls equal must hash alike, so both have to lower the same 26 letters.
// Changing one folding without the other would make rows impossible to find by key.
size_t FoldedHash(QStringView AText, size_t ASeed)
{
    // A to Z lowered, four UTF-16 units packed per step of the mix.
    auto fold = [](char16_t c) { return quint64(char16_t(c - u'A') < 26u ? c + 32 : c); };
    size_t h = ASeed ^ 0xcbf29ce484222325ull;
    const char16_t *p = AText.utf16();
    const qsizetype n = AText.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        // The folded units are 64 bits wide already, so the shifts by 32 and 48 lose nothing. The
        // first unit ends up in the lowest 16 bits.
        const quint64 w = fold(p[i]) | fold(p[i + 1]) << 16 | fold(p[i + 2]) << 32 | fold(p[i + 3]) << 48;
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    quint64 w = 0;
    // At most three units are left, filling bits 0 to 47. For Users the loop above takes user in
    // one step, and the last s lands in the low bits of w.
    for (int k = 0; i < n; ++i, k += 16)
        w |= fold(p[i]) << k;
    // The length goes in from bit 56 up, clear of the leftover units, so a text and the same text
    // with a null character added do not give the same sum.
    h = (h ^ w ^ (quint64(n) << 56)) * 0x100000001b3ull;
    return h ^ (h >> 31);
}

namespace {

// Each hash seeds the next, so it matters which field holds which text. Leaving out a group's name
// has to go hand in hand with KeyMatches, which ignores it too; otherwise equal keys would get
// different hashes.
size_t KeyHash(qint64 AParentId, QStringView AType, QStringView AOwner, QStringView AName, bool AGroup)
{
    size_t h = size_t(AParentId) * 0x9E3779B97F4A7C15ull;
    h = FoldedHash(AType, h);
    h = FoldedHash(AOwner, h);
    if (!AGroup)
        h = FoldedHash(AName, h);
    return h;
}

// Different keys can share a hash, so this field by field test is what tells them apart. The
// parent id comes first because it is the cheapest to compare and spares the text comparisons for
// a row under another parent.
bool KeyMatches(const RowTable &ADs, int ARow, qint64 AParentId, QStringView AType, QStringView AOwner,
                QStringView AName, bool AGroup)
{
    return ADs.intValue(ARow, iiParent) == AParentId && SameFolded(ADs.textView(ARow, iiType), AType)
        && SameFolded(ADs.textView(ARow, iiOwner), AOwner)
        && (AGroup || SameFolded(ADs.textView(ARow, iiName), AName));
}

// The Type value of an item class and whether it names a group. The value
// depends on the class only, so it is made once per class and thread.
struct TypeValue
{
    QString Text;
    bool Group = false;
};

// The answer refers into a map of the calling thread, so no lock is needed, but it is valid only
// until that thread ends.
const TypeValue &TypeValueOf(const TZemra_BaseItem *AItem)
{
    // A node map: keys made earlier keep their references.
    thread_local std::unordered_map<const TZemra_ItemClass *, TypeValue> known;
    // Items of one class come in runs (the columns of a table).
    thread_local const TZemra_ItemClass *lastClass = nullptr;
    // Starts null, so the shortcut below cannot be taken before the first lookup, not even for a
    // null class.
    thread_local const TypeValue *last = nullptr;
    const TZemra_ItemClass *c = AItem->ItemType();
    if (c == lastClass && last)
        return *last;
    auto it = known.find(c);
    if (it == known.end()) {
        const QString text = AItem->ObjectTypeFieldValue();
        it = known.emplace(c, TypeValue{text, IsGroupTypeValue(text)}).first;
    }
    lastClass = c;
    last = &it->second;
    return it->second;
}

// The key an item's row is found by.
struct ItemKey
{
    // Members are set in the order of their declaration, so Type is ready when the body asks it
    // about the group. Parent is the id of the parent's row, so the parent needs its row id before
    // a child's key is built.
    explicit ItemKey(const TZemra_BaseItem *AItem)
        : Parent(AItem->Parent() ? AItem->Parent()->DsId() : 0), Type(TypeValueOf(AItem)), Owner(AItem->Schema())
    {
        // A group's row is keyed without its name.
        if (!Type.Group)
            Name = AItem->ViewName();
    }

    size_t Hash() const { return KeyHash(Parent, Type.Text, Owner, Name, Type.Group); }

    bool MatchesRow(const RowTable &ADs, int ARow) const
    {
        return KeyMatches(ADs, ARow, Parent, Type.Text, Owner, Name, Type.Group);
    }

    qint64 Parent;
    // Refers to the calling thread's cached entry instead of copying the text, so a key is for use
    // within one thread.
    const TypeValue &Type;
    QString Owner;
    QString Name;
};

} // namespace

// Whether the name counts is decided from the type text, by the same test TypeValueOf uses, so a
// caller that has only texts gets the hash ItemKey computes for the item.
size_t RowKeyHash(qint64 AParentId, QStringView AType, QStringView AOwner, QStringView AName)
{
    return KeyHash(AParentId, AType, AOwner, AName, IsGroupTypeValue(AType));
}

bool RowHasKey(const RowTable &ADs, int ARow, qint64 AParentId, QStringView AType, QStringView AOwner,
               QStringView AName)
{
    return KeyMatches(ADs, ARow, AParentId, AType, AOwner, AName, IsGroupTypeValue(AType));
}

// Without a parent there is no row id to key on, so the answer is -1. The hash is handed over as a
// function, which lets the lookup leave it uncomputed when the guess is already right.
int FindAsChildItemIn(const TZemra_BaseItem *AItem, const RowTable &ADs, int AGuess)
{
    if (!AItem || !AItem->Parent())
        return -1;
    const ItemKey key(AItem);
    return ADs.lookupByKey(
        AGuess, [&key] { return key.Hash(); }, [&key, &ADs](int row) { return key.MatchesRow(ADs, row); });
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
    // The scan goes in position order and the first match wins, whatever its parent field holds.
    for (int p = 0; p < ADs.rowCount(); ++p)
        if (SameText(ADs.textValue(p, type), t) && SameText(ADs.textValue(p, owner), AItem->Schema())
            && (group || SameText(ADs.textValue(p, name), AItem->ViewName())))
            return p;
    return -1;
}

// Needs a table in Edit or Insert state, because setFieldValue refuses values in the others; SetTo
// calls it right after append().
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
    // When an edit or insert is already open this choice is skipped and the values below go to
    // that open row, so the caller must have put the table on the right one.
    if (T->state() == RowTable::State::Browse) {
        const int cur = T->currentPosition();
        // Testing the current row first also finds the row of an item whose DsId is not set yet.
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
                // Only a new row gets type, name, owner and level; an existing one keeps those it
                // has.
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

// The tests are ordered so that IsEqualTo compares only two items that are not null ones. When the
// row and its base object exist, a null item against a real base gives e_DeletedFromBase, a real
// item against a null base e_AddedToBase, and two nulls e_NotExists.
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
    // Null has to be caught first, since HasMembers answers true for it.
    if (!AItem || !AItem->DbInfo())
        return 0;
    if (!HasMembers(AItem))
        return -1;
    TZemra_ViewerInfo *viewer = ViewerInfoOf(AItem);
    RowTable *T = viewer ? viewer->RedirectDataSet(ADs) : nullptr;
    if (!T || !T->isActive())
        return 0;
    // This writer lives for one item, so it has no last position and its guess is row 0. A walk
    // that keeps its own writer gets better guesses.
    return ItemRowWriter(*viewer, *DatabaseOf(AItem), *T).Add(AItem);
}

// --- Row writer --------------------------------------------------------------

ItemRowWriter::ItemRowWriter(TZemra_ViewerInfo &AViewer, const TZemra_Database &ADatabase, RowTable &ATable)
    : FViewer(AViewer), FDatabase(ADatabase), FTable(ATable)
{
    // Field indexes are looked up once, so a writer must not be kept across a change of the
    // table's fields. It also only refers to the viewer, database and table, which have to outlive
    // it.
    FParent = ATable.fieldIndex(AViewer.ParentFieldName);
    FChildCount = ATable.fieldIndex(AViewer.RowChildCountFieldName);
    FType = ATable.fieldIndex(AViewer.ObjectTypeFieldName);
    FName = ATable.fieldIndex(AViewer.ObjectNameFieldName);
    FOwner = ATable.fieldIndex(AViewer.ObjectOwnerFieldName);
    FLevel = ATable.fieldIndex(AViewer.ObjectLevelFieldName);
    const int db = ADatabase.ViewerIndex();
    FSelected = AViewer.RedirectField(db, iiSelected);
    FObject = AViewer.RedirectField(db, iiObject);
    FIsFactory = AViewer.RedirectField(db, iiIsFactory);
    FIsUser = AViewer.RedirectField(db, iiIsUser);
    FWithData = AViewer.RedirectField(db, iiWithData);
    FEquality = AViewer.RedirectField(db, iiEquality);
    // Database 0 is the base. In a writer for the base itself this is the same field as FObject.
    FBaseObject = AViewer.RedirectField(0, iiObject);
}

void ItemRowWriter::AppendItemFields(const TZemra_BaseItem *AItem)
{
    using Cell = RowTable::RowCell;
    FValues.push_back(Cell::text(FSelected, AItem->Selected()));
    // The address is stored as a plain number and ObjectIn turns it back. The row does not own the
    // item, which must stay alive as long as the reference may be used.
    FValues.push_back(Cell::integer(FObject, qint64(quintptr(AItem))));
    FValues.push_back(Cell::text(FIsFactory, AItem->IsFactory()));
    FValues.push_back(Cell::text(FIsUser, AItem->IsUser()));
    FValues.push_back(Cell::text(FWithData, AItem->WithData()));
}

void ItemRowWriter::AppendIdentity(const TZemra_BaseItem *AItem)
{
    using Cell = RowTable::RowCell;
    // The texts the cells point at live until the row is written.
    FNameText = AItem->ViewName();
    FOwnerText = AItem->Schema();
    // This text needs no member to hold it, since TypeValueOf keeps it in the thread's map.
    FValues.push_back(Cell::text(FType, TypeValueOf(AItem).Text));
    FValues.push_back(Cell::text(FName, FNameText));
    FValues.push_back(Cell::text(FOwner, FOwnerText));
    FValues.push_back(Cell::integer(FLevel, AItem->Level()));
}

// Emptying FValues after the write keeps one row's cells out of the next. The position is
// remembered for Add's next guess: after a row at 41, row 42 is tried first.
int ItemRowWriter::WriteRow(int APos)
{
    const int pos = APos >= 0 ? APos : FTable.appendRow(FValues);
    if (APos >= 0)
        FTable.setValues(pos, FValues);
    FValues.clear();
    FTable.gotoPosition(pos);
    FLastPos = pos;
    return pos;
}

TZemra_BaseItem *ItemRowWriter::ObjectIn(int APos, int AField) const
{
    // As ObjectFromValue: a null cell reads as 0.
    return reinterpret_cast<TZemra_BaseItem *>(quintptr(FTable.intValue(APos, AField)));
}

int ItemRowWriter::Add(TZemra_BaseItem *AItem)
{
    if (!AItem || !AItem->DbInfo())
        return 0;
    // AddItemTo makes a writer for the item's own database, whose Add passes this test, so the
    // detour is taken once at most.
    if (DatabaseOf(AItem) != &FDatabase)
        return AddItemTo(&FTable, AItem);
    if (!HasMembers(AItem))
        return -1;
    if (!FTable.isActive())
        return 0;
    // A pending insert enters the store and gets its key only with post(), so the lookup below
    // would miss it.
    if (FTable.state() != RowTable::State::Browse)
        FTable.post();
    const TZemra_BaseItem *parent = AItem->Parent();
    // A tree walked in the order its rows were made finds its next row
    // right after the last one.
    int pos = parent ? FindAsChildItemIn(AItem, FTable, FLastPos + 1) : FindItemIn(AItem, FTable);
    int state;
    if (pos >= 0) {
        // An existing row may still lack a base object. ObjectIn then gives null, and the state
        // comes out as for a new row.
        const auto *base = ObjectIn(pos, FBaseObject);
        state = LoadEqualityState(true, base, AItem);
    } else {
        // A parent must be added before its children, whose rows are tied to it by its DsId. Its
        // child count is raised only in this branch, so adding the same item again does not count
        // it twice; a third new child takes it from 2 to 3.
        const qint64 parentId = parent ? parent->DsId() : 0;
        const int parentRow = parentId > 0 ? FTable.positionOfId(parentId) : -1;
        if (parentRow >= 0)
            FTable.setValue(parentRow, FChildCount, FTable.intValue(parentRow, FChildCount) + 1);
        FValues.push_back(RowTable::RowCell::integer(FParent, parentId));
        // Starts at 0 even for an item with children; each child raises it when its own row is
        // made.
        FValues.push_back(RowTable::RowCell::integer(FChildCount, 0));
        AppendIdentity(AItem);
        state = LoadEqualityState(false, nullptr, AItem);
    }
    AppendItemFields(AItem);
    FValues.push_back(RowTable::RowCell::integer(FEquality, state));
    pos = WriteRow(pos);
    const int id = int(FTable.rowId(pos));
    // The keys of the item's children are built from this id, so it must be set before they are
    // added.
    AItem->SetDsId(id);
    return id;
}

int ItemRowWriter::AddBase(TZemra_BaseItem *AItem, qint64 AParentId)
{
    // Here too the item goes to a writer made for its own database, but that writer works on the
    // same table.
    if (const TZemra_Database *db = DatabaseOf(AItem); db != &FDatabase) {
        TZemra_ViewerInfo *viewer = db ? db->ViewerInfo() : nullptr;
        return viewer ? ItemRowWriter(*viewer, *db, FTable).AddBase(AItem, AParentId) : 0;
    }
    if (!FTable.isActive() || !HasMembers(AItem))
        return 0;
    if (FTable.state() != RowTable::State::Browse)
        FTable.post();
    // SetTo's choice of row: the current one when it holds the item, else
    // the item's own row, else a new one.
    int pos = FTable.currentPosition();
    if (pos < 0 || ObjectIn(pos, FObject) != AItem) {
        pos = AItem->DsId() > 0 ? FTable.positionOfId(AItem->DsId()) : -1;
        if (pos < 0)
            AppendIdentity(AItem);
    }
    AppendItemFields(AItem);
    // Unlike Add, this takes the parent's row id from the caller and writes the child count at
    // once from Count(). An existing row gets both anew. The item's DsId is left alone; the caller
    // receives the row id as the result.
    FValues.push_back(RowTable::RowCell::integer(FParent, AParentId));
    FValues.push_back(RowTable::RowCell::integer(FChildCount, AItem->Count()));
    return int(FTable.rowId(WriteRow(pos)));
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
    // The parent's record tells under which object of each database a counterpart belongs, so
    // without one there is nowhere to place it.
    if (count > 1 && parent && parent->InfoIndex() >= 0) {
        // A null entry marks a database without a counterpart. Filled entries are skipped below,
        // so a second call for the same item leaves them as they are.
        if (int(rec.DBItems.size()) < count)
            rec.DBItems.resize(size_t(count), nullptr);
        for (int p = 0; p < count; ++p) {
            if (rec.DBItems[size_t(p)])
                continue;
            const TViewerInfoIndexRec &prec = index.Items(parent->InfoIndex());
            // The parent's record can be shorter than the number of databases, hence the bounds
            // test. Where the parent has no counterpart its child gets none either, so parents
            // have to go through here before their children.
            TZemra_BaseItem *owner = p < int(prec.DBItems.size()) ? prec.DBItems[size_t(p)] : nullptr;
            if (!owner)
                continue;
            // The database may have the object already: it takes the entry,
            // so that no object gets a placeholder twin.
            TZemra_BaseItem *have = owner->FindItem(AItem->Name(), AItem->Schema(), AItem->ItemType());
            // Only an object not yet tied to an index record is taken, so that it is not pulled
            // out of another entry. It then gets this record's index and row id.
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
            // Taken before ownership moves to the parent, and entered in the record only once the
            // placeholder is in place.
            TZemra_BaseItem *placed = ph.get();
            // A table's positions are fixed by meaning: the placeholder takes
            // its class's position, or none when that position is taken.
            if (auto *table = dynamic_cast<TZemra_Table *>(owner);
                table && TZemra_Table::SlotOf(AItem->ItemType()) >= 0) {
                const int slot = TZemra_Table::SlotOf(AItem->ItemType());
                // On either failure the entry stays null, because placed would point at a
                // placeholder that the table did not take.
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
