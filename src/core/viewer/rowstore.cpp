#include "viewer/rowstore.h"

#include <algorithm>

namespace zemra::viewer {

// --- Fields ------------------------------------------------------------------

void RowStore::indexNames()
{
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

QString RowStore::pooled(Column &c, const QString &s)
{
    if (!c.Pooling || s.isNull())
        return s;
    // The same text as last time, often the very same copy (a flag).
    if ((s.constData() == c.Last.constData() && s.size() == c.Last.size()) || s == c.Last)
        return c.Last;
    auto it = c.Pool.constFind(s);
    if (it != c.Pool.constEnd()) {
        c.Last = it.value();
        return c.Last;
    }
    if (c.Pool.size() >= 64) {
        c.Pooling = false;
        c.Pool.clear();
        c.Last.clear();
        return s;
    }
    c.Pool.insert(s, s);
    c.Last = s;
    return s;
}

void RowStore::materialize(int f)
{
    Column &c = Cols[f];
    if (c.Materialized)
        return;
    c.Materialized = true;
    if (c.Kind == FieldKind::Text) {
        c.Texts.reserve(size_t(std::max(Rows, RoomFor)));
        c.Texts.assign(Rows, c.DefNull ? QString() : pooled(c, c.DefText));
    } else {
        c.Ints.reserve(size_t(std::max(Rows, RoomFor)));
        c.Nulls.reserve(size_t(std::max(Rows, RoomFor)));
        c.Ints.assign(Rows, c.DefInt);
        c.Nulls.assign(Rows, c.DefNull ? 1 : 0);
    }
}

QVariant RowStore::get(int pos, int f) const
{
    const Column &c = Cols[f];
    if (!c.Materialized)
        return defaultValue(f);
    if (c.Kind == FieldKind::Text)
        return c.Texts[pos].isNull() ? QVariant() : QVariant(c.Texts[pos]);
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
    return c.Kind == FieldKind::Text ? c.Texts[pos].isNull() : c.Nulls[pos] != 0;
}

bool RowStore::writeRaw(int pos, int f, const QVariant &v)
{
    Column &c = Cols[f];
    if (!c.Materialized)
        materialize(f);
    if (c.Kind == FieldKind::Text) {
        // A text is taken as it stands, without a copy out of the variant.
        if (v.typeId() == QMetaType::QString)
            c.Texts[pos] = pooled(c, *static_cast<const QString *>(v.constData()));
        else
            c.Texts[pos] = (!v.isValid() || v.isNull()) ? QString() : pooled(c, v.toString());
        return true;
    }
    qint64 iv = 0;
    bool n = true;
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

bool RowStore::writeRaw(int pos, int f, const RowTable::RowCell &v)
{
    using Kind = RowTable::RowCell::Kind;
    Column &c = Cols[f];
    const bool text = c.Kind == FieldKind::Text;
    // A value of another kind than the field's is converted as its variant is.
    if (v.Is == Kind::Int && text)
        return writeRaw(pos, f, QVariant(v.Int));
    if (v.Is == Kind::Text && !text)
        return writeRaw(pos, f, QVariant(*v.Text));
    if (!c.Materialized)
        materialize(f);
    if (text) {
        c.Texts[pos] = v.Is == Kind::Null ? QString() : pooled(c, *v.Text);
    } else {
        const bool null = v.Is == Kind::Null;
        c.Ints[pos] = null ? 0 : v.Int;
        c.Nulls[pos] = null ? 1 : 0;
    }
    return true;
}

namespace {

int fieldOf(const std::pair<int, QVariant> &AValue) { return AValue.first; }
const QVariant &valueOf(const std::pair<int, QVariant> &AValue) { return AValue.second; }
int fieldOf(const RowTable::RowCell &AValue) { return AValue.Field; }
const RowTable::RowCell &valueOf(const RowTable::RowCell &AValue) { return AValue; }

} // namespace

template <class Values>
bool RowStore::writeValues(int pos, const Values &values, ChangedFields *changed, bool fresh)
{
    bool touchesKey = false, touchesParent = false;
    for (const auto &value : values) {
        const int f = fieldOf(value);
        touchesKey = touchesKey || (f >= 0 && f < int(IsKeyField.size()) && IsKeyField[f]);
        touchesParent = touchesParent || f == ParentField;
    }
    if (fresh)
        touchesKey = touchesParent = false;
    if (touchesKey)
        removeKey(pos);
    if (touchesParent)
        removeChild(pos);
    bool ok = true;
    const int idf = idField();
    for (const auto &value : values) {
        const int f = fieldOf(value);
        if (f < 0 || f >= int(Fields.size()) || f == idf || !writeRaw(pos, f, valueOf(value))) {
            ok = false;
            continue;
        }
        ++ChangeVersion;
        if (changed)
            changed->push_back(f);
    }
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
            c.Texts.push_back(c.DefNull ? QString() : pooled(c, c.DefText));
        } else {
            c.Ints.push_back(c.DefInt);
            c.Nulls.push_back(c.DefNull ? 1 : 0);
        }
    }
    const int idf = idField();
    if (idf >= 0) {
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
    for (Column &c : Cols) {
        c.Ints.clear();
        c.Nulls.clear();
        c.Texts.clear();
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
    RoomFor = std::max(RoomFor, rows);
    for (Column &c : Cols) {
        if (!c.Materialized)
            continue;
        if (c.Kind == FieldKind::Text) {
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
    v.insert(std::lower_bound(v.begin(), v.end(), pos), pos);
}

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
    if (Key && !Cursors.empty())
        KeyIndex.insert(Key(*Cursors.front(), pos), pos);
}

void RowStore::removeKey(int pos)
{
    if (Key && !Cursors.empty())
        KeyIndex.remove(Key(*Cursors.front(), pos), pos);
}

} // namespace zemra::viewer
