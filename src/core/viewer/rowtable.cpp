// RowTable: the fields, the rows and the values of the shared store, as
// every cursor over it sees them. Moving, filtering and editing are in
// rowcursor.cpp.
#include "viewer/rowtable.h"

#include "viewer/rowstore.h"

#include <algorithm>

namespace zemra::viewer {

RowTable::RowTable(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
    attach(std::make_shared<RowStore>());
}

RowTable::~RowTable()
{
    detach();
}

// The store is passed by value, which keeps it alive while detach() lets go of the old one, even
// if both are the same.
void RowTable::attach(std::shared_ptr<RowStore> store)
{
    detach();
    FStore = std::move(store);
    FStore->Cursors.push_back(this);
}

void RowTable::detach()
{
    if (!FStore)
        return;
    auto &c = FStore->Cursors;
    // The cursor leaves the list before its reference is dropped, so the store's cursors do not
    // include one that has let go of it.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    FStore.reset();
}

int RowTable::fieldCount() const
{
    return int(FStore->Fields.size());
}

// Each cursor has its own display settings. Fields added since the last call get the settings from
// their definition, and entries already there are left alone.
void RowTable::ensureDisplay() const
{
    while (FDisplay.size() < FStore->Fields.size())
        FDisplay.push_back(FStore->Fields[FDisplay.size()].Display);
}

RowField RowTable::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        return {};
    ensureDisplay();
    RowField f = FStore->Fields[index];
    f.Display = FDisplay[index];
    return f;
}

int RowTable::fieldIndex(const QString &name) const
{
    return FStore->fieldIndex(name);
}

int RowTable::addField(const RowField &field)
{
    RowStore &s = *FStore;
    // fieldIndex() falls back to ignoring letter case, so NAME is refused when Name exists.
    if (field.Name.isEmpty() || s.fieldIndex(field.Name) >= 0)
        return -1;
    // idField() looks at field 0 only, and rows that already exist would have no Ids, so an
    // AutoInc field must come first and before any row.
    if (field.Kind == FieldKind::AutoInc && (!s.Fields.empty() || s.Rows > 0))
        return -1;
    s.Fields.push_back(field);
    RowStore::Column c;
    c.Kind = field.Kind;
    s.Cols.push_back(std::move(c));
    // The column must be in Cols by now, as setDefault() stores the converted default in it.
    s.setDefault(int(s.Fields.size()) - 1, field.Default);
    s.indexNames();
    s.resolveIndexes();
    // Only a new parent or key field changes what the indexes hold for existing rows. This is how
    // a parent or key name given before its field takes effect.
    if (s.Rows > 0 && (field.Name.compare(s.ParentFieldName, Qt::CaseInsensitive) == 0
                       || s.KeyFieldNames.contains(field.Name, Qt::CaseInsensitive)))
        s.rebuildIndexes();
    ++s.StructureVersion;
    ++s.ChangeVersion;
    s.forCursors([](RowTable *t) { t->notifyFields(); });
    return int(s.Fields.size()) - 1;
}

bool RowTable::clearFields()
{
    if (isActive())
        return false;
    RowStore &s = *FStore;
    s.empty();
    s.Fields.clear();
    s.Cols.clear();
    s.indexNames();
    s.resolveIndexes();
    // ensureDisplay() only appends missing entries, so old ones left here would be applied to the
    // next fields at the same positions.
    for (RowTable *t : s.Cursors)
        t->FDisplay.clear();
    s.forCursors([](RowTable *t) { t->notifyFields(); });
    return true;
}

void RowTable::setDefault(int index, const QVariant &value)
{
    if (index < 0 || index >= fieldCount())
        return;
    // Rows that already exist keep the value they hold.
    if (FStore->Rows > 0)
        FStore->materialize(index);
    // materialize() fills the cells from the old default, so it has to run first. With three rows
    // at 0, a new default of 5 leaves them at 0 and goes to the fourth.
    FStore->setDefault(index, value);
}

void RowTable::setSize(int index, int size)
{
    if (index >= 0 && index < fieldCount())
        FStore->Fields[index].Size = size;
}

void RowTable::setCaption(int index, const QString &caption)
{
    if (index < 0 || index >= fieldCount())
        return;
    ensureDisplay();
    // This changes the cursor's own copy, so the other cursors of the store are not notified.
    FDisplay[index].Caption = caption;
    notifyFields();
}

void RowTable::setDisplayWidth(int index, int width)
{
    if (index < 0 || index >= fieldCount())
        return;
    ensureDisplay();
    FDisplay[index].DisplayWidth = width;
    notifyFields();
}

void RowTable::setVisible(int index, bool visible)
{
    if (index < 0 || index >= fieldCount())
        return;
    ensureDisplay();
    FDisplay[index].Visible = visible;
    notifyFields();
}

