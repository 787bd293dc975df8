// In-memory row tables that feed the object grid: a shared row store with an
// auto-increment key, and cursors over it (the master and its clones), each
// with its own filter, master link, current row, edit buffer and display
// properties of the fields.
//
// Interface for an item model over a table:
//   rows        rowCount(), rowId(pos), parentId(pos), positionOfId(id),
//               childPositions(parentId) (rows whose parent field holds
//               parentId, in Id order)
//   values      value(pos, field), value(pos, name), isNull(pos, field),
//               fieldIndex(name), field(i) (name, caption, width, visibility)
//   cursor view recordCount(), visiblePosition(i) (rows passing the filter and
//               master link of this cursor)
//   changes     the signals below. They are held back while the controls are
//               disabled; re-enabling them then emits rowsReset() once.
// Row positions are stable until emptyTable(); rows are kept in Id order.
#pragma once

#include "viewer/rowkeyindex.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zemra::viewer {

enum class FieldKind { AutoInc, Integer, Text };

// Display properties; every cursor keeps its own copy.
struct FieldDisplay
{
    QString Caption;
    int DisplayWidth = 0;
    bool Visible = true;
};

struct RowField
{
    QString Name;
    QString ComponentName;
    FieldKind Kind = FieldKind::Text;
    // The declared size of a text field. Values are never cut to it: a cut
    // name would make two objects share a row.
    int Size = 0;
    FieldDisplay Display;
    // The value a new row starts with; null for none.
    QVariant Default;
};

class RowStore;
struct RowFilter;

class RowTable : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // The hash of a row's key for lookupByKey(), from the row's values.
    using KeyHashFn = std::function<size_t(const RowTable &table, int pos)>;
    // Whether the row at pos has the key looked for.
    using KeyMatchFn = std::function<bool(int pos)>;
    // Values of one row by field index, applied in this order.
    using RowValues = std::vector<std::pair<int, QVariant>>;
    // One value of a row without a variant: a null, an integer or a text.
    // The text is held by pointer and must outlive the write.
    struct RowCell
    {
        enum class Kind : quint8 { Null, Int, Text };
        int Field = -1;
        Kind Is = Kind::Null;
        qint64 Int = 0;
        const QString *Text = nullptr;
        static RowCell null(int field) { return {field, Kind::Null, 0, nullptr}; }
        static RowCell integer(int field, qint64 value) { return {field, Kind::Int, value, nullptr}; }
        static RowCell text(int field, const QString &value) { return {field, Kind::Text, 0, &value}; }
        // A temporary text would be gone before the write.
        static RowCell text(int field, QString &&value) = delete;
    };
    // RowValues without variants: a value goes in as the variant of it would.
    using RowCells = std::vector<RowCell>;

    explicit RowTable(const QString &name = QString(), QObject *parent = nullptr);
    ~RowTable() override;

    QString tableName() const { return objectName(); }

    // --- Fields --------------------------------------------------------
    int fieldCount() const;
    // The definition with this cursor's display properties.
    RowField field(int index) const;
    // -1 when no field has that name (letter case ignored).
    int fieldIndex(const QString &name) const;
    // Adds a field to the shared definition; existing rows hold its default.
    // An AutoInc field must come first and be the only one. Returns the index,
    // or -1 for an empty or taken name.
    int addField(const RowField &field);
    // Removes every field and row (the table must be closed).
    bool clearFields();
    void setDefault(int index, const QVariant &value);
    void setSize(int index, int size);
    void setCaption(int index, const QString &caption);
    void setDisplayWidth(int index, int width);
    void setVisible(int index, bool visible);
    void setDisplay(int index, const FieldDisplay &display);

    // --- Opening and clones -------------------------------------------
    bool isActive() const { return FState != State::Inactive; }
    State state() const { return FState; }
    // Opening keeps the rows; closing abandons an edit and keeps the rows.
    void open();
    void close();
    // Shares the rows of `source` (and its fields), copies its display
    // properties, clears this cursor's filter and master link and opens it.
    void cloneCursor(RowTable &source);
    bool isClone() const { return FClone; }
    bool sharesRowsWith(const RowTable &other) const { return FStore == other.FStore; }

    // --- Rows (all rows of the store, in Id order) ---------------------
    int rowCount() const;
    QVariant value(int pos, int fieldIndex) const;
    QVariant value(int pos, const QString &fieldName) const;
    bool isNull(int pos, int fieldIndex) const;
    qint64 intValue(int pos, int fieldIndex, qint64 ifNull = 0) const;
    QString textValue(int pos, int fieldIndex) const;
    // The text without a copy; valid until the next write to the table.
    QStringView textView(int pos, int fieldIndex) const;
    qint64 rowId(int pos) const;
    // The position of the row with that Id, -1 when none.
    int positionOfId(qint64 id) const;
    // Writes one value directly (no edit state needed). Refused (false) for
    // the AutoInc field, an unknown field, a bad position or a value that
    // is not a number for an integer field.
    bool setValue(int pos, int fieldIndex, const QVariant &value);
    // Appends a row holding the defaults and the next Id; its position.
    int appendRow();
    // Several values of one row at once, as an edit of it posted: the
    // cursor does not move, listeners hear of every field written. Values
    // that setFieldValue() refuses are left out (false then).
    bool setValues(int pos, const RowValues &values);
    // A new row holding the defaults, the next Id and the values, as an
    // insert posted (values refused as above); its position.
    int appendRow(const RowValues &values);
    bool setValues(int pos, const RowCells &values);
    int appendRow(const RowCells &values);
    // Removes every row. Ids keep counting, so a stale id never names a new row.
    void emptyTable();
    // Makes room for that many rows, so that appending them moves no cells;
    // until the table is emptied.
    void reserveRows(int count);
    // Grows whenever rows or fields are added or removed (not when values
    // change), so that a listener can tell a value change from a new layout.
    quint64 structureVersion() const;

    // The field whose values index childPositions(); usually "Parent".
    void setParentField(const QString &fieldName);
    qint64 parentId(int pos) const;
    // Rows whose parent field holds parentId, in Id order.
    std::vector<int> childPositions(qint64 parentId) const;

    // A hashed key over some fields: lookupByKey() answers the first row
    // (lowest Id) with the hash for which `match` holds. The hashes are kept
    // up to date when any of `fields` changes.
    void setLookupKey(const QStringList &fields, KeyHashFn hash);
    int lookupByKey(size_t hash, const KeyMatchFn &match) const;
    // The same with a guess, the hash made by hash() only when the guess
    // does not serve: when the row at `guess` has the key, the rows before
    // it with its hash are tried. As for any look-up by hash, match must
    // hold only for rows whose key hashes as hash() answers.
    template <class Hash, class Match>
    int lookupByKey(int guess, const Hash &hash, const Match &match) const
    {
        const RowKeyIndex *index = keyIndex();
        if (!index)
            return -1;
        const int r = index->firstFromGuess(guess, match);
        return r != -2 ? r : index->first(hash(), match);
    }

    // --- Cursor --------------------------------------------------------
    // Filters of the form "A = B", where A and B are field names, integers
    // or 'texts'. False (and no change) for any other text.
    bool setFilter(const QString &text);
    QString filter() const { return FFilterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return FFiltered; }
    // Rows are shown only when detailField equals masterField of the
    // master's current row.
    void setMasterLink(RowTable *master, const QString &masterField, const QString &detailField);
    void clearMasterLink();
    RowTable *master() const { return FMaster; }
    // Visible rows ordered by this field, then by Id; empty for Id order.
    void setIndexFieldNames(const QString &fieldName);
    QString indexFieldNames() const { return FIndexFieldName; }

    int recordCount() const;
    int visiblePosition(int i) const;
    // Store position of the current row, -1 when none.
    int currentPosition() const { return FCurrent; }
    qint64 currentId() const;
    bool first();
    bool last();
    bool next();
    bool prior();
    bool eof() const { return FEof; }
    bool bof() const { return FBof; }
    // Moves to the visible row with that Id.
    bool locateId(qint64 id);
    // Moves to a row by its store position even when it is not visible.
    bool gotoPosition(int pos);

    // Edit buffer: edit() or append() starts it, setFieldValue() writes to
    // it, post() applies it, cancel() drops it.
    bool edit();
    bool append();
    bool post();
    void cancel();
    bool setFieldValue(int fieldIndex, const QVariant &value);
    bool setFieldValue(const QString &fieldName, const QVariant &value);
    QVariant fieldValue(int fieldIndex) const;
    QVariant fieldValue(const QString &fieldName) const;

    // --- Controls ------------------------------------------------------
    // Nested: the controls are enabled again after as many enables.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return FDisableCount > 0; }

