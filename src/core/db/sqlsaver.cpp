// The execution log and its records.
#include "db/sqlsaver.h"

#include "db/dberror.h"
#include "db/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

namespace zemra::db {

// Keeps statements and messages as records, each with a state and a clock, and renders them as
// script text with state, time and duration in comments. SetCommand or an open state starts a
// record's clock; SetState or SetError closes it and turns the start tick in FDuration into
// elapsed milliseconds. TSQLSaver owns the records and joins their texts into its own. A command
// added as srsNone is also appended to the save file at once, while the log file gets the whole
// text only when another name replaces it. Clock, clipboard and overwrite question come from the
// shared SQLSaverEnvironment.
TSQLSaverTextCreator SQLSaverTextCreator;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSeparator = QStringLiteral("/*--------------------------------------------------*/");
// Matches the DurationSum line in GetText: 15 characters of label plus the duration padded to 35
// make 50, so the right border lines up.
const QString kBoxRule = QString(50, QLatin1Char('-'));

// The locale's long time format without its time-zone part, which Qt adds
// and a log line has no use for.
QString LongTimeFormat()
{
    const QString f = QLocale::system().timeFormat(QLocale::LongFormat);
    QString r;
    bool quoted = false;
    for (QChar c : f) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Only a "t" outside quotes stands for the time zone; inside a quoted literal it is plain
        // text and stays. "HH:mm:ss t" becomes "HH:mm:ss ", and the final trim takes the blank
        // left over.
        if (!quoted && c == QLatin1Char('t'))
            continue;
        r += c;
    }
    return r.trimmed();
}

} // namespace

