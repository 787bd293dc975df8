// Reads the members of a zip file (stored or deflated) for tests that look
// inside the workbooks the program writes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

#include <zlib.h>

namespace zemra::ui::test {

// Unpacks a zip archive that is read whole into memory. readZip finds the end record, follows its
// offset to the central directory, and walks the entries there; each one leads to a local header
// and the member's data, which is copied or inflated into the map. zipLe decodes the numbers along
// the way, lowest byte first, so the bytes 50 4B 01 02 give 0x02014b50.
inline quint32 zipLe(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Member name -> uncompressed bytes; empty when the file is no zip.
inline QMap<QString, QByteArray> readZip(const QString &AFileName)
{
    QMap<QString, QByteArray> r;
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QByteArray b = f.readAll();
    // The end record lies behind all members, so the last match is taken; its fixed part is 22
    // bytes long.
    const qsizetype end = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > b.size())
        return r;
    const int entries = int(zipLe(b, end + 10, 2));
    qsizetype p = qsizetype(zipLe(b, end + 16, 4));
    for (int e = 0; e < entries && p + 46 <= b.size(); ++e) {
        if (zipLe(b, p, 4) != 0x02014b50)
            return {};
        const int method = int(zipLe(b, p + 10, 2));
        const quint32 packed = zipLe(b, p + 20, 4), size = zipLe(b, p + 24, 4);
        const int nameLen = int(zipLe(b, p + 28, 2)), extraLen = int(zipLe(b, p + 30, 2)),
                  commentLen = int(zipLe(b, p + 32, 2));
        const qsizetype local = qsizetype(zipLe(b, p + 42, 4));
        const QString name = QString::fromUtf8(b.mid(p + 46, nameLen));
        // Moves to the next entry before the data is handled, because the stored branch leaves the
        // loop body early.
        p += 46 + nameLen + extraLen + commentLen;
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's. With local 100, a 5-byte name and no extra field, data starts at 135.
        const qsizetype data = local + 30 + zipLe(b, local + 26, 2) + zipLe(b, local + 28, 2);
        const QByteArray raw = b.mid(data, packed);
        if (method == 0) {
            r.insert(name, raw);
            continue;
        }
        QByteArray out(qsizetype(size), '\0');
        z_stream z{};
        // Negative window bits select raw deflate, since zip members carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return {};
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // One call must finish the stream within the size the directory gave; otherwise the
        // members already read are dropped too.
        if (rc != Z_STREAM_END)
            return {};
        r.insert(name, out);
    }
    return r;
}

} // namespace zemra::ui::test
