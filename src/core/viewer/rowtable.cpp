// The shared row store (typed columns, Id order, parent and key indexes) and
// the cursor over it.
#include "rowtable.h"

#include <QHash>
#include <QMultiHash>

#include <algorithm>
#include <array>

namespace zemra::viewer {

// --- Key index -------------------------------------------------------------

// Row positions by key hash: open addressing over one flat array of 8-byte
// slots, so that a lookup among hundreds of thousands of rows touches one
// cache line or two and an insert allocates nothing but an occasional
// doubling. Slots keep the hash folded to 32 bits; callers confirm every
// candidate by its key anyway.
class KeyTable
{
public:
    void clear()
    {
        FSlots.clear();
        FUsed = 0;
    }

    void insert(size_t hash, int pos)
    {
        if ((FUsed + 1) * 4 > FSlots.size() * 3)
            grow();
        put(Fold(hash), pos);
    }

    void remove(size_t hash, int pos)
    {
        if (FSlots.empty())
            return;
        const quint32 h = Fold(hash);
        for (size_t i = h & FMask; FSlots[i].Pos != Empty; i = (i + 1) & FMask)
            if (FSlots[i].Pos == pos && FSlots[i].Hash == h) {
                FSlots[i].Pos = Removed;
                return;
            }
    }

    // Calls fn(pos) for every position stored under the hash (and perhaps
    // a few whose hash folds alike).
    template <class Fn>
    void forEach(size_t hash, Fn fn) const
    {
        if (FSlots.empty())
            return;
        const quint32 h = Fold(hash);
        for (size_t i = h & FMask; FSlots[i].Pos != Empty; i = (i + 1) & FMask)
            if (FSlots[i].Pos >= 0 && FSlots[i].Hash == h)
                fn(FSlots[i].Pos);
    }

private:
    static constexpr qint32 Empty = -1;
    static constexpr qint32 Removed = -2;
    struct Slot
    {
        quint32 Hash = 0;
        qint32 Pos = Empty;
    };
    static quint32 Fold(size_t hash) { return quint32(quint64(hash) ^ (quint64(hash) >> 32)); }

    void put(quint32 h, int pos)
    {
        size_t i = h & FMask;
        while (FSlots[i].Pos >= 0)
            i = (i + 1) & FMask;
        if (FSlots[i].Pos == Empty)
            ++FUsed;
        FSlots[i] = {h, pos};
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(FSlots);
        size_t live = 0;
        for (const Slot &s : old)
            live += s.Pos >= 0;
        size_t cap = 64;
        while ((live + 1) * 2 > cap)
            cap *= 2;
        FSlots.assign(cap, Slot());
        FMask = cap - 1;
        FUsed = 0;
        for (const Slot &s : old)
            if (s.Pos >= 0)
                put(s.Hash, s.Pos);
    }

    std::vector<Slot> FSlots;
    size_t FMask = 0;
    size_t FUsed = 0; // live and removed slots
};

// --- Store ---------------------------------------------------------------

class RowStore
{
public:
    struct Column
    {
        FieldKind Kind = FieldKind::Text;
        // Until the first write every row holds the field's default, and no
        // cells are kept: fields of databases not shown cost nothing.
        bool Materialized = false;
        std::vector<qint64> Ints;
        std::vector<char> Nulls; // integer columns only
        std::vector<QString> Texts;
        // Repeated short texts (types, owners, flags) share one copy while
        // the column has few distinct values.
        QHash<QString, QString> Pool;
        bool Pooling = true;
        QString Last; // the value pooled last
        // The field's default as the column holds it.
        bool DefNull = true;
        qint64 DefInt = 0;
        QString DefText;
    };

