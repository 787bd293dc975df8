// A text file read whole and split into lines, for the line comparison.
#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <vector>

namespace zemra::compare {

class TTextLines
{
public:
    TTextLines();
    ~TTextLines();
    TTextLines(const TTextLines &) = delete;
    TTextLines &operator=(const TTextLines &) = delete;

    // Reads the file in one go and decodes it as scripts are read: by its
    // byte-order mark (UTF-8, UTF-16 or UTF-32), else as UTF-8 when it is
    // valid UTF-8, else in the single-byte code page. False with a message
    // in *error when the file cannot be read or is not text (NUL bytes,
    // bytes invalid in the encoding of its mark). The bytes are copied, so
    // a file changed or cut short meanwhile cannot pull them away.
    bool Load(const QString &fileName, QString *error);
    // The same for bytes in memory.
    bool SetData(const QByteArray &data, QString *error);

    // Lines end at LF or CR LF; a final line break adds no empty line.
    qsizetype Count() const { return qsizetype(FStarts.size()) - 1; }

    // Text made only of ASCII characters is kept as it was read, one byte
    // per character (Narrow); other text is decoded to UTF-16 (Wide).
    bool IsNarrow() const { return FNarrow != nullptr; }
    QLatin1StringView Narrow(qsizetype index) const
    {
        const auto [b, e] = span(index);
        return QLatin1StringView(FNarrow + b, e - b);
    }
    QStringView Wide(qsizetype index) const
    {
        const auto [b, e] = span(index);
        return QStringView(FWide.constData() + b, e - b);
    }
    QString Line(qsizetype index) const
    {
        return IsNarrow() ? QString(Narrow(index)) : Wide(index).toString();
    }

private:
    template <typename C> void split(const C *text, qsizetype n);
    bool setBytes(const char *data, qsizetype size, QString *error);
    std::pair<qsizetype, qsizetype> span(qsizetype index) const
    {
        const qsizetype b = FStarts[size_t(index)];
        qsizetype e = FStarts[size_t(index) + 1] - 1;
        if (e > b && (FNarrow ? FNarrow[e - 1] == '\r' : FWide[e - 1] == u'\r'))
            --e;
        return {b, e};
    }

    QByteArray FBytes; // the file's bytes; the narrow text points into them
    const char *FNarrow = nullptr;
    QString FWide;
    // Where each line starts, and one past the end of the text plus one.
    std::vector<qsizetype> FStarts{1};
};

} // namespace zemra::compare
