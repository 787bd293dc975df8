/*
 * Keeps the cells column by column, and the parent and key indexes in step with them. A column has
 * no cells until materialize() creates them, and reads are answered from its default until then.
 * Text cells pass through setText() or pushText(), which store one-byte codes until a 65th
 * distinct text makes unpool() switch the column to whole texts. writeValues() takes a row out of
 * the affected indexes, writes it, and puts it back. A row from append() stays outside the indexes
 * until the caller has written its values and called addChild() and addKey().
 */
#include "viewer/rowstore.h"

#include <algorithm>

namespace zemra::viewer {

// --- Fields ------------------------------------------------------------------

void RowStore::indexNames()
{
    // The memo also remembers names that were not found, so without this a field added later would
    // still be reported as -1.
    Memo.fill(NameMemo());
    ExactNames.clear();
    LowerNames.clear();
    for (int i = 0; i < int(Fields.size()); ++i) {
        ExactNames.insert(Fields[i].Name, i);
        LowerNames.insert(Fields[i].Name.toLower(), i);
    }
}

int RowStore::fieldIndex(const QString &name) const
{
    for (const NameMemo &m : Memo)
        if (m.Name.size() == name.size() && !name.isEmpty() && m.Name == name)
            return m.Index;
    int r;
    auto it = ExactNames.constFind(name);
    if (it != ExactNames.constEnd())
        r = it.value();
    else
        r = LowerNames.value(name.toLower(), -1);
    if (!name.isEmpty()) {
        // A copy of its own: a raw-data name may change after the call.
        Memo[MemoNext] = {QString(name.constData(), name.size()), r};
        // The eight entries are replaced in turn, the oldest first.
        MemoNext = (MemoNext + 1) % Memo.size();
    }
    return r;
}

void RowStore::setDefault(int f, const QVariant &d)
{
    Fields[f].Default = d;
    Column &c = Cols[f];
    c.DefInt = 0;
    c.DefText.clear();
    c.DefNull = !d.isValid() || d.isNull();
    if (c.DefNull)
        return;
    if (c.Kind == FieldKind::Text) {
        c.DefText = d.toString();
    } else {
        bool n = true;
        // Text that is no integer and blank text both end as a null default, with DefInt back at
        // 0.
        if (!toInt(d, c.DefInt, n) || n) {
            c.DefNull = true;
            c.DefInt = 0;
        }
    }
}

// --- Cells -------------------------------------------------------------------

bool RowStore::toInt(const QVariant &v, qint64 &out, bool &isNull)
{
    const int type = v.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
        isNull = false;
        out = type == QMetaType::Int ? v.toInt() : v.toLongLong();
        return true;
    }
    isNull = !v.isValid() || v.isNull();
    // A null is a success and leaves out untouched, so callers must look at isNull before using
    // the number.
    if (isNull)
        return true;
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) {
            isNull = true;
            return true;
        }
        out = s.toLongLong(&ok);
        return ok;
    }
    out = v.toLongLong(&ok);
    return ok;
}

inline quint8 RowStore::codeOf(Column &c, const QString &s)
{
    // The same text as last time, often the very same copy (a flag).
    if (c.LastCode) {
        const QString &last = c.Pool[c.LastCode - 1];
        // The same data pointer and length mean the same text, so no characters are compared. An
        // equal text held in another copy is found by codeOfOther().
        if (s.constData() == last.constData() && s.size() == last.size())
            return c.LastCode;
    }
    return codeOfOther(c, s);
}

quint8 RowStore::codeOfOther(Column &c, const QString &s)
{
    if (c.LastCode && s == c.Pool[c.LastCode - 1])
        return c.LastCode;
    auto it = c.PoolCodes.constFind(s);
    if (it != c.PoolCodes.constEnd())
        return c.LastCode = it.value();
    // Codes run from 1 to 64. The 0 returned here for a text that is not null tells the caller to
    // unpool the column.
    if (c.Pool.size() >= 64)
        return 0;
    c.Pool.push_back(s);
    c.LastCode = quint8(c.Pool.size());
    c.PoolCodes.insert(s, c.LastCode);
    return c.LastCode;
}

