// A result set read in full: fields by name and position, a forward
// cursor and a client-side sort on a field list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zemra::db {

enum class FieldType { Unknown, Boolean, Integer, Float, Decimal, String, DateTime, Date, Time, Binary, Guid };

struct FieldDef
{
    QString Name;
    FieldType Type = FieldType::Unknown;
};

// Values are QVariant: null for NULL, qlonglong for integers, bool for
// bits, double for floats, QString for texts, decimals and GUIDs,
// QDateTime/QDate/QTime, QByteArray for binaries.
class DataSet
{
public:
    DataSet() = default;
    explicit DataSet(QList<FieldDef> fields, QList<QVariantList> rows = {});

    int FieldCount() const { return int(FFields.size()); }
    const FieldDef &Field(int index) const;
    QStringList FieldNames() const;
    // Position of the first field of that name ignoring case; -1 when absent.
    int FindField(const QString &name) const;
    // As FindField, but a missing field raises EDbError.
    int FieldIndex(const QString &name) const;

    int RecordCount() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.isEmpty(); }
    void AppendRow(QVariantList row);

    // The cursor: First, Next, Eof; RecNo counts from 0.
    void First() { FRecNo = 0; }
    void Next();
    bool Eof() const { return FRecNo >= RecordCount(); }
    int RecNo() const { return FRecNo; }
    void SetRecNo(int recNo);

    // Values of the current row; reading at the end raises EDbError.
    QVariant Value(int field) const;
    QVariant Value(const QString &name) const { return Value(FieldIndex(name)); }
    bool IsNull(const QString &name) const { return Value(name).isNull(); }
    // NULL reads as "", 0, false.
    QString AsString(const QString &name) const;
    qint64 AsInteger(const QString &name) const;
    double AsFloat(const QString &name) const;
    bool AsBoolean(const QString &name) const;

    QVariant ValueAt(int row, int field) const;
    // The named fields of the first row in the order asked: null for a field
    // the set lacks, all null without a row. The cursor goes to the first row.
    QVariantList FirstRowValues(const QStringList &names);
    const QList<QVariantList> &Rows() const { return FRows; }

    // Stable sort on fields separated by "," or ";", each optionally followed
    // by ASC or DESC. NULL sorts first; texts ignore letter case. Raises
    // EDbError for an unknown field. The cursor goes to the first row.
    void Sort(const QString &fieldList);
    const QString &SortFields() const { return FSort; }

    // Compares two values the way Sort does: negative, 0 or positive.
    static int CompareValues(const QVariant &a, const QVariant &b);

private:
    QList<FieldDef> FFields;
    QList<QVariantList> FRows;
    int FRecNo = 0;
    QString FSort;
};

} // namespace zemra::db
