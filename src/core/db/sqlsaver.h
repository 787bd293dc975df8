// The execution log: every statement sent to a server and every message an
// update leaves for the user, with state, time of the last change and
// duration, rendered as one SQL script.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace zemra::db {

enum TSQLSaverRecState { srsNone, srsPrepared, srsExecuted, srsError };

enum TSQLSaverRecTextPart {
    srtpCommand,
    srtpState,
    srtpTime,
    srtpDuration,
    srtpGo,
    srtpLine,
    srtpDurationSum
};

class TSQLSaverRecTextParts
{
public:
    constexpr TSQLSaverRecTextParts() = default;
    constexpr TSQLSaverRecTextParts(std::initializer_list<TSQLSaverRecTextPart> parts)
    {
        for (auto p : parts)
            FBits |= 1u << p;
    }
    static constexpr TSQLSaverRecTextParts All()
    {
        return {srtpCommand, srtpState, srtpTime, srtpDuration, srtpGo, srtpLine, srtpDurationSum};
    }
    constexpr bool Has(TSQLSaverRecTextPart p) const { return FBits & (1u << p); }

private:
    unsigned FBits = 0;
};

// The parts every log renders with; all seven unless changed.
struct TSQLSaverTextCreator
{
    TSQLSaverRecTextParts TextParts = TSQLSaverRecTextParts::All();
};
extern TSQLSaverTextCreator SQLSaverTextCreator;

// Where the log takes its clock and hands its text. Tests replace the clock;
// the window installs the clipboard and the overwrite question.
struct TSQLSaverEnvironment
{
    // Monotonic milliseconds.
    std::function<qint64()> TickCount;
    // The wall-clock time as shown in a record (the locale's long time format).
    std::function<QString()> TimeText;
    // Puts a text on the clipboard; unset: nothing happens.
    std::function<void(const QString &)> SetClipboardText;
    // Yes/No question before the save file of the command line replaces an
    // existing file; unset answers No (the command line's answer).
    std::function<bool(const QString &question)> ConfirmOverwrite;
};
TSQLSaverEnvironment &SQLSaverEnvironment();
// The default clock and time text.
qint64 SQLSaverDefaultTickCount();
QString SQLSaverDefaultTimeText();

// "h:mm:ss.zzz", hours without leading zeros.
QString DurationText(qint64 milliseconds);
// Appends CR LF unless the text ends with CR LF or LF CR.
void AddCrLf(QString &text);

class TSQLSaverRec
{
public:
    TSQLSaverRec();

    // Reading renders the record with the global parts; writing replaces the
    // command, makes the record prepared and restarts its clock.
    QString Command() const { return Text(); }
    void SetCommand(const QString &text);
    QString Text() const { return GetTextParts(SQLSaverTextCreator.TextParts); }
    QString CommandText() const;
    const QStringList &CommandLines() const { return FCommand; }

    TSQLSaverRecState State() const { return FState; }
    void SetState(TSQLSaverRecState state);
    QString StateText() const;

    // Elapsed milliseconds once executed or failed; 0 while open.
    qint64 Duration() const;
    QString DurationTime() const { return DurationText(Duration()); }
    QString Time() const { return FTime; }

    QString Error() const { return FError; }
    void SetError(const QString &message);

    QString GetTextParts(TSQLSaverRecTextParts parts) const;
    void CopyToClipboard() const;
    // UTF-16LE without a byte-order mark; raises EDbError on failure.
    void SaveToFile(const QString &fileName) const;
    void SaveToStream(QIODevice &stream) const;

private:
    static bool IsOpen(TSQLSaverRecState s) { return s == srsNone || s == srsPrepared; }

    QStringList FCommand;
    TSQLSaverRecState FState = srsNone;
    // While open: the tick count at opening; afterwards: elapsed milliseconds.
    qint64 FDuration = 0;
    QString FError;
    QString FTime;
};

class TSQLSaver
{
public:
    TSQLSaver();
    ~TSQLSaver();
    TSQLSaver(const TSQLSaver &) = delete;
    TSQLSaver &operator=(const TSQLSaver &) = delete;

    int Add(std::unique_ptr<TSQLSaverRec> item);
    // A record of the command in the given state; an srsNone record is also
    // appended to the save file.
    int Add(const QString &command, TSQLSaverRecState state);
    int Add(const QStringList &lines, TSQLSaverRecState state);
    // A message block (below) as one srsNone record whose error is the message.
    int AddMessage(const QString &block, const QString &error);
    void Delete(int index);
    // Removes every record and deletes the save file from disk.
    void Clear();

    int Count() const { return int(FList.size()); }
    TSQLSaverRec *Items(int index) const;
    TSQLSaverRec *Last() const { return FList.empty() ? nullptr : FList.back().get(); }

    QString Text() const { return GetText(SQLSaverTextCreator.TextParts); }
    QString GetText(TSQLSaverRecTextParts parts) const;
    // UTF-16LE when asUnicode, else UTF-8; no byte-order mark either way.
    void SaveToFile(const QString &fileName, bool asUnicode) const;
    void SaveToStream(QIODevice &stream, bool asUnicode) const;
    void CopyToClipboard() const;

    QString FileNameForSave() const { return FFileNameForSave; }
    // Expanded to a full path; empty turns the save file off.
    void SetFileNameForSave(const QString &fileName);
    // The save file named by the first "f:" argument. An existing file is
    // replaced only after a Yes to the overwrite question; No leaves the save
    // file unset. Answers whether a save file was set.
    bool TakeSaveFileFromArguments(const QStringList &arguments);
    // The same with the program's own arguments.
    bool TakeSaveFileFromCommandLine();

    QString LogFileName() const { return FLogFileName; }
    // A new, different name first appends the whole log to the previous log
    // file; an empty name only clears it. Never raises.
    void SetLogFileName(const QString &fileName);

    // The lines of a message block, each ended by CR LF.
    static QString MessageBlock(const QString &message, const QString &statement,
                                const QString &header = QStringLiteral("-- Programmer Message ..."));

private:
    void AppendToSaveFile(const QString &command) const;

    std::vector<std::unique_ptr<TSQLSaverRec>> FList;
    QString FLogFileName;
    QString FFileNameForSave;
};

} // namespace zemra::db