    std::vector<RowField> Fields;
    std::vector<Column> Cols;
    int Rows = 0;
    qint64 NextId = 1;
    int ParentField = -1;
    QString ParentFieldName;
    QHash<qint64, std::vector<int>> Children;
    QStringList KeyFieldNames;
    std::vector<char> IsKeyField;
    RowTable::KeyHashFn Key;
    KeyTable KeyIndex;
    quint64 StructureVersion = 1;
    std::vector<quint64> FieldVersion;
    std::vector<RowTable *> Cursors;
    // Field positions by exact name and by lowered name.
    QHash<QString, int> ExactNames;
    QHash<QString, int> LowerNames;

    // The last names looked up, compared by content: cheaper than hashing
    // the name for the few names the walks use over and over.
    struct NameMemo
    {
        QString Name;
        int Index = -1;
    };
    mutable std::array<NameMemo, 8> Memo;
    mutable size_t MemoNext = 0;

    void indexNames()
    {
        Memo.fill(NameMemo());
        ExactNames.clear();
        LowerNames.clear();
        for (int i = 0; i < int(Fields.size()); ++i) {
            ExactNames.insert(Fields[i].Name, i);
            LowerNames.insert(Fields[i].Name.toLower(), i);
        }
    }

    int idField() const { return !Fields.empty() && Fields[0].Kind == FieldKind::AutoInc ? 0 : -1; }

    static bool toInt(const QVariant &v, qint64 &out, bool &isNull)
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

    QString pooled(Column &c, const QString &s)
    {
        if (!c.Pooling || s.isNull())
            return s;
        if (s == c.Last)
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

    void setDefault(int f, const QVariant &d)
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

    void materialize(int f)
    {
        Column &c = Cols[f];
        if (c.Materialized)
            return;
        c.Materialized = true;
        if (c.Kind == FieldKind::Text) {
            c.Texts.assign(Rows, c.DefNull ? QString() : pooled(c, c.DefText));
        } else {
            c.Ints.assign(Rows, c.DefInt);
            c.Nulls.assign(Rows, c.DefNull ? 1 : 0);
        }
    }

    QVariant get(int pos, int f) const
    {
        const Column &c = Cols[f];
        if (!c.Materialized)
            return defaultValue(f);
        if (c.Kind == FieldKind::Text)
            return c.Texts[pos].isNull() ? QVariant() : QVariant(c.Texts[pos]);
        return c.Nulls[pos] ? QVariant() : QVariant(c.Ints[pos]);
    }

    QVariant defaultValue(int f) const
    {
        const Column &c = Cols[f];
        if (c.DefNull)
            return QVariant();
        return c.Kind == FieldKind::Text ? QVariant(c.DefText) : QVariant(c.DefInt);
    }

    bool isNullAt(int pos, int f) const
    {
        const Column &c = Cols[f];
        if (!c.Materialized)
            return c.DefNull;
        return c.Kind == FieldKind::Text ? c.Texts[pos].isNull() : c.Nulls[pos] != 0;
    }

    // Writes without touching the indexes; false for a value that does not fit.
    bool writeRaw(int pos, int f, const QVariant &v)
    {
        Column &c = Cols[f];
        if (c.Kind == FieldKind::Text) {
            materialize(f);
            c.Texts[pos] = (!v.isValid() || v.isNull()) ? QString() : pooled(c, v.toString());
            return true;
        }
        qint64 iv = 0;
        bool n = true;
        if (!toInt(v, iv, n))
            return false;
        materialize(f);
        c.Ints[pos] = n ? 0 : iv;
        c.Nulls[pos] = n ? 1 : 0;
        return true;
    }

    void resolveIndexes()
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

    void rebuildIndexes()
    {
        resolveIndexes();
        Children.clear();
        KeyIndex.clear();
        for (int p = 0; p < Rows; ++p) {
            addChild(p);
            addKey(p);
        }
    }

    bool parentOf(int pos, qint64 &id) const
    {
        if (ParentField < 0 || isNullAt(pos, ParentField))
            return false;
        id = get(pos, ParentField).toLongLong();
        return true;
    }
    void addChild(int pos)
    {
        qint64 id;
        if (!parentOf(pos, id))
            return;
        std::vector<int> &v = Children[id];
        v.insert(std::lower_bound(v.begin(), v.end(), pos), pos);
    }
    void removeChild(int pos)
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

    void addKey(int pos)
    {
        if (Key && !Cursors.empty())
            KeyIndex.insert(Key(*Cursors.front(), pos), pos);
    }
    void removeKey(int pos)
    {
        if (Key && !Cursors.empty())
            KeyIndex.remove(Key(*Cursors.front(), pos), pos);
    }

    // Applies several writes to one row, keeping the indexes; false when
    // one value did not fit (the others are written).
    // A new row (`fresh`) is not in the indexes yet; the caller adds it.
    bool write(int pos, const std::vector<std::pair<int, QVariant>> &values, std::vector<int> *changed,
               bool fresh = false)
    {
        bool touchesKey = false, touchesParent = false;
        for (const auto &[f, v] : values) {
            touchesKey = touchesKey || (f < int(IsKeyField.size()) && IsKeyField[f]);
            touchesParent = touchesParent || f == ParentField;
        }
        if (fresh)
            touchesKey = touchesParent = false;
        if (touchesKey)
            removeKey(pos);
        if (touchesParent)
            removeChild(pos);
        bool ok = true;
        for (const auto &[f, v] : values) {
            if (f == idField() || !writeRaw(pos, f, v)) {
                ok = false;
                continue;
            }
            ++FieldVersion[f];
            if (changed)
                changed->push_back(f);
        }
        if (touchesParent)
            addChild(pos);
        if (touchesKey)
            addKey(pos);
        return ok;
    }

    int append()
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
        return pos;
    }

