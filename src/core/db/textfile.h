// Text files of scripts and logs: reading by byte-order mark, writing as
// UTF-16LE or UTF-8, and splitting texts into lines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class QFileDevice;
class QIODevice;

namespace zemra::db {

enum class TextEncoding { Utf16LE, Utf16BE, Utf8 };

// Decodes as scripts are read: by the byte-order mark (UTF-8, UTF-16 or
// UTF-32, either byte order); without one as UTF-8 when the bytes are valid
// UTF-8, else in the single-byte code page windows-1252. The mark itself is
// not part of the text. `found` is the UTF-16 or UTF-8 family of the text.
QString DecodeText(const QByteArray &bytes, TextEncoding *found = nullptr);

// The same decision, refusing what is not text: bytes invalid in the
// encoding their byte-order mark names, or a NUL character. False with the
// reason in `error` ("holds NUL bytes: a binary file, not text").
bool DecodeScriptText(QByteArrayView bytes, QString &text, QString *error);

// Bytes in windows-1252; the five bytes it leaves undefined stand for the
// control characters of the same number.
QString FromWindows1252(QByteArrayView bytes);

QByteArray EncodeText(const QString &text, TextEncoding encoding, bool withBom);

// Raise EDbError with the file's name when it cannot be read or written.
// Reading refuses a directory and a file that is not text.
QString ReadTextFile(const QString &fileName, TextEncoding *found = nullptr);
void WriteTextFile(const QString &fileName, const QString &text, TextEncoding encoding,
                   bool withBom = true);

// A file being written. A regular file (or a new one) is written beside
// its place and takes it only on Commit, so a failure leaves the old file
// as it was; anything else (a FIFO, a device such as /dev/stdout) is
// written directly. Open reports an output that cannot be created before
// any work is done for it.
class OutputFile
{
public:
    explicit OutputFile(const QString &fileName);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const QString &FileName() const { return FFileName; }
    // False with the system's reason in `error`.
    bool Open(QString *error);
    QIODevice &Device();
    // Writes all of `bytes`; false with the system's reason.
    bool Write(QByteArrayView bytes, QString *error);
    // Flushes and, for a regular file, puts it in place; false with the
    // system's reason ("No space left on device"). Without a Commit the
    // written part is thrown away (for a regular file).
    bool Commit(QString *error);

private:
    QString FFileName;
    std::unique_ptr<QFileDevice> FFile;
    bool FDirect = false;
    bool FFailed = false;
    QString FError;
};

// Lines at CR LF, LF or CR; a final line break does not start another line,
// so "" gives no lines and "a\r\n" gives one.
QStringList SplitLines(const QString &text);

} // namespace zemra::db