void RowStore::unpool(Column &c)
{
    std::vector<QString> texts;
    texts.reserve(size_t(std::max({Rows, RoomFor, int(c.Codes.size())})));
    // The texts are collected while Pooling is still set, because textAt() reads through Codes and
    // Pool only then. The loop runs over Codes and not Rows, since append() raises Rows before it
    // pushes the new cell.
    for (size_t p = 0; p < c.Codes.size(); ++p)
        texts.push_back(c.textAt(int(p)));
    c.Texts.swap(texts);
    c.Pooling = false;
    c.Codes = {};
    c.Pool.clear();
    c.PoolCodes.clear();
    c.LastCode = 0;
}

inline void RowStore::setText(Column &c, int pos, const QString &s)
{
    if (c.Pooling) {
        // An empty text that is not null is coded like any other text, which keeps it apart from a
        // null.
        const quint8 code = s.isNull() ? 0 : codeOf(c, s);
        if (code || s.isNull()) {
            c.Codes[size_t(pos)] = code;
            return;
        }
        // The pool is full. Texts must hold every row before the assignment below can replace this
        // one.
        unpool(c);
    }
    c.Texts[size_t(pos)] = s;
}

inline void RowStore::pushText(Column &c, const QString &s)
{
    if (c.Pooling) {
        const quint8 code = s.isNull() ? 0 : codeOf(c, s);
        if (code || s.isNull()) {
            c.Codes.push_back(code);
            return;
        }
        // After this Texts has one entry for each earlier row, so the push below lands at the new
        // row's position.
        unpool(c);
    }
    c.Texts.push_back(s);
}

void RowStore::materialize(int f)
{
    Column &c = Cols[f];
    if (c.Materialized)
        return;
    c.Materialized = true;
    const size_t room = size_t(std::max(Rows, RoomFor));
    if (c.Kind == FieldKind::Text) {
        if (c.Pooling) {
            // The pool outlives empty(), so it can be full already and have no code left for the
            // default. The column then goes on with whole texts.
            const quint8 code = c.DefNull ? 0 : codeOf(c, c.DefText);
            if (c.DefNull || code) {
                c.Codes.reserve(room);
                c.Codes.assign(size_t(Rows), code);
                return;
            }
            unpool(c);
        }
        c.Texts.reserve(room);
        c.Texts.assign(size_t(Rows), c.DefNull ? QString() : c.DefText);
    } else {
        c.Ints.reserve(room);
        c.Nulls.reserve(room);
        c.Ints.assign(Rows, c.DefInt);
        c.Nulls.assign(Rows, c.DefNull ? 1 : 0);
    }
}

QVariant RowStore::get(int pos, int f) const
{
    const Column &c = Cols[f];
    if (!c.Materialized)
        return defaultValue(f);
    // A null text comes back as an invalid variant, the same as a null integer cell.
    if (c.Kind == FieldKind::Text)
        return c.textAt(pos).isNull() ? QVariant() : QVariant(c.textAt(pos));
    return c.Nulls[pos] ? QVariant() : QVariant(c.Ints[pos]);
}

QVariant RowStore::defaultValue(int f) const
{
    const Column &c = Cols[f];
    if (c.DefNull)
        return QVariant();
    return c.Kind == FieldKind::Text ? QVariant(c.DefText) : QVariant(c.DefInt);
}

bool RowStore::isNullAt(int pos, int f) const
{
    const Column &c = Cols[f];
    if (!c.Materialized)
        return c.DefNull;
    if (c.Kind != FieldKind::Text)
        return c.Nulls[pos] != 0;
    return c.Pooling ? c.Codes[size_t(pos)] == 0 : c.Texts[size_t(pos)].isNull();
}

bool RowStore::writeRaw(int pos, int f, const QVariant &v)
{
    Column &c = Cols[f];
    if (!c.Materialized)
        materialize(f);
    if (c.Kind == FieldKind::Text) {
        // A text is taken as it stands, without a copy out of the variant.
        if (v.typeId() == QMetaType::QString)
            setText(c, pos, *static_cast<const QString *>(v.constData()));
        else
            setText(c, pos, (!v.isValid() || v.isNull()) ? QString() : v.toString());
        return true;
    }
    qint64 iv = 0;
    bool n = true;
    // A value that is no integer leaves the old cell as it was, although the column may just have
    // been given its cells.
    if (!toInt(v, iv, n))
        return false;
    c.Ints[pos] = n ? 0 : iv;
    c.Nulls[pos] = n ? 1 : 0;
    return true;
}

// --- Rows --------------------------------------------------------------------