    void empty()
    {
        for (Column &c : Cols) {
            c.Ints.clear();
            c.Nulls.clear();
            c.Texts.clear();
            c.Materialized = false;
        }
        Rows = 0;
        Children.clear();
        KeyIndex.clear();
        ++StructureVersion;
    }

    int positionOfId(qint64 id) const
    {
        const int idf = idField();
        if (idf < 0 || Rows == 0)
            return -1;
        const std::vector<qint64> &ids = Cols[idf].Ints;
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        return it != ids.end() && *it == id ? int(it - ids.begin()) : -1;
    }

    int fieldIndex(const QString &name) const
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

    template <class Fn>
    void forCursors(Fn fn)
    {
        // By index: a listener that destroys a cursor shortens the list.
        for (size_t i = 0; i < Cursors.size(); ++i)
            fn(Cursors[i]);
    }
};

// --- Filter ----------------------------------------------------------------

struct RowTable::Filter
{
    struct Operand
    {
        bool IsField = false;
        QString FieldName;
        QVariant Literal;
        // Resolved before rows are tested.
        mutable int Field = -1;
    };
    Operand Left, Right;

    static bool parseOperand(const QString &s, Operand &o)
    {
        if (s.isEmpty())
            return false;
        if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) {
            QString inner = s.mid(1, s.size() - 2);
            if (inner.contains(QLatin1String("''")) || !inner.contains(QLatin1Char('\''))) {
                o.Literal = inner.replace(QLatin1String("''"), QLatin1String("'"));
                return true;
            }
            return false;
        }
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok) {
            o.Literal = n;
            return true;
        }
        for (QChar ch : s)
            if (!ch.isLetterOrNumber() && ch != QLatin1Char('_'))
                return false;
        o.IsField = true;
        o.FieldName = s;
        return true;
    }

    static std::shared_ptr<Filter> parse(const QString &text)
    {
        const int eq = text.indexOf(QLatin1Char('='));
        if (eq < 0)
            return nullptr;
        auto f = std::make_shared<Filter>();
        if (!parseOperand(text.left(eq).trimmed(), f->Left) || !parseOperand(text.mid(eq + 1).trimmed(), f->Right))
            return nullptr;
        return f;
    }
};

// --- Cursor ------------------------------------------------------------------

RowTable::RowTable(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
    attach(std::make_shared<RowStore>());
}

RowTable::~RowTable()
{
    detach();
}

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
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    FStore.reset();
}

