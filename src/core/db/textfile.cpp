// Reading and writing text files.
#include "db/textfile.h"

#include "db/dberror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace zemra::db {

namespace {

// The byte-order mark's encoding and length, when the bytes start with one.
// UTF-32LE is looked for before UTF-16LE, whose mark it begins with.
std::optional<QStringConverter::Encoding> MarkedEncoding(QByteArrayView b, qsizetype &markLength)
{
    struct Mark
    {
        const char *bytes;
        qsizetype length;
        QStringConverter::Encoding encoding;
    };
    // The lengths are given apart because two of the marks hold zero bytes, where a C string would
    // end.
    static const Mark marks[] = {
        {"\xFF\xFE\x00\x00", 4, QStringConverter::Utf32LE}, {"\x00\x00\xFE\xFF", 4, QStringConverter::Utf32BE},
        {"\xEF\xBB\xBF", 3, QStringConverter::Utf8},         {"\xFF\xFE", 2, QStringConverter::Utf16LE},
        {"\xFE\xFF", 2, QStringConverter::Utf16BE},
    };
    for (const Mark &m : marks)
        if (b.size() >= m.length && b.first(m.length) == QByteArrayView(m.bytes, m.length)) {
            markLength = m.length;
            return m.encoding;
        }
    markLength = 0;
    return std::nullopt;
}

// UTF-32 is reported as UTF-16 of the same byte order, so text written back with the reported
// value becomes UTF-16.
TextEncoding FamilyOf(QStringConverter::Encoding e)
{
    switch (e) {
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf32LE:
        return TextEncoding::Utf16LE;
    case QStringConverter::Utf16BE:
    case QStringConverter::Utf32BE:
        return TextEncoding::Utf16BE;
    default:
        return TextEncoding::Utf8;
    }
}

// Decodes `bytes` after a mark of `markLength` bytes; false when they are
// not valid in that encoding.
bool DecodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes, QString &text)
{
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call that never comes.
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    // The conversion happens in this assignment, so hasError can only be asked afterwards.
    text = decode(bytes);
    return !decode.hasError();
}

// Decodes by the rules of DecodeText; `valid` is false when a mark was
// found and the bytes after it are not valid in its encoding.
QString Decode(QByteArrayView bytes, TextEncoding *found, bool &valid)
{
    qsizetype skip = 0;
    const std::optional<QStringConverter::Encoding> marked = MarkedEncoding(bytes, skip);
    QString text;
    valid = true;
    if (marked) {
        // A mark settles the encoding: bytes that don't fit it are reported through valid, not
        // tried as another encoding.
        valid = DecodeStrict(*marked, bytes.sliced(skip), text);
        if (!valid) // the lenient form, with replacement characters
            text = QStringDecoder(*marked, QStringConverter::Flag::Stateless)(bytes.sliced(skip));
        if (found)
            *found = FamilyOf(*marked);
        return text;
    }
    if (found)
        *found = TextEncoding::Utf8;
    // Without a mark, valid UTF-8 wins and anything else is read as Windows-1252, which takes
    // every byte. A lone E9 is not valid UTF-8 and becomes U+00E9. Either way valid stays true and
    // the encoding found is Utf8.
    if (DecodeStrict(QStringConverter::Utf8, bytes, text))
        return text;
    return FromWindows1252(bytes);
}

QString Reason(const QFileDevice &f)
{
    return f.errorString();
}

} // namespace

QString FromWindows1252(QByteArrayView bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Each byte gives exactly one UTF-16 unit, so the size is known and the loop fills the whole
    // uninitialized string.
    QString r(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = uchar(bytes[i]);
        // Only 0x80 to 0x9F differ from Latin-1 and need the table: 0x93 takes high[19], 0x201C.
        // Other bytes keep their value as the code unit.
        out[i] = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c);
    }
    return r;
}

// The lenient form: validity is dropped, so damaged text after a mark comes back with replacement
// characters. DecodeScriptText refuses it instead.
QString DecodeText(const QByteArray &bytes, TextEncoding *found)
{
    bool valid = true;
    return Decode(bytes, found, valid);
}