bool RowStore::accepts(int f, const QVariant &v) const
{
    if (f < 0 || f >= int(Fields.size()) || f == idField())
        return false;
    if (Cols[f].Kind == FieldKind::Text)
        return true;
    qint64 iv;
    bool n;
    return toInt(v, iv, n);
}

bool RowStore::writeConverted(int pos, int f, const RowTable::RowCell &v)
{
    // Only Int and Text cells are sent here, so Text is not dereferenced for a Null cell.
    return writeRaw(pos, f, v.Is == RowTable::RowCell::Kind::Int ? QVariant(v.Int) : QVariant(*v.Text));
}

inline bool RowStore::writeRaw(int pos, int f, const RowTable::RowCell &v)
{
    using Kind = RowTable::RowCell::Kind;
    Column &c = Cols[f];
    const bool text = c.Kind == FieldKind::Text;
    // A value of another kind than the field's is converted as its variant is.
    if ((v.Is == Kind::Int && text) || (v.Is == Kind::Text && !text))
        return writeConverted(pos, f, v);
    if (!c.Materialized)
        materialize(f);
    if (text) {
        if (v.Is == Kind::Null)
            setText(c, pos, QString());
        else
            setText(c, pos, *v.Text);
    } else {
        const bool null = v.Is == Kind::Null;
        c.Ints[pos] = null ? 0 : v.Int;
        c.Nulls[pos] = null ? 1 : 0;
    }
    return true;
}

namespace {

// These overloads let writeValues() treat a list of pairs and a list of RowCell alike.
int fieldOf(const std::pair<int, QVariant> &AValue) { return AValue.first; }
const QVariant &valueOf(const std::pair<int, QVariant> &AValue) { return AValue.second; }
int fieldOf(const RowTable::RowCell &AValue) { return AValue.Field; }
const RowTable::RowCell &valueOf(const RowTable::RowCell &AValue) { return AValue; }

} // namespace

// Writes the values in list order, so a field named twice ends with its last accepted value. The
// row leaves and enters the indexes once, however many values touch them.
template <class Values>
bool RowStore::writeValues(int pos, const Values &values, ChangedFields *changed, bool fresh)
{
    bool touchesKey = false, touchesParent = false;
    // A new row is not in the indexes yet.
    if (!fresh) {
        const int keyFields = int(IsKeyField.size());
        for (const auto &value : values) {
            const int f = fieldOf(value);
            touchesKey = touchesKey || (f >= 0 && f < keyFields && IsKeyField[size_t(f)]);
            touchesParent = touchesParent || f == ParentField;
        }
    }
    // Both removals must come before the writes: the key hash and the parent Id are worked out
    // from the cells, and after a write the old entry could no longer be found.
    if (touchesKey)
        removeKey(pos);
    if (touchesParent)
        removeChild(pos);
    bool ok = true;
    const int idf = idField();
    const int fields = int(Fields.size());
    for (const auto &value : values) {
        const int f = fieldOf(value);
        // The Id field is refused along with unknown fields, because positionOfId() relies on the
        // Ids staying in ascending order.
        if (f < 0 || f >= fields || f == idf || !writeRaw(pos, f, valueOf(value))) {
            ok = false;
            continue;
        }
        ++ChangeVersion;
        if (changed)
            changed->push_back(f);
    }
    // The row goes back even when some value was refused, under whatever its cells now hold.
    if (touchesParent)
        addChild(pos);
    if (touchesKey)
        addKey(pos);
    return ok;
}

bool RowStore::write(int pos, const RowTable::RowValues &values, ChangedFields *changed, bool fresh)
{
    return writeValues(pos, values, changed, fresh);
}

bool RowStore::write(int pos, const RowTable::RowCells &values, ChangedFields *changed, bool fresh)
{
    return writeValues(pos, values, changed, fresh);
}

int RowStore::append()
{
    const int pos = Rows++;
    for (int f = 0; f < int(Cols.size()); ++f) {
        Column &c = Cols[f];
        if (!c.Materialized)
            continue;
        if (c.Kind == FieldKind::Text) {
            static const QString null;
            pushText(c, c.DefNull ? null : c.DefText);
        } else {
            c.Ints.push_back(c.DefInt);
            c.Nulls.push_back(c.DefNull ? 1 : 0);
        }
    }
    const int idf = idField();
    if (idf >= 0) {
        // For the first row this creates the Id cell, as Rows is already 1. For later rows the
        // loop above has pushed the cell and this call returns at once.
        materialize(idf);
        Cols[idf].Ints[pos] = NextId++;
        Cols[idf].Nulls[pos] = 0;
    }
    ++StructureVersion;
    ++ChangeVersion;
    return pos;
}