int RowTable::fieldCount() const
{
    return int(FStore->Fields.size());
}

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
    if (field.Name.isEmpty() || s.fieldIndex(field.Name) >= 0)
        return -1;
    if (field.Kind == FieldKind::AutoInc && (!s.Fields.empty() || s.Rows > 0))
        return -1;
    s.Fields.push_back(field);
    RowStore::Column c;
    c.Kind = field.Kind;
    s.Cols.push_back(std::move(c));
    s.setDefault(int(s.Fields.size()) - 1, field.Default);
    s.FieldVersion.push_back(0);
    s.indexNames();
    s.resolveIndexes();
    if (s.Rows > 0 && (field.Name.compare(s.ParentFieldName, Qt::CaseInsensitive) == 0
                       || s.KeyFieldNames.contains(field.Name, Qt::CaseInsensitive)))
        s.rebuildIndexes();
    ++s.StructureVersion;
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
    s.FieldVersion.clear();
    s.indexNames();
    s.resolveIndexes();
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
    first();
    notifyReset();
}

void RowTable::close()
{
    if (!isActive())
        return;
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
    if (wasActive)
        close();
    attach(source.FStore);
    FClone = true;
    source.ensureDisplay();
    FDisplay = source.FDisplay;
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
    if (isNull(pos, fieldIndex))
        return ifNull;
    const RowStore::Column &c = FStore->Cols[fieldIndex];
    if (c.Kind != FieldKind::Text && c.Materialized)
        return c.Ints[pos];
    return FStore->get(pos, fieldIndex).toLongLong();
}