bool DecodeScriptText(QByteArrayView bytes, QString &text, QString *error)
{
    bool valid = true;
    qsizetype skip = 0;
    // Looked up here for the name in the message. Decode clears valid only when it found a mark,
    // so marked has a value wherever it is read below.
    const std::optional<QStringConverter::Encoding> marked = MarkedEncoding(bytes, skip);
    text = Decode(bytes, nullptr, valid);
    if (!valid) {
        if (error)
            *error = QStringLiteral("not valid %1 text, although it starts with that byte-order mark")
                         .arg(QLatin1String(QStringConverter::nameForEncoding(*marked)));
        text.clear();
        return false;
    }
    // This also stops UTF-16 without a mark: "A" as 41 00 is valid UTF-8 and decodes to a letter
    // and a NUL.
    if (text.contains(QChar(0))) {
        if (error)
            *error = QStringLiteral("holds NUL bytes: a binary file, not text");
        text.clear();
        return false;
    }
    return true;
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
        // Two bytes for each unit and two for the mark.
        r.reserve(text.size() * 2 + 2);
        if (withBom)
            r += little ? "\xFF\xFE" : "\xFE\xFF";
        // Works on UTF-16 units, so a surrogate pair goes out as its two halves in order. U+20AC
        // is written AC 20 in little-endian and 20 AC in big-endian.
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
    // Throws whenever it is called, so the code after each check runs only if that check passed.
    const auto fail = [&](const QString &why) {
        throw EDbError(QStringLiteral("Can not read file \"%1\": %2").arg(fileName, why));
    };
    if (QFileInfo(fileName).isDir())
        fail(QStringLiteral("a directory, not a file"));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        fail(f.errorString());
    // A read that fails part way must not pass for the whole text.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fail(f.errorString());
    QString text, error;
    if (!DecodeScriptText(bytes, text, &error))
        fail(error);
    // DecodeScriptText doesn't tell the encoding, so the mark is looked up once more. Text read as
    // Windows-1252 is reported as Utf8 too.
    if (found) {
        qsizetype skip = 0;
        const std::optional<QStringConverter::Encoding> marked = MarkedEncoding(bytes, skip);
        *found = marked ? FamilyOf(*marked) : TextEncoding::Utf8;
    }
    return text;
}

void WriteTextFile(const QString &fileName, const QString &text, TextEncoding encoding, bool withBom)
{
    OutputFile out(fileName);
    QString error;
    // Stops at the first step that fails, and that step has filled error. Unless the commit is
    // reached, a regular file keeps its former content.
    if (!out.Open(&error) || !out.Write(EncodeText(text, encoding, withBom), &error) || !out.Commit(&error))
        throw EDbError(QStringLiteral("Can not write file \"%1\": %2").arg(fileName, error));
}

// --- OutputFile ----------------------------------------------------------------

OutputFile::OutputFile(const QString &fileName) : FFileName(fileName) {}

// A QSaveFile still held here was not committed: it discards its temporary file and leaves the
// target alone. A directly opened file keeps what was written.
OutputFile::~OutputFile() = default;

bool OutputFile::Open(QString *error)
{
    const QFileInfo info(FFileName);
    if (info.isDir()) {
        FError = QStringLiteral("a directory, not a file");
    } else {
        // True for something that exists but is no regular file, such as a device. QSaveFile would
        // put a new file in its place, so it is written directly.
        FDirect = info.exists() && !info.isFile();
        if (FDirect)
            FFile = std::make_unique<QFile>(FFileName);
        else
            FFile = std::make_unique<QSaveFile>(FFileName);
        if (FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return true;
        FError = Reason(*FFile);
        FFile.reset();
    }
    // Failure sticks: later Write and Commit calls do nothing but return false with the first
    // reason.
    FFailed = true;
    if (error)
        *error = FError;
    return false;
}

// Valid only between a successful Open and Commit, which destroys the file object.
QIODevice &OutputFile::Device()
{
    Q_ASSERT(FFile);
    return *FFile;
}

bool OutputFile::Write(QByteArrayView bytes, QString *error)
{
    if (!FFailed && FFile) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const qint64 n = FFile->write(bytes.data() + done, bytes.size() - done);
            // Zero counts as a failure as well, or the loop could spin without progress.
            if (n <= 0) {
                FFailed = true;
                FError = Reason(*FFile);
                break;
            }
            done += qsizetype(n);
        }
    } else if (!FFile && FError.isEmpty()) {
        // Either Open was never called or a successful Commit has released the file. After a
        // failed Open, FError keeps the reason from there.
        FFailed = true;
        FError = QStringLiteral("not open");
    }
    if (FFailed && error)
        *error = FError;
    return !FFailed;
}

bool OutputFile::Commit(QString *error)
{
    if (!FFailed && FFile) {
        // A device's own write errors also show when the bytes leave the buffer.
        if (FFile->error() != QFileDevice::NoError) {
            // Catches failed writes made through Device() too, which don't set FFailed themselves.
            FFailed = true;
            FError = Reason(*FFile);
        } else if (FDirect) {
            // FDirect tells which class Open created, so these casts depend on it staying
            // unchanged since then.
            if (!static_cast<QFile *>(FFile.get())->flush()) {
                FFailed = true;
                FError = Reason(*FFile);
            }
            FFile->close();
        } else if (!static_cast<QSaveFile *>(FFile.get())->commit()) {
            FFailed = true;
            FError = Reason(*FFile);
        }
    }
    // A second Commit after a successful one ends here, as the first released the file.
    if (!FFile && !FFailed) {
        FFailed = true;
        FError = QStringLiteral("not open");
    }
    if (FFailed && error)
        *error = FError;
    // Released on failure too, which makes an uncommitted QSaveFile drop its temporary file.
    FFile.reset();
    return !FFailed;
}

// CR LF, a lone CR and a lone LF each end one line. "a\r\n\nb" gives "a", "" and "b". A line end
// at the very end adds no empty line, and an empty text gives an empty list.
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
        // Steps over the LF of a pair, which would otherwise count as a further, empty line.
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace zemra::db