void RowStore::empty()
{
    // The text pools and NextId are kept, so numbering goes on from where it was after the rows
    // are gone.
    for (Column &c : Cols) {
        c.Ints.clear();
        c.Nulls.clear();
        c.Texts.clear();
        c.Codes.clear();
        c.Materialized = false;
    }
    Rows = 0;
    RoomFor = 0;
    Children.clear();
    KeyIndex.clear();
    ++StructureVersion;
    ++ChangeVersion;
}

void RowStore::reserve(int rows)
{
    // The room asked for does not shrink until empty(). Columns without cells are passed over
    // below and take RoomFor into account in materialize().
    RoomFor = std::max(RoomFor, rows);
    for (Column &c : Cols) {
        if (!c.Materialized)
            continue;
        if (c.Kind == FieldKind::Text) {
            if (c.Pooling)
                c.Codes.reserve(size_t(RoomFor));
            else
                c.Texts.reserve(size_t(RoomFor));
        } else {
            c.Ints.reserve(size_t(RoomFor));
            c.Nulls.reserve(size_t(RoomFor));
        }
    }
}

int RowStore::positionOfId(qint64 id) const
{
    const int idf = idField();
    if (idf < 0 || Rows == 0)
        return -1;
    const std::vector<qint64> &ids = Cols[idf].Ints;
    // The binary search works because append() hands out rising Ids. With Ids 4, 5 and 6, looking
    // for 5 gives position 1 and looking for 9 gives -1.
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? int(it - ids.begin()) : -1;
}

// --- Indexes -----------------------------------------------------------------

void RowStore::resolveIndexes()
{
    ParentField = -1;
    IsKeyField.assign(Fields.size(), 0);
    for (int i = 0; i < int(Fields.size()); ++i) {
        if (!ParentFieldName.isEmpty() && Fields[i].Name.compare(ParentFieldName, Qt::CaseInsensitive) == 0)
            ParentField = i;
        for (const QString &k : KeyFieldNames)
            if (Fields[i].Name.compare(k, Qt::CaseInsensitive) == 0)
                IsKeyField[i] = 1;
    }
}

void RowStore::rebuildIndexes()
{
    // The fields must be resolved first, since addChild() reads ParentField. Both indexes are then
    // filled from nothing, because entries made under an earlier parent field or key function
    // could not be found again.
    resolveIndexes();
    Children.clear();
    KeyIndex.clear();
    for (int p = 0; p < Rows; ++p) {
        addChild(p);
        addKey(p);
    }
}

bool RowStore::parentOf(int pos, qint64 &id) const
{
    // A row with a null parent is in no child list, whereas a stored 0 is a parent Id like any
    // other.
    if (ParentField < 0 || isNullAt(pos, ParentField))
        return false;
    id = get(pos, ParentField).toLongLong();
    return true;
}

void RowStore::addChild(int pos)
{
    qint64 id;
    if (!parentOf(pos, id))
        return;
    std::vector<int> &v = Children[id];
    // The list stays in position order even when an old row changes its parent: adding 5 to 2, 7
    // gives 2, 5, 7.
    v.insert(std::lower_bound(v.begin(), v.end(), pos), pos);
}

// Must run while the cell still holds the parent the row was added under, since the list is found
// through it.
void RowStore::removeChild(int pos)
{
    qint64 id;
    if (!parentOf(pos, id))
        return;
    auto it = Children.find(id);
    if (it == Children.end())
        return;
    std::vector<int> &v = it.value();
    auto at = std::lower_bound(v.begin(), v.end(), pos);
    if (at != v.end() && *at == pos)
        v.erase(at);
    if (v.empty())
        Children.erase(it);
}

void RowStore::addKey(int pos)
{
    // Key reads the row through a cursor, and the first one of the store serves for that. A store
    // without a key function or a cursor gets no entries.
    if (Key && !Cursors.empty())
        KeyIndex.insert(Key(*Cursors.front(), pos), pos);
}

void RowStore::removeKey(int pos)
{
    if (Key && !Cursors.empty())
        KeyIndex.remove(Key(*Cursors.front(), pos), pos);
}

} // namespace zemra::viewer