QString RowTable::textValue(int pos, int fieldIndex) const
{
    if (pos < 0 || pos >= FStore->Rows || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const RowStore::Column &c = FStore->Cols[fieldIndex];
    if (c.Kind == FieldKind::Text && c.Materialized)
        return c.Texts[pos];
    return FStore->get(pos, fieldIndex).toString();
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
    std::vector<int> changed;
    const bool ok = FStore->write(pos, {{fieldIndex, value}}, &changed);
    for (int f : changed)
        FStore->forCursors([pos, f](RowTable *t) { t->notifyChanged(pos, f); });
    return ok;
}

int RowTable::appendRow()
{
    const int pos = FStore->append();
    FStore->addChild(pos);
    FStore->addKey(pos);
    FStore->forCursors([pos](RowTable *t) { t->notifyAppended(pos); });
    return pos;
}

void RowTable::emptyTable()
{
    cancel();
    FStore->empty();
    for (RowTable *t : FStore->Cursors) {
        t->FCurrent = -1;
        t->FEof = t->FBof = true;
    }
    FStore->forCursors([](RowTable *t) { t->notifyReset(); });
}

void RowTable::setParentField(const QString &fieldName)
{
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
    auto it = FStore->Children.constFind(parentId);
    return it == FStore->Children.constEnd() ? std::vector<int>() : it.value();
}

void RowTable::setLookupKey(const QStringList &fields, KeyHashFn key)
{
    FStore->KeyFieldNames = fields;
    FStore->Key = std::move(key);
    FStore->rebuildIndexes();
}

int RowTable::lookupByKey(size_t hash, const KeyMatchFn &match) const
{
    const RowStore &s = *FStore;
    if (!s.Key)
        return -1;
    int best = -1;
    s.KeyIndex.forEach(hash, [&](int pos) {
        if ((best < 0 || pos < best) && match(pos))
            best = pos;
    });
    return best;
}

bool RowTable::setFilter(const QString &text)
{
    auto f = Filter::parse(text);
    if (!f)
        return false;
    FFilterText = text;
    FFilter = std::move(f);
    FVisibleVersion = ~quint64(0);
    if (FFiltered)
        notifyReset();
    return true;
}

void RowTable::setFiltered(bool on)
{
    if (FFiltered == on)
        return;
    FFiltered = on;
    FVisibleVersion = ~quint64(0);
    notifyReset();
}

void RowTable::setMasterLink(RowTable *master, const QString &masterField, const QString &detailField)
{
    clearMasterLink();
    if (!master || master == this)
        return;
    FMaster = master;
    FMasterField = masterField;
    FDetailField = detailField;
    auto follow = [this] {
        FVisibleVersion = ~quint64(0);
        notifyReset();
    };
    connect(master, &RowTable::currentChanged, this, follow);
    connect(master, &RowTable::rowsReset, this, follow);
    connect(master, &QObject::destroyed, this, [this] { FMaster = nullptr; });
    FVisibleVersion = ~quint64(0);
    notifyReset();
}

void RowTable::clearMasterLink()
{
    if (FMaster)
        disconnect(FMaster, nullptr, this, nullptr);
    FMaster = nullptr;
    FMasterField.clear();
    FDetailField.clear();
    FVisibleVersion = ~quint64(0);
}

void RowTable::setIndexFieldNames(const QString &fieldName)
{
    FIndexFieldName = fieldName;
    FVisibleVersion = ~quint64(0);
    notifyReset();
}

static bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return false;
    bool ok1 = false, ok2 = false;
    const qint64 x = a.toLongLong(&ok1), y = b.toLongLong(&ok2);
    if (ok1 && ok2)
        return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

void RowTable::resolveFields() const
{
    if (FFilter) {
        FFilter->Left.Field = FFilter->Left.IsField ? fieldIndex(FFilter->Left.FieldName) : -1;
        FFilter->Right.Field = FFilter->Right.IsField ? fieldIndex(FFilter->Right.FieldName) : -1;
    }
    FDetailFieldIndex = FMaster ? fieldIndex(FDetailField) : -1;
    FMasterFieldIndex = FMaster ? FMaster->fieldIndex(FMasterField) : -1;
}

bool RowTable::rowPasses(int pos) const
{
    if (FFiltered && FFilter) {
        // The level filters compare an integer field with a number.
        const Filter::Operand &l = FFilter->Left, &r = FFilter->Right;
        if (l.IsField && !r.IsField && l.Field >= 0 && FStore->Cols[l.Field].Kind != FieldKind::Text
            && r.Literal.typeId() == QMetaType::LongLong) {
            if (isNull(pos, l.Field) || intValue(pos, l.Field) != r.Literal.toLongLong())
                return false;
            if (!FMaster)
                return true;
        }
        auto operand = [&](const Filter::Operand &o) { return o.IsField ? value(pos, o.Field) : o.Literal; };
        if (!sameValue(operand(FFilter->Left), operand(FFilter->Right)))
            return false;
    }
    if (FMaster) {
        const int mp = FMaster->currentPosition();
        if (mp < 0 || !FMaster->isActive())
            return false;
        if (!sameValue(FMaster->value(mp, FMasterFieldIndex), value(pos, FDetailFieldIndex)))
            return false;
    }
    return true;
}

const std::vector<int> &RowTable::visibleRows() const
{
    // Any append, emptying or write bumps the store's versions; the cache is
    // rebuilt only when one of them moved.
    quint64 version = FStore->StructureVersion * 1000003u;
    for (quint64 v : FStore->FieldVersion)
        version = version * 31u + v;
    if (FMaster)
        version = version * 31u + quint64(FMaster->currentPosition() + 2);
    if (version == FVisibleVersion)
        return FVisible;
    FVisible.clear();
    resolveFields();
    const bool all = !(FFiltered && FFilter) && !FMaster;
    FVisible.reserve(all ? FStore->Rows : 0);
    for (int p = 0; p < FStore->Rows; ++p)
        if (all || rowPasses(p))
            FVisible.push_back(p);
    const int sortField = FIndexFieldName.isEmpty() ? -1 : fieldIndex(FIndexFieldName);
    if (sortField >= 0)
        std::stable_sort(FVisible.begin(), FVisible.end(), [&](int a, int b) {
            const bool na = isNull(a, sortField), nb = isNull(b, sortField);
            if (na != nb)
                return na;
            if (FStore->Cols[sortField].Kind == FieldKind::Text)
                return textValue(a, sortField).compare(textValue(b, sortField), Qt::CaseInsensitive) < 0;
            return intValue(a, sortField) < intValue(b, sortField);
        });
    FVisibleVersion = version;
    return FVisible;
}

int RowTable::visibleIndexOf(int pos) const
{
    const auto &v = visibleRows();
    if (FVisibleHint >= 0 && FVisibleHint < int(v.size()) && v[FVisibleHint] == pos)
        return FVisibleHint;
    int i = -1;
    if (FIndexFieldName.isEmpty() || fieldIndex(FIndexFieldName) < 0) {
        auto it = std::lower_bound(v.begin(), v.end(), pos);
        if (it != v.end() && *it == pos)
            i = int(it - v.begin());
    } else {
        auto it = std::find(v.begin(), v.end(), pos);
        if (it != v.end())
            i = int(it - v.begin());
    }
    FVisibleHint = i;
    return i;
}

int RowTable::recordCount() const
{
    return isActive() ? int(visibleRows().size()) : 0;
}

int RowTable::visiblePosition(int i) const
{
    if (!isActive())
        return -1;
    const auto &v = visibleRows();
    return i >= 0 && i < int(v.size()) ? v[i] : -1;
}

qint64 RowTable::currentId() const
{
    return FCurrent < 0 ? 0 : rowId(FCurrent);
}

void RowTable::setCurrent(int pos)
{
    if (pos == FCurrent)
        return;
    FCurrent = pos;
    // While the controls are disabled the cursor moves silently; listeners
    // read everything again once they are enabled.
    if (controlsDisabled())
        FPendingReset = true;
    else
        emit currentChanged(pos);
}

bool RowTable::first()
{
    if (!isActive())
        return false;
    if (FState != State::Browse)
        post();
    const auto &v = visibleRows();
    FBof = true;
    FEof = v.empty();
    setCurrent(v.empty() ? -1 : v.front());
    return !v.empty();
}

bool RowTable::last()
{
    if (!isActive())
        return false;
    if (FState != State::Browse)
        post();
    const auto &v = visibleRows();
    FEof = true;
    FBof = v.empty();
    setCurrent(v.empty() ? -1 : v.back());
    return !v.empty();
}

bool RowTable::next()
{
    if (!isActive())
        return false;
    if (FState != State::Browse)
        post();
    const auto &v = visibleRows();
    const int i = visibleIndexOf(FCurrent);
    if (i < 0 || i + 1 >= int(v.size())) {
        FEof = true;
        return false;
    }
    FBof = false;
    FVisibleHint = i + 1;
    setCurrent(v[i + 1]);
    return true;
}

bool RowTable::prior()
{
    if (!isActive())
        return false;
    if (FState != State::Browse)
        post();
    const auto &v = visibleRows();
    const int i = visibleIndexOf(FCurrent);
    if (i <= 0) {
        FBof = true;
        return false;
    }
    FEof = false;
    FVisibleHint = i - 1;
    setCurrent(v[i - 1]);
    return true;
}

bool RowTable::locateId(qint64 id)
{
    if (!isActive())
        return false;
    const int pos = positionOfId(id);
    resolveFields();
    if (pos < 0 || !rowPasses(pos))
        return false;
    if (FState != State::Browse)
        post();
    FEof = FBof = false;
    setCurrent(pos);
    return true;
}

bool RowTable::gotoPosition(int pos)
{
    if (!isActive() || pos < -1 || pos >= FStore->Rows)
        return false;
    if (FState != State::Browse)
        post();
    FEof = FBof = pos < 0;
    setCurrent(pos);
    return true;
}

bool RowTable::edit()
{
    if (FState == State::Edit || FState == State::Insert)
        return true;
    if (FState != State::Browse || FCurrent < 0)
        return false;
    FBuffer.clear();
    setState(State::Edit);
    return true;
}

bool RowTable::append()
{
    if (!isActive())
        return false;
    if (FState != State::Browse)
        post();
    FBuffer.clear();
    setState(State::Insert);
    return true;
}

bool RowTable::post()
{
    if (FState == State::Browse || FState == State::Inactive)
        return FState == State::Browse;
    std::vector<int> changed;
    int pos = FCurrent;
    bool ok = true;
    if (FState == State::Insert) {
        pos = FStore->append();
        ok = FStore->write(pos, FBuffer, nullptr, true);
        FStore->addChild(pos);
        FStore->addKey(pos);
        FBuffer.clear();
        setState(State::Browse);
        FEof = FBof = false;
        setCurrent(pos);
        FStore->forCursors([pos](RowTable *t) { t->notifyAppended(pos); });
        return ok;
    }
    ok = FStore->write(pos, FBuffer, &changed);
    FBuffer.clear();
    setState(State::Browse);
    for (int f : changed)
        FStore->forCursors([pos, f](RowTable *t) { t->notifyChanged(pos, f); });
    return ok;
}

void RowTable::cancel()
{
    FBuffer.clear();
    if (FState == State::Edit || FState == State::Insert)
        setState(State::Browse);
}

bool RowTable::setFieldValue(int fieldIndex, const QVariant &value)
{
    if ((FState != State::Edit && FState != State::Insert) || fieldIndex < 0 || fieldIndex >= fieldCount()
        || fieldIndex == FStore->idField())
        return false;
    if (FStore->Cols[fieldIndex].Kind != FieldKind::Text) {
        qint64 v;
        bool n;
        if (!RowStore::toInt(value, v, n))
            return false;
    }
    for (auto &p : FBuffer)
        if (p.first == fieldIndex) {
            p.second = value;
            return true;
        }
    FBuffer.emplace_back(fieldIndex, value);
    return true;
}

bool RowTable::setFieldValue(const QString &fieldName, const QVariant &value)
{
    return setFieldValue(fieldIndex(fieldName), value);
}

QVariant RowTable::fieldValue(int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount() || !isActive())
        return {};
    if (FState == State::Edit || FState == State::Insert)
        for (const auto &p : FBuffer)
            if (p.first == fieldIndex) {
                // Read back as the column will hold it.
                if (p.second.isNull() || !p.second.isValid())
                    return {};
                if (FStore->Cols[fieldIndex].Kind == FieldKind::Text)
                    return p.second.toString();
                qint64 v = 0;
                bool n = true;
                RowStore::toInt(p.second, v, n);
                return n ? QVariant() : QVariant(v);
            }
    if (FState == State::Insert)
        return fieldIndex == FStore->idField() ? QVariant() : FStore->defaultValue(fieldIndex);
    return value(FCurrent, fieldIndex);
}