qint64 SQLSaverDefaultTickCount()
{
    // Started by the first call, so ticks count from there and only the difference between two of
    // them means anything.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

QString SQLSaverDefaultTimeText()
{
    static const QString format = LongTimeFormat();
    return QLocale::system().toString(QTime::currentTime(), format);
}

TSQLSaverEnvironment &SQLSaverEnvironment()
{
    // One instance for the process. TickCount and TimeText are called without a check, so a
    // replacement must not be empty; the two left empty here are tested before use.
    static TSQLSaverEnvironment env{&SQLSaverDefaultTickCount, &SQLSaverDefaultTimeText, {}, {}};
    return env;
}

static qint64 Now() { return SQLSaverEnvironment().TickCount(); }

// Hours are not wrapped at a day. 3723004 gives 1 hour, 2 minutes, 3 seconds and 4 ms:
// "1:02:03.004". A negative value counts as 0.
QString DurationText(qint64 d)
{
    if (d < 0)
        d = 0;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(d / 3600000)
        .arg((d % 3600000) / 60000, 2, 10, QLatin1Char('0'))
        .arg((d % 60000) / 1000, 2, 10, QLatin1Char('0'))
        .arg(d % 1000, 3, 10, QLatin1Char('0'));
}

// A lone LF is not accepted as a line end: "a\n" becomes "a\n\r\n". An empty text gets a CR LF as
// well.
void AddCrLf(QString &text)
{
    if (text.endsWith(kCrLf) || text.endsWith(QLatin1String("\n\r")))
        return;
    text += kCrLf;
}

// ---------------------------------------------------------------- record

TSQLSaverRec::TSQLSaverRec() : FDuration(Now()) {}

// Splitting drops the original line ends, so CommandText gives CR LF throughout, whatever came in.
// The time and the error text are left as they were.
void TSQLSaverRec::SetCommand(const QString &text)
{
    FCommand = SplitLines(text);
    FState = srsPrepared;
    FDuration = Now();
}

QString TSQLSaverRec::CommandText() const
{
    QString r;
    for (const QString &l : FCommand)
        r += l + kCrLf;
    return r;
}

// FState must be assigned last, because the old state decides what FDuration holds. Opened at tick
// 1000 and executed at 1250, the record keeps 250; a later change to srsError leaves the 250 and
// renews only the time.
void TSQLSaverRec::SetState(TSQLSaverRecState state)
{
    FTime = SQLSaverEnvironment().TimeText();
    const qint64 now = Now();
    if (IsOpen(state))
        FDuration = now; // (re)opened now, also after a closed state
    else if (IsOpen(FState))
        FDuration = now - FDuration;
    // closed to closed keeps the measured duration
    FState = state;
}

QString TSQLSaverRec::StateText() const
{
    switch (FState) {
    case srsNone:
        return {};
    case srsPrepared:
        return QStringLiteral("Prepared");
    case srsExecuted:
        return QStringLiteral("Executed");
    case srsError:
        return QStringLiteral("Error(") + FError + QLatin1Char(')');
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return QStringLiteral("---Not Defined !( TSQLSaverRec.GetStateText )---");
}

qint64 TSQLSaverRec::Duration() const
{
    // An open record holds its start tick, which is no duration.
    return IsOpen(FState) ? 0 : FDuration;
}

void TSQLSaverRec::SetError(const QString &message)
{
    // The text survives a later change of state, but StateText shows it only under srsError.
    FError = message;
    SetState(srsError);
}

QString TSQLSaverRec::GetTextParts(TSQLSaverRecTextParts parts) const
{
    QString r;
    if (parts.Has(srtpCommand))
        r = CommandText();
    if (parts.Has(srtpState) || parts.Has(srtpTime) || parts.Has(srtpDuration)) {
        AddCrLf(r);
        QString c = QStringLiteral("/* ");
        if (parts.Has(srtpState) && FState != srsNone)
            c += StateText() + QStringLiteral(", ");
        if (parts.Has(srtpTime))
            c += QStringLiteral("Time: ") + FTime + QStringLiteral(", ");
        if (parts.Has(srtpDuration))
            c += QStringLiteral("Duration: ") + DurationTime() + QStringLiteral(", ");
        c.chop(2);
        r += c + QStringLiteral(" */") + kCrLf;
    }
    if (parts.Has(srtpGo)) {
        AddCrLf(r);
        if (!r.isEmpty())
            r += QStringLiteral("Go") + kCrLf;
    }
    if (parts.Has(srtpLine)) {
        AddCrLf(r);
        if (!r.isEmpty())
            r += kSeparator + kCrLf;
    }
    return r;
}

void TSQLSaverRec::CopyToClipboard() const
{
    if (auto &set = SQLSaverEnvironment().SetClipboardText)
        set(Text());
}

void TSQLSaverRec::SaveToFile(const QString &fileName) const
{
    WriteTextFile(fileName, Text(), TextEncoding::Utf16LE, false);
}

void TSQLSaverRec::SaveToStream(QIODevice &stream) const
{
    stream.write(EncodeText(Text(), TextEncoding::Utf16LE, false));
}

// ---------------------------------------------------------------- log

TSQLSaver::TSQLSaver() = default;

TSQLSaver::~TSQLSaver()
{
    FList.clear();
}

// Takes ownership; the item must not be null, since GetText calls each entry unchecked. The index
// returned holds until a record before it is deleted or the log is cleared.
int TSQLSaver::Add(std::unique_ptr<TSQLSaverRec> item)
{
    FList.push_back(std::move(item));
    return Count() - 1;
}

int TSQLSaver::Add(const QString &command, TSQLSaverRecState state)
{
    auto rec = std::make_unique<TSQLSaverRec>();
    // SetCommand leaves the record prepared with its clock running; SetState then puts it in the
    // state asked for and stamps the time.
    rec->SetCommand(command);
    rec->SetState(state);
    const int index = Add(std::move(rec));
    // The record is already in the list, so if the file can't be written the EDbError leaves it
    // logged.
    if (state == srsNone)
        AppendToSaveFile(command);
    return index;
}

int TSQLSaver::Add(const QStringList &lines, TSQLSaverRecState state)
{
    return Add(lines.join(kCrLf), state);
}

// Added as srsNone so that the block also reaches the save file; SetError then closes the record.
int TSQLSaver::AddMessage(const QString &block, const QString &error)
{
    const int index = Add(block, srsNone);
    FList[index]->SetError(error);
    return index;
}

void TSQLSaver::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EDbError(QStringLiteral("Log record index %1 out of range.").arg(index));
    // Later records move down by one, so indexes kept for them no longer fit.
    FList.erase(FList.begin() + index);
}

void TSQLSaver::Clear()
{
    FList.clear();
    // The name stays set: the next srsNone command creates the file anew.
    if (!FFileNameForSave.isEmpty() && QFile::exists(FFileNameForSave))
        QFile::remove(FFileNameForSave);
}

// The log keeps ownership. The pointer survives further Adds, because the list moves only the
// unique_ptr and not the record.
TSQLSaverRec *TSQLSaver::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EDbError(QStringLiteral("Log record index %1 out of range.").arg(index));
    return FList[index].get();
}