void RowTable::setDisplay(int index, const FieldDisplay &display)
{
    if (index < 0 || index >= fieldCount())
        return;
    ensureDisplay();
    FDisplay[index] = display;
    notifyFields();
}

void RowTable::open()
{
    if (isActive())
        return;
    setState(State::Browse);
    // State and position are settled before the reset is announced, so that listeners do not meet
    // the old ones.
    first();
    notifyReset();
}

void RowTable::close()
{
    if (!isActive())
        return;
    // Only what belongs to this cursor is dropped; the rows stay in the store for the others and
    // for a later open().
    FBuffer.clear();
    FCurrent = -1;
    FEof = FBof = true;
    setState(State::Inactive);
    notifyReset();
}

void RowTable::cloneCursor(RowTable &source)
{
    if (&source == this)
        return;
    const bool wasActive = isActive();
    // Closing comes before attach(), so listeners hear of it while the cursor is still on its old
    // store.
    if (wasActive)
        close();
    attach(source.FStore);
    FClone = true;
    // The source may not have filled in its newest fields yet; without this the copy could miss
    // their settings.
    source.ensureDisplay();
    FDisplay = source.FDisplay;
    // Filter, master link and index field belong to the earlier use of this cursor. The clone
    // starts without them and is opened even if it was closed before.
    FFilterText.clear();
    FFilter.reset();
    FFiltered = false;
    clearMasterLink();
    FIndexFieldName.clear();
    open();
    notifyFields();
}

int RowTable::rowCount() const
{
    return FStore->Rows;
}