QVariant RowTable::fieldValue(const QString &fieldName) const
{
    return fieldValue(fieldIndex(fieldName));
}

quint64 RowTable::structureVersion() const
{
    return FStore ? FStore->StructureVersion : 0;
}

void RowTable::disableControls()
{
    if (FDisableCount++ == 0)
        emit controlsEnabledChanged(false);
}

void RowTable::enableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    emit controlsEnabledChanged(true);
    if (FPendingReset) {
        FPendingReset = false;
        emit rowsReset();
    }
}

void RowTable::setState(State s)
{
    if (FState == s)
        return;
    FState = s;
    emit stateChanged(s);
}

void RowTable::notifyAppended(int pos)
{
    if (controlsDisabled())
        FPendingReset = true;
    else
        emit rowAppended(pos);
}

void RowTable::notifyChanged(int pos, int fieldIndex)
{
    if (controlsDisabled())
        FPendingReset = true;
    else
        emit valueChanged(pos, fieldIndex);
}

void RowTable::notifyReset()
{
    if (controlsDisabled())
        FPendingReset = true;
    else
        emit rowsReset();
}

void RowTable::notifyFields()
{
    if (controlsDisabled())
        FPendingReset = true;
    else
        emit fieldsChanged();
}

} // namespace zemra::viewer
