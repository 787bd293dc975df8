// RowTable as a cursor: its filter and master link, the visible rows, the
// current row, the edit buffer and the notifications to its listeners.
#include "viewer/rowtable.h"

#include "viewer/rowfilter.h"
#include "viewer/rowstore.h"

#include <algorithm>

namespace zemra::viewer {

// A text that cannot be parsed answers false and leaves the old filter in force. The test for a
// missing FFilter makes the first call parse even when its text equals the stored one.
bool RowTable::setFilter(const QString &text)
{
    // The same filter again keeps the visible rows.
    if (!FFilter || text != FFilterText) {
        auto f = RowFilter::parse(text);
        if (!f)
            return false;
        FFilterText = text;
        FFilter = std::move(f);
        // All bits set marks the cache as stale: the store's version is not expected to reach that
        // number, so the next visibleRows() rebuilds the list.
        FVisibleVersion = ~quint64(0);
    }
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
    // The old link goes first, even when the new master is null or this table itself, so passing
    // null simply unlinks.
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
    // Both signals are needed: a master whose controls are disabled moves silently, and sends
    // rowsReset instead of currentChanged once they are enabled.
    connect(master, &RowTable::currentChanged, this, follow);
    connect(master, &RowTable::rowsReset, this, follow);
    connect(master, &QObject::destroyed, this, [this] { FMaster = nullptr; });
    FVisibleVersion = ~quint64(0);
    notifyReset();
}

void RowTable::clearMasterLink()
{
    // Drops every connection from the master to this table, the one for its destruction included.
    // Otherwise the old master would go on resetting a table that no longer follows it.
    if (FMaster)
        disconnect(FMaster, nullptr, this, nullptr);
    FMaster = nullptr;
    FMasterField.clear();
    FDetailField.clear();
    FVisibleVersion = ~quint64(0);
}

// With an empty or unknown name the rows stay in store order.
void RowTable::setIndexFieldNames(const QString &fieldName)
{
    FIndexFieldName = fieldName;
    FVisibleVersion = ~quint64(0);
    notifyReset();
}

// Must run before rowPasses, which picks columns by these indexes. visibleRows calls it for each
// rebuild, locateId for its single row.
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
        const RowFilter::Operand &l = FFilter->Left, &r = FFilter->Right;
        // Compares integers directly instead of going through QVariant, and a null cell does not
        // match any number. With a master the row goes on to the tests below.
        if (FFilter->comparesFieldWithNumber() && FStore->Cols[l.Field].Kind != FieldKind::Text) {
            if (isNull(pos, l.Field) || intValue(pos, l.Field) != r.Literal.toLongLong())
                return false;
            if (!FMaster)
                return true;
        }
        auto operand = [&](const RowFilter::Operand &o) { return o.IsField ? value(pos, o.Field) : o.Literal; };
        if (!RowFilter::sameValue(operand(FFilter->Left), operand(FFilter->Right)))
            return false;
    }
    if (FMaster) {
        // A master that is closed or has no current row has no details, so no row passes.
        const int mp = FMaster->currentPosition();
        if (mp < 0 || !FMaster->isActive())
            return false;
        if (!RowFilter::sameValue(FMaster->value(mp, FMasterFieldIndex), value(pos, FDetailFieldIndex)))
            return false;
    }
    return true;
}

// The answer is the cache itself, which a later call may refill, so fetch it again after anything
// that can change the rows.
const std::vector<int> &RowTable::visibleRows() const
{
    // Any append, emptying or write bumps the store's versions; the cache is
    // rebuilt only when one of them moved.
    const quint64 version = FStore->ChangeVersion;
    // The master's position is checked as well as the version, because a master with disabled
    // controls moves without telling this table.
    const int masterPos = FMaster ? FMaster->currentPosition() : -1;
    if (version == FVisibleVersion && masterPos == FVisibleMaster)
        return FVisible;
    FVisible.clear();
    resolveFields();
    const bool all = !(FFiltered && FFilter) && !FMaster;
    FVisible.reserve(all ? FStore->Rows : 0);
    const int levelField = FFiltered && FFilter && !FMaster && FFilter->comparesFieldWithNumber()
        ? FFilter->Left.Field
        : -1;
    const RowStore::Column *level = levelField >= 0 ? &FStore->Cols[levelField] : nullptr;
    if (level && level->Kind != FieldKind::Text && level->Materialized) {
        // The level filters: one pass over the integer column.
        const qint64 want = FFilter->Right.Literal.toLongLong();
        // With a filter for 2 and the cells 1, 2, null, 2 the visible positions are 1 and 3.
        for (int p = 0; p < FStore->Rows; ++p)
            if (!level->Nulls[p] && level->Ints[p] == want)
                FVisible.push_back(p);
    } else {
        for (int p = 0; p < FStore->Rows; ++p)
            if (all || rowPasses(p))
                FVisible.push_back(p);
    }
    const int sortField = FIndexFieldName.isEmpty() ? -1 : fieldIndex(FIndexFieldName);
    if (sortField >= 0)
        std::stable_sort(FVisible.begin(), FVisible.end(), [&](int a, int b) {
            // Nulls sort first, and the stable sort leaves equal rows in store order. The cells 5,
            // null, 3 give the positions 1, 2, 0.
            const bool na = isNull(a, sortField), nb = isNull(b, sortField);
            if (na != nb)
                return na;
            if (FStore->Cols[sortField].Kind == FieldKind::Text)
                return textValue(a, sortField).compare(textValue(b, sortField), Qt::CaseInsensitive) < 0;
            return intValue(a, sortField) < intValue(b, sortField);
        });
    FVisibleVersion = version;
    FVisibleMaster = masterPos;
    return FVisible;
}

