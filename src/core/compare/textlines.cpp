// Reading and splitting of text files.
#include "compare/textlines.h"

#include <QFile>
#include <QStringDecoder>

namespace zemra::compare {

bool TTextLines::Load(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open \"%1\": %2").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read \"%1\": %2").arg(fileName, f.errorString());
        return false;
    }
    if (!SetData(data, error)) {
        *error = QStringLiteral("\"%1\": %2").arg(fileName, *error);
        return false;
    }
    return true;
}

bool TTextLines::SetData(const QByteArray &data, QString *error)
{
    FLines.clear();
    FText.clear();
    const auto encoding = QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8);
    QStringDecoder decode(encoding); // drops the byte-order mark
    FText = decode(data);
    if (decode.hasError()) {
        *error = QStringLiteral("not valid %1 text").arg(QLatin1String(QStringConverter::nameForEncoding(encoding)));
        FText.clear();
        return false;
    }
    const QStringView text(FText);
    const qsizetype n = text.size();
    FLines.reserve(size_t(n / 32 + 16));
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? n : end + 1;
        if (end < 0)
            end = n;
        if (end > start && text[end - 1] == u'\r')
            --end;
        FLines.push_back(text.sliced(start, end - start));
        start = next;
    }
    return true;
}

} // namespace zemra::compare
