// The rows every cursor of a RowTable shares: typed columns in Id order,
// the field definitions, the parent index and the key index.
#pragma once

#include "viewer/rowkeyindex.h"
#include "viewer/rowtable.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>

#include <array>

namespace zemra::viewer {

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
        // Repeated short texts (types, owners, flags): while the column has
        // few distinct texts, a row holds a code, 0 for a null or 1 + the
        // text's position in Pool; after that, the row's text in Texts.
        bool Pooling = true;
        std::vector<quint8> Codes;
        std::vector<QString> Pool;
        QHash<QString, quint8> PoolCodes;
        quint8 LastCode = 0; // the code of the text pooled last, 0 for none
        std::vector<QString> Texts;
        // The field's default as the column holds it.
        bool DefNull = true;
        qint64 DefInt = 0;
        QString DefText;

        const QString &textAt(int pos) const
        {
            static const QString null;
            if (!Pooling)
                return Texts[size_t(pos)];
            const quint8 code = Codes[size_t(pos)];
            return code ? Pool[code - 1] : null;
        }
    };

    std::vector<RowField> Fields;
    std::vector<Column> Cols;
    int Rows = 0;
    // The rows cells are made room for (see reserve()).
    int RoomFor = 0;
    qint64 NextId = 1;
    int ParentField = -1;
    QString ParentFieldName;
    QHash<qint64, std::vector<int>> Children;
    QStringList KeyFieldNames;
    std::vector<char> IsKeyField;
    RowTable::KeyHashFn Key;
    RowKeyIndex KeyIndex;
    quint64 StructureVersion = 1;
    // Grows with every change of rows, fields or values.
    quint64 ChangeVersion = 1;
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

    // --- Fields
    void indexNames();
    // -1 when no field has that name (exact spelling first, then letter
    // case ignored).
    int fieldIndex(const QString &name) const;
    int idField() const { return !Fields.empty() && Fields[0].Kind == FieldKind::AutoInc ? 0 : -1; }
    void setDefault(int f, const QVariant &d);

    // --- Cells
    // The integer a value stands for; false when it is none. isNull is set
    // for a null, invalid or blank value.
    static bool toInt(const QVariant &v, qint64 &out, bool &isNull);
    // The code of a text in a pooling column; 0 when the pool is full.
    static quint8 codeOf(Column &c, const QString &s);
    // codeOf past the very copy pooled last.
    static quint8 codeOfOther(Column &c, const QString &s);
    // Ends the pooling of a column: its rows get their texts.
    void unpool(Column &c);
    void setText(Column &c, int pos, const QString &s);
    void pushText(Column &c, const QString &s);
    // Gives the column its cells (every row holding the default).
    void materialize(int f);
    QVariant get(int pos, int f) const;
    QVariant defaultValue(int f) const;
    bool isNullAt(int pos, int f) const;
    // Writes without touching the indexes; false for a value that does not fit.
    bool writeRaw(int pos, int f, const QVariant &v);
    bool writeRaw(int pos, int f, const RowTable::RowCell &v);
    // writeRaw of a cell of another kind than its field's, through a variant.
    bool writeConverted(int pos, int f, const RowTable::RowCell &v);

    // --- Rows
    // Whether a value may be written to field f: not the AutoInc field, and
    // a number (or null) for an integer field.
    bool accepts(int f, const QVariant &v) const;
    // Applies several writes to one row, keeping the indexes; false when
    // one value was not accepted (the others are written). Changed fields
    // are appended to `changed` when given.
    // A new row (`fresh`) is not in the indexes yet; the caller adds it.
    using ChangedFields = QVarLengthArray<int, 16>;
    bool write(int pos, const RowTable::RowValues &values, ChangedFields *changed, bool fresh = false);
    bool write(int pos, const RowTable::RowCells &values, ChangedFields *changed, bool fresh = false);
    template <class Values>
    bool writeValues(int pos, const Values &values, ChangedFields *changed, bool fresh);
    // A row holding the defaults and the next Id; not in the indexes yet.
    int append();
    void empty();
    // Room for that many rows in every column, also in those given cells
    // later, until the store is emptied.
    void reserve(int rows);
    int positionOfId(qint64 id) const;

    // --- Indexes
    void resolveIndexes();
    void rebuildIndexes();
    bool parentOf(int pos, qint64 &id) const;
    void addChild(int pos);
    void removeChild(int pos);
    void addKey(int pos);
    void removeKey(int pos);

    template <class Fn>
    void forCursors(Fn fn)
    {
        // By index: a listener that destroys a cursor shortens the list.
        for (size_t i = 0; i < Cursors.size(); ++i)
            fn(Cursors[i]);
    }
};

} // namespace zemra::viewer
