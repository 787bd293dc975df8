// Reading and writing text files.
#include "db/textfile.h"

#include "db/dberror.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace zemra::db {

QString DecodeText(const QByteArray &bytes, TextEncoding *found)
{
    auto u16 = [](const QByteArray &b, qsizetype from, bool little) {
        QString r;
        r.reserve((b.size() - from) / 2);
        for (qsizetype i = from; i + 1 < b.size(); i += 2) {
            const auto lo = uchar(b[little ? i : i + 1]);
            const auto hi = uchar(b[little ? i + 1 : i]);
            r += QChar(char16_t(lo | (hi << 8)));
        }
        return r;
    };
    TextEncoding enc = TextEncoding::Utf8;
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        enc = TextEncoding::Utf16LE;
        text = u16(bytes, 2, true);
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = TextEncoding::Utf16BE;
        text = u16(bytes, 2, false);
    } else {
        const qsizetype from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        text = QString::fromUtf8(bytes.constData() + from, bytes.size() - from);
    }
    if (found)
        *found = enc;
    return text;
}

QByteArray EncodeText(const QString &text, TextEncoding encoding, bool withBom)
{
    QByteArray r;
    switch (encoding) {
    case TextEncoding::Utf8:
        if (withBom)
            r = "\xEF\xBB\xBF";
        r += text.toUtf8();
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool little = encoding == TextEncoding::Utf16LE;
        r.reserve(text.size() * 2 + 2);
        if (withBom)
            r += little ? "\xFF\xFE" : "\xFE\xFF";
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            r += little ? lo : hi;
            r += little ? hi : lo;
        }
        break;
    }
    }
    return r;
}

QString ReadTextFile(const QString &fileName, TextEncoding *found)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EDbError(QStringLiteral("Can not read file \"%1\": %2").arg(fileName, f.errorString()));
    // A read that fails part way must not pass for the whole text.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EDbError(QStringLiteral("Can not read file \"%1\": %2").arg(fileName, f.errorString()));
    return DecodeText(bytes, found);
}

void WriteTextFile(const QString &fileName, const QString &text, TextEncoding encoding, bool withBom)
{
    // Written beside the file first: the old one is replaced only when the
    // new one is complete.
    QSaveFile f(fileName);
    const QByteArray bytes = EncodeText(text, encoding, withBom);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EDbError(QStringLiteral("Can not write file \"%1\": %2").arg(fileName, f.errorString()));
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace zemra::db