signals:
    void rowAppended(int pos);
    void valueChanged(int pos, int fieldIndex);
    // Many rows or the fields changed: listeners read everything again.
    void rowsReset();
    void fieldsChanged();
    void currentChanged(int pos);
    void stateChanged(zemra::viewer::RowTable::State state);
    void controlsEnabledChanged(bool enabled);

private:
    friend class RowStore;
    void attach(std::shared_ptr<RowStore> store);
    // Null while no lookup key is set.
    const RowKeyIndex *keyIndex() const;
    void detach();
    void ensureDisplay() const;
    const std::vector<int> &visibleRows() const;
    int visibleIndexOf(int pos) const;
    void resolveFields() const;
    bool rowPasses(int pos) const;
    void setCurrent(int pos);
    void setState(State s);
    // Store notifications.
    void notifyAppended(int pos);
    void notifyChanged(int pos, int fieldIndex);
    // notifyChanged() of every cursor for each field, in this order.
    template <class Fields>
    void notifyChangedFields(int pos, const Fields &fields);
    void notifyReset();
    void notifyFields();

    std::shared_ptr<RowStore> FStore;
    bool FClone = false;
    State FState = State::Inactive;
    mutable std::vector<FieldDisplay> FDisplay;
    QString FFilterText;
    std::shared_ptr<RowFilter> FFilter;
    bool FFiltered = false;
    RowTable *FMaster = nullptr;
    QString FMasterField;
    QString FDetailField;
    mutable int FMasterFieldIndex = -1;
    mutable int FDetailFieldIndex = -1;
    QString FIndexFieldName;
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;
    std::vector<std::pair<int, QVariant>> FBuffer;
    int FDisableCount = 0;
    bool FPendingReset = false;
    mutable std::vector<int> FVisible;
    // The store's change version and the master's row the cache was built for.
    mutable quint64 FVisibleVersion = ~quint64(0);
    mutable int FVisibleMaster = -1;
    mutable int FVisibleHint = -1;
};

} // namespace zemra::viewer