QString TSQLSaver::GetText(TSQLSaverRecTextParts parts) const
{
    QString r;
    qint64 sum = 0;
    for (const auto &rec : FList) {
        r += rec->GetTextParts(parts);
        // Open records add 0, so the sum covers finished statements only.
        sum += rec->Duration();
    }
    if (parts.Has(srtpDurationSum)) {
        AddCrLf(r);
        r += QStringLiteral("/*+") + kBoxRule + QStringLiteral("+") + kCrLf;
        r += QStringLiteral("  |  DurationSum: ") + DurationText(sum).leftJustified(35)
             + QStringLiteral("|") + kCrLf;
        r += QStringLiteral("  +") + kBoxRule + QStringLiteral("+") + kCrLf;
        r += QStringLiteral("*/") + kCrLf;
    }
    return r;
}

void TSQLSaver::SaveToFile(const QString &fileName, bool asUnicode) const
{
    WriteTextFile(fileName, Text(), asUnicode ? TextEncoding::Utf16LE : TextEncoding::Utf8, false);
}

void TSQLSaver::SaveToStream(QIODevice &stream, bool asUnicode) const
{
    stream.write(EncodeText(Text(), asUnicode ? TextEncoding::Utf16LE : TextEncoding::Utf8, false));
}

void TSQLSaver::CopyToClipboard() const
{
    if (auto &set = SQLSaverEnvironment().SetClipboardText)
        set(Text());
}

void TSQLSaver::SetFileNameForSave(const QString &fileName)
{
    // Made absolute now, so a later change of the working directory does not redirect the file.
    // Nothing is written yet, and an existing file is added to, not replaced.
    FFileNameForSave = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
}

bool TSQLSaver::TakeSaveFileFromArguments(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        if (!arg.startsWith(QLatin1String("f:"), Qt::CaseInsensitive))
            continue;
        // Only the first such argument counts. The name keeps its letter case:
        // file names are case-sensitive here.
        const QString name = arg.mid(2);
        // A bare "f:" ends the search; later arguments are not tried.
        if (name.isEmpty())
            return false;
        const QString full = QFileInfo(name).absoluteFilePath();
        if (QFileInfo::exists(full)) {
            const auto &ask = SQLSaverEnvironment().ConfirmOverwrite;
            const QString question = QStringLiteral("File \"") + full + QStringLiteral("\" Exists! Overwrite it?");
            if (!ask || !ask(question))
                return false;
            // The old file has to go because AppendToSaveFile only ever appends.
            QFile::remove(full);
        }
        FFileNameForSave = full;
        return true;
    }
    return false;
}

bool TSQLSaver::TakeSaveFileFromCommandLine()
{
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst(); // the program itself
    return TakeSaveFileFromArguments(args);
}

// Opens and closes the file for each command, so it holds everything logged so far. "select 1" is
// written as "select 1", CR LF, "Go", CR LF; AddCrLf keeps Go on a line of its own.
void TSQLSaver::AppendToSaveFile(const QString &command) const
{
    if (FFileNameForSave.isEmpty())
        return;
    QString text = command;
    AddCrLf(text);
    text += QStringLiteral("Go") + kCrLf;
    QFile f(FFileNameForSave);
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw EDbError(QStringLiteral("Can not write file \"%1\": %2").arg(FFileNameForSave, f.errorString()));
}

void TSQLSaver::SetLogFileName(const QString &fileName)
{
    if (fileName.isEmpty()) {
        FLogFileName.clear();
        return;
    }
    const QString full = QFileInfo(fileName).absoluteFilePath();
    if (full.compare(FLogFileName, Qt::CaseInsensitive) == 0)
        return;
    // The first name set writes nothing; the text goes out when a different name follows.
    if (!FLogFileName.isEmpty()) {
        // Errors of the log file are of no concern to the caller.
        QDir().mkpath(QFileInfo(FLogFileName).absolutePath());
        QFile f(FLogFileName);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write((Text() + kCrLf).toUtf8());
    }
    FLogFileName = full;
}

QString TSQLSaver::MessageBlock(const QString &message, const QString &statement, const QString &header)
{
    QString r = header + kCrLf;
    // All three rules are 91 characters wide: 2 + 89 here, 91 in the middle, 89 + 2 at the end.
    // The header stands outside this comment, so it must itself be valid in a script.
    r += QStringLiteral("/*") + QString(89, QLatin1Char('-')) + kCrLf;
    r += QStringLiteral("--    ") + message + kCrLf;
    r += QString(91, QLatin1Char('-')) + kCrLf;
    QString st = statement;
    AddCrLf(st);
    // The statement already ends its line, so this second CR LF leaves a blank line before the
    // closing rule.
    r += st + kCrLf;
    r += QString(89, QLatin1Char('-')) + QStringLiteral("*/") + kCrLf;
    return r;
}

} // namespace zemra::db
