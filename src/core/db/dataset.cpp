// The client-side data set.
#include "db/dataset.h"

#include "db/dberror.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace zemra::db {

// Keeps a whole result set in memory as rows of QVariant and reads it through one cursor. Rows
// enter through AppendRow, which fits them to the field list, so a field index that passes the
// range check also fits the row. The named readers turn a name into an index with FieldIndex,
// fetch through Value, which refuses to read past the last row, and then convert. FRecNo runs from
// 0 to the row count, and that last value means the end. Sort reorders the rows themselves, so a
// row number kept from before it may name another row.
DataSet::DataSet(QList<FieldDef> fields, QList<QVariantList> rows) : FFields(std::move(fields))
{
    for (auto &r : rows)
        AppendRow(std::move(r));
}

const FieldDef &DataSet::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDbError(QStringLiteral("Field index %1 out of range.").arg(index));
    return FFields[index];
}

QStringList DataSet::FieldNames() const
{
    QStringList r;
    for (const auto &f : FFields)
        r << f.Name;
    return r;
}

int DataSet::FindField(const QString &name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::FieldIndex(const QString &name) const
{
    const int i = FindField(name);
    if (i < 0)
        throw EDbError(QStringLiteral("Field '%1' not found.").arg(name));
    return i;
}

void DataSet::AppendRow(QVariantList row)
{
    // Pads a short row with invalid variants, which read as NULL, and cuts a long one: with three
    // fields, two values gain a null third. Value and ValueAt check only the field number before
    // indexing the row and rely on this.
    row.resize(FFields.size());
    FRows.append(std::move(row));
}

void DataSet::Next()
{
    // With two rows the cursor goes 0, 1, 2 and stays at 2, the end.
    if (!Eof())
        ++FRecNo;
}

void DataSet::SetRecNo(int recNo)
{
    // The row count itself is allowed and puts the cursor at the end; -5 becomes 0.
    FRecNo = std::clamp(recNo, 0, RecordCount());
}

QVariant DataSet::Value(int field) const
{
    if (Eof())
        throw EDbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    // Called for its range check alone.
    Field(field);
    return FRows[FRecNo][field];
}

QVariant DataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount())
        throw EDbError(QStringLiteral("Row %1 out of range.").arg(row));
    Field(field);
    return FRows[row][field];
}

QString DataSet::AsString(const QString &name) const
{
    const QVariant v = Value(name);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

qint64 DataSet::AsInteger(const QString &name) const
{
    const QVariant v = Value(name);
    if (v.isNull())
        return 0;
    // Decimals are held as text, and a direct integer conversion of "12.70" would fail. Going
    // through double truncates toward zero: "12.70" gives 12, "-1.9" gives -1, and text that is no
    // number gives 0.
    if (v.typeId() == QMetaType::QString)
        return qint64(v.toString().trimmed().toDouble());
    return v.toLongLong();
}

double DataSet::AsFloat(const QString &name) const
{
    const QVariant v = Value(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool DataSet::AsBoolean(const QString &name) const
{
    const QVariant v = Value(name);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        bool isNumber = false;
        const double d = s.toDouble(&isNumber);
        // A number decides by its value, so "0.00" is false and "-1" is true; only other text is
        // matched against the words.
        if (isNumber)
            return d != 0;
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

static bool IsNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

int DataSet::CompareValues(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (IsNumeric(a) && IsNumeric(b)) {
        // Two integers are compared as qint64 because a double is exact only up to 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double && a.typeId() != QMetaType::Float
            && b.typeId() != QMetaType::Float) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == b.typeId()) {
        switch (a.typeId()) {
        case QMetaType::QDateTime: {
            const auto x = a.toDateTime(), y = b.toDateTime();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case QMetaType::QDate: {
            const auto x = a.toDate(), y = b.toDate();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case QMetaType::QTime: {
            const auto x = a.toTime(), y = b.toTime();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case QMetaType::QByteArray:
            return a.toByteArray().compare(b.toByteArray());
        default:
            break;
        }
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

void DataSet::Sort(const QString &fieldList)
{
    struct Key
    {
        int field;
        bool desc;
    };
    QList<Key> keys;
    static const QRegularExpression sep(QStringLiteral("[,;]"));
    for (const QString &raw : fieldList.split(sep)) {
        QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        bool desc = false;
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A direction counts only after a name, so a lone "Desc" is taken as a field name.
        if (words.size() > 1) {
            const QString dir = words.last();
            if (dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                desc = true;
                part.chop(dir.size());
            } else if (dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
                part.chop(dir.size());
            }
            part = part.trimmed();
        }
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')))
            part = part.mid(1, part.size() - 2);
        // An unknown field throws here, before any row moves, so the order, FSort and the cursor
        // stay as they were.
        keys.append({FieldIndex(part), desc});
    }
    std::stable_sort(FRows.begin(), FRows.end(), [&](const QVariantList &x, const QVariantList &y) {
        for (const Key &k : keys) {
            // The first key that differs decides. Rows equal on all keys return false, also under
            // DESC, as a strict ordering requires.
            const int c = CompareValues(x[k.field], y[k.field]);
            if (c != 0)
                return k.desc ? c > 0 : c < 0;
        }
        return false;
    });
    FSort = fieldList;
    FRecNo = 0;
}

QVariantList DataSet::FirstRowValues(const QStringList &names)
{
    First();
    QVariantList r;
    for (const QString &name : names) {
        const int f = FindField(name);
        r << (f >= 0 && !Eof() ? Value(f) : QVariant());
    }
    return r;
}

} // namespace zemra::db
