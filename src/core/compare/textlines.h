// A text file read whole and split into lines, for the line comparison.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace zemra::compare {

class TTextLines
{
public:
    // Reads the file in one go; the encoding comes from its byte-order mark
    // (UTF-8, UTF-16 or UTF-32), UTF-8 without one. False with a message in
    // *error when the file cannot be read or is not valid text in its
    // encoding.
    bool Load(const QString &fileName, QString *error);
    // The same for bytes in memory.
    bool SetData(const QByteArray &data, QString *error);

    // Lines end at LF or CR LF; a final line break adds no empty line.
    qsizetype Count() const { return qsizetype(FLines.size()); }
    QStringView Line(qsizetype index) const { return FLines[size_t(index)]; }
    const QStringView *Lines() const { return FLines.data(); }

private:
    QString FText;
    std::vector<QStringView> FLines;
};

} // namespace zemra::compare