int RowTable::visibleIndexOf(int pos) const
{
    const auto &v = visibleRows();
    // The hint is checked against the present list, so an outdated one costs only a search.
    if (FVisibleHint >= 0 && FVisibleHint < int(v.size()) && v[FVisibleHint] == pos)
        return FVisibleHint;
    int i = -1;
    if (FIndexFieldName.isEmpty() || fieldIndex(FIndexFieldName) < 0) {
        // Unsorted, the list holds ascending positions, which the binary search relies on; sorted
        // by a field it has to be searched from the front.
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
    // Posting comes before the list is read, since it may add a row to it.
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
    // Also taken when the current row is not visible, as its index is then -1. The cursor stays
    // put: with 4, 7, 9 visible and the cursor on 7, one call goes to 9 and the next only sets
    // FEof.
    if (i < 0 || i + 1 >= int(v.size())) {
        FEof = true;
        return false;
    }
    FBof = false;
    // Set before the move, so that a listener asking for the new row's index during currentChanged
    // finds it at once.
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
    // One row is tested without building the visible list, so the fields must be resolved here. A
    // failure returns before post(), leaving the cursor and an open edit as they were.
    resolveFields();
    if (pos < 0 || !rowPasses(pos))
        return false;
    if (FState != State::Browse)
        post();
    FEof = FBof = false;
    setCurrent(pos);
    return true;
}

// Accepts -1 for no current row. The filter is not asked, so the cursor can stand on a hidden row;
// next() then finds no index for it and reports the end.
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
    // Calling this again during an edit or insert keeps the values already buffered.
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
    // The store has no new row yet and the cursor stays where it was, so cancel() has only the
    // buffer to drop.
    FBuffer.clear();
    setState(State::Insert);
    return true;
}

bool RowTable::post()
{
    if (FState == State::Browse || FState == State::Inactive)
        return FState == State::Browse;
    RowStore::ChangedFields changed;
    int pos = FCurrent;
    bool ok = true;
    if (FState == State::Insert) {
        pos = FStore->append();
        ok = FStore->write(pos, FBuffer, nullptr, true);
        // The row is entered under its parent and its key only after write has filled the cells
        // they are read from.
        FStore->addChild(pos);
        FStore->addKey(pos);
        FBuffer.clear();
        // Back in Browse before any listener hears of the row: one that moves the cursor would
        // otherwise enter post() again and append a second row.
        setState(State::Browse);
        FEof = FBof = false;
        setCurrent(pos);
        FStore->forCursors([pos](RowTable *t) { t->notifyAppended(pos); });
        return ok;
    }
    ok = FStore->write(pos, FBuffer, &changed);
    FBuffer.clear();
    setState(State::Browse);
    // Tables sharing the store are told too, once for each field that write reports as changed.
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
    if ((FState != State::Edit && FState != State::Insert) || !FStore->accepts(fieldIndex, value))
        return false;
    // One entry per field, so setting a field twice before post() keeps the last value.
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
    // During an insert FCurrent still names the old row, so fields not set yet must read their
    // defaults. The id reads as null until the store makes the row.
    if (FState == State::Insert)
        return fieldIndex == FStore->idField() ? QVariant() : FStore->defaultValue(fieldIndex);
    return value(FCurrent, fieldIndex);
}

QVariant RowTable::fieldValue(const QString &fieldName) const
{
    return fieldValue(fieldIndex(fieldName));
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
    // Calls nest: two disableControls() need two enableControls(). However many changes came in
    // between, listeners get a single rowsReset.
    if (--FDisableCount > 0)
        return;
    emit controlsEnabledChanged(true);
    if (FPendingReset) {
        // Cleared before the signal, so that changes a listener makes with the controls disabled
        // again can ask for a reset of their own.
        FPendingReset = false;
        emit rowsReset();
    }
}

// State changes are signalled even while the controls are disabled.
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

// While the controls are disabled a change of fields is kept only as a pending reset, so listeners
// later get rowsReset and no fieldsChanged.
void RowTable::notifyFields()
{
    if (controlsDisabled())
        FPendingReset = true;
    else
        emit fieldsChanged();
}

} // namespace zemra::viewer