QVariant RowTable::value(int pos, int fieldIndex) const
{
    // RowStore::get() does not check its arguments, so positions and fields out of range are
    // stopped here.
    if (pos < 0 || pos >= FStore->Rows || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return FStore->get(pos, fieldIndex);
}

QVariant RowTable::value(int pos, const QString &fieldName) const
{
    return value(pos, fieldIndex(fieldName));
}

bool RowTable::isNull(int pos, int fieldIndex) const
{
    if (pos < 0 || pos >= FStore->Rows || fieldIndex < 0 || fieldIndex >= fieldCount())
        return true;
    return FStore->isNullAt(pos, fieldIndex);
}

qint64 RowTable::intValue(int pos, int fieldIndex, qint64 ifNull) const
{
    const RowStore &s = *FStore;
    if (pos < 0 || pos >= s.Rows || fieldIndex < 0 || fieldIndex >= int(s.Cols.size()))
        return ifNull;
    const RowStore::Column &c = s.Cols[size_t(fieldIndex)];
    // Integer cells are read straight from the column, without building a variant.
    if (c.Kind != FieldKind::Text) {
        if (!c.Materialized)
            return c.DefNull ? ifNull : c.DefInt;
        return c.Nulls[size_t(pos)] ? ifNull : c.Ints[size_t(pos)];
    }
    if (s.isNullAt(pos, fieldIndex))
        return ifNull;
    // A text that is no number gives 0 here and not ifNull, which is kept for nulls and for
    // positions or fields out of range.
    return s.get(pos, fieldIndex).toLongLong();
}

QString RowTable::textValue(int pos, int fieldIndex) const
{
    if (pos < 0 || pos >= FStore->Rows || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const RowStore::Column &c = FStore->Cols[fieldIndex];
    // Stored texts are returned directly; integers and defaults go through a variant, and a null
    // gives an empty string.
    if (c.Kind == FieldKind::Text && c.Materialized)
        return c.textAt(pos);
    return FStore->get(pos, fieldIndex).toString();
}

QStringView RowTable::textView(int pos, int fieldIndex) const
{
    const RowStore &s = *FStore;
    if (pos < 0 || pos >= s.Rows || fieldIndex < 0 || fieldIndex >= int(s.Cols.size()))
        return {};
    const RowStore::Column &c = s.Cols[size_t(fieldIndex)];
    if (c.Kind != FieldKind::Text)
        return {};
    // The view refers to the column's own text. It must not be kept across a write, an appended
    // row or a new default, since those can replace or move that text.
    return c.Materialized ? QStringView(c.textAt(pos)) : QStringView(c.DefText);
}

qint64 RowTable::rowId(int pos) const
{
    const int idf = FStore->idField();
    return idf < 0 ? 0 : intValue(pos, idf);
}

int RowTable::positionOfId(qint64 id) const
{
    return FStore->positionOfId(id);
}

bool RowTable::setValue(int pos, int fieldIndex, const QVariant &value)
{
    if (pos < 0 || pos >= FStore->Rows || fieldIndex < 0 || fieldIndex >= fieldCount())
        return false;
    return setValues(pos, {{fieldIndex, value}});
}

template <class Fields>
void RowTable::notifyChangedFields(int pos, const Fields &fields)
{
    if (fields.isEmpty())
        return;
    // Cursors whose controls are disabled only note that they missed
    // something: when all are, one note each does.
    bool heard = false;
    // One cursor with enabled controls is enough to send every change to all cursors.
    for (const RowTable *t : FStore->Cursors)
        heard = heard || !t->controlsDisabled();
    if (!heard) {
        // No listener is called in this branch, so the list cannot change during the loop and
        // forCursors() is not needed.
        for (RowTable *t : FStore->Cursors)
            t->FPendingReset = true;
        return;
    }
    // Three changed fields and two cursors make six calls, field by field.
    for (int f : fields)
        FStore->forCursors([pos, f](RowTable *t) { t->notifyChanged(pos, f); });
}

bool RowTable::setValues(int pos, const RowValues &values)
{
    if (pos < 0 || pos >= FStore->Rows)
        return false;
    RowStore::ChangedFields changed;
    const bool ok = FStore->write(pos, values, &changed);
    // changed lists only the fields that were written, so a partly refused call still announces
    // the accepted ones while returning false.
    notifyChangedFields(pos, changed);
    return ok;
}

bool RowTable::setValues(int pos, const RowCells &values)
{
    if (pos < 0 || pos >= FStore->Rows)
        return false;
    RowStore::ChangedFields changed;
    const bool ok = FStore->write(pos, values, &changed);
    notifyChangedFields(pos, changed);
    return ok;
}

int RowTable::appendRow()
{
    return appendRow(RowValues());
}

int RowTable::appendRow(const RowCells &values)
{
    const int pos = FStore->append();
    // The row is marked fresh because it has no index entries to remove. A refused value leaves
    // the default in its cell, and the row is added all the same.
    FStore->write(pos, values, nullptr, true);
    // The index entries are made from the finished values, and before listeners are told, so that
    // they can already look the row up.
    FStore->addChild(pos);
    FStore->addKey(pos);
    FStore->forCursors([pos](RowTable *t) { t->notifyAppended(pos); });
    return pos;
}

int RowTable::appendRow(const RowValues &values)
{
    const int pos = FStore->append();
    // The same order as for RowCells applies: write, index, then notify.
    FStore->write(pos, values, nullptr, true);
    FStore->addChild(pos);
    FStore->addKey(pos);
    FStore->forCursors([pos](RowTable *t) { t->notifyAppended(pos); });
    return pos;
}

void RowTable::emptyTable()
{
    cancel();
    FStore->empty();
    // All cursors are taken off their rows before the first one is notified, because a listener
    // may look at another cursor of the store.
    for (RowTable *t : FStore->Cursors) {
        t->FCurrent = -1;
        t->FEof = t->FBof = true;
    }
    FStore->forCursors([](RowTable *t) { t->notifyReset(); });
}

void RowTable::reserveRows(int count)
{
    FStore->reserve(count);
}

void RowTable::setParentField(const QString &fieldName)
{
    // A name whose field does not exist yet counts as unchanged when set again, both positions
    // being -1; addField() resolves it later.
    if (FStore->ParentFieldName == fieldName && FStore->ParentField == fieldIndex(fieldName))
        return;
    FStore->ParentFieldName = fieldName;
    FStore->rebuildIndexes();
}

qint64 RowTable::parentId(int pos) const
{
    return FStore->ParentField < 0 ? 0 : intValue(pos, FStore->ParentField);
}

std::vector<int> RowTable::childPositions(qint64 parentId) const
{
    // The result is a copy in position order, so the caller may change rows while walking through
    // it.
    auto it = FStore->Children.constFind(parentId);
    return it == FStore->Children.constEnd() ? std::vector<int>() : it.value();
}

void RowTable::setLookupKey(const QStringList &fields, KeyHashFn key)
{
    // These names tell writeValues() which writes move a row to another hash. Each field the key
    // function reads must be listed, or a write to it leaves the row under its old hash.
    FStore->KeyFieldNames = fields;
    FStore->Key = std::move(key);
    FStore->rebuildIndexes();
}

int RowTable::lookupByKey(size_t hash, const KeyMatchFn &match) const
{
    const RowStore &s = *FStore;
    if (!s.Key)
        return -1;
    // Different keys can share a hash, so match has the last word; among the rows that pass, the
    // lowest position is returned.
    return s.KeyIndex.first(hash, match);
}

const RowKeyIndex *RowTable::keyIndex() const
{
    // The pointer leads into the store and must not be used once the store is gone.
    return FStore->Key ? &FStore->KeyIndex : nullptr;
}

quint64 RowTable::structureVersion() const
{
    // A new store starts at version 1, which keeps the 0 of a detached cursor apart from it.
    return FStore ? FStore->StructureVersion : 0;
}

} // namespace zemra::viewer
