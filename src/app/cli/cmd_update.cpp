// zemra-cli update: brings a live base database to a snapshot or to a
// reference database through the update, after a confirmation, and prints
// the execution log and the outcome with the log's error and message lines.
#include "commands.h"
#include "loglines.h"
#include "output.h"
#include "sources.h"

#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "db/textfile.h"
#include "model/database.h"
#include "update/dryrun.h"
#include "update/updatequestion.h"
#include "update/updater.h"
#include "viewer/viewerinfo.h"

#include <QTextStream>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zemra::cli {

namespace {

using namespace zemra::model;
using namespace zemra::viewer;

// Checks the arguments, obtains consent, loads both sides into a viewer, runs the updater against
// the live base and reports the result. Progress, questions and messages go to standard error
// through writeErr, while the execution log goes to standard output or to the --log file. Text
// that may quote a connection string passes through Masker first. A dry run takes the same path
// through the updater, with a plan made before it and results added to the log after it.
const QString kSucceeded = QStringLiteral("Ok, Database updated successfully.");
const QString kFailed = QStringLiteral("Some Error Occurred.");
const QString kDryRunSucceeded = QStringLiteral("Dry run: the update would have committed; it was rolled back.");
const QString kDryRunFailed = QStringLiteral("Dry run: the update would have failed; it was rolled back.");

void writeErr(const QString &AText)
{
    // The flush after each write makes text without a line end, such as the question or a progress
    // line, appear at once.
    const QByteArray bytes = AText.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Every password of the connection strings masked.
struct Masker
{
    QStringList ConnectionStrings;
    QString operator()(QString AText) const
    {
        // Each pass works on the result of the one before, so a text that quotes both connections
        // has both passwords masked.
        for (const QString &cs : ConnectionStrings)
            AText = WithoutPassword(AText, cs);
        return AText;
    }
};

// Yes only for an answer of "y" or "yes"; anything else, also an empty
// line or the end of input, is the default No.
bool confirm(const QString &AQuestion)
{
    writeErr(AQuestion + QLatin1String(" [y/N] "));
    std::string line;
    // An int, not a char, so that EOF stays distinct from every byte that can be read.
    int ch;
    while ((ch = std::fgetc(stdin)) != EOF && ch != '\n')
        line += char(ch);
    // Trimming lets " Y " or an answer ending in a carriage return count, while "yes please" is
    // still a No.
    const QString answer = QString::fromLocal8Bit(line.c_str()).trimmed();
    return answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
           || answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// The update's progress on standard error: one line per step, or one line
// rewritten in place on a terminal.
class Progress
{
public:
    Progress() : FInPlace(isatty(fileno(stderr)) == 1) {}
    ~Progress() { End(); }

    void Step(const QString &ATitle, const TZemra_BaseItem *AItem, int ACount)
    {
        // A step without a title belongs to the last titled one.
        if (!ATitle.isEmpty())
            FTitle = ATitle;
        // With title T and count 3 the line begins "T: 3/12".
        QString line = FTitle + QLatin1String(": ") + QString::number(ACount) + QLatin1String("/12");
        // The item at level 0 is the root of its tree and is not named; only items below it are.
        if (AItem && AItem->Level() > 0) {
            QString kind = AItem->ClassName();
            if (kind.startsWith(QLatin1String("TZemra_")))
                kind = kind.mid(7);
            line += u' ' + kind + u' ' + AItem->NameFull();
        }
        // Must precede the measuring below: a line break inside a name would move the cursor to a
        // new row, and the next carriage return could no longer overwrite the whole text.
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        if (FInPlace) {
            // Taken before the padding. After a line of 30 characters, one of 20 gets 10 blanks to
            // wipe the old tail, and 20 is remembered, since the rest of the row is blank by then.
            const qsizetype len = line.size();
            if (len < FLastLength)
                line += QString(FLastLength - len, u' ');
            FLastLength = len;
            writeErr(u'\r' + line);
        } else {
            writeErr(line + u'\n');
        }
        FShown = true;
    }
    void End()
    {
        // Only the rewritten line lacks a line end. FShown is then cleared, so a second End, such
        // as the one in the destructor, writes nothing.
        if (FInPlace && FShown)
            writeErr(QStringLiteral("\n"));
        FShown = false;
    }

private:
    bool FInPlace;
    QString FTitle;
    bool FShown = false;
    qsizetype FLastLength = 0;
};

} // namespace

int cmdUpdate(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("update"));
    QList<Source> sources;
    QString logFile;
    bool yes = false, haveLog = false, dryRun = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        Source source;
        QString error;
        if (a == QLatin1String("--yes")) {
            yes = true;
        } else if (a == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (a == QLatin1String("--log")) {
            if (haveLog)
                return usageError(self, QStringLiteral("one --log at a time."));
            if (!TakeValue(args, i, logFile, error))
                return usageError(self, error);
            haveLog = true;
        } else if (a.startsWith(QLatin1String("--")) && a != QLatin1String("--db")) {
            return usageError(self, QStringLiteral("unknown option \"%1\"").arg(a));
        } else if (!TakeSource(args, i, source, error)) {
            return usageError(self, error);
        } else {
            sources << source;
        }
    }
    // The first source is the one that gets changed, so it has to be a live database; the second
    // may also be a snapshot.
    if (sources.size() != 2 || !sources[0].IsDatabase)
        return usageError(self);

    // A rehearsal commits nothing and asks nothing.
    yes = yes || dryRun;
    // Without a terminal nobody can answer the question.
    if (!yes && isatty(fileno(stdin)) != 1) {
        // This return comes before the log is created and before any database is read, so a
        // refused run leaves no trace.
        writeErr(QStringLiteral("zemra-cli update: not updated: the update asks for a confirmation on a terminal;"
                                " give --yes to update without asking.\n"));
        return ExitFailure;
    }

    // A log file that can not be created is known before any server is asked.
    std::unique_ptr<db::OutputFile> log;
    if (haveLog) {
        log = std::make_unique<db::OutputFile>(logFile);
        QString error;
        if (!log->Open(&error)) {
            writeErr(QLatin1String("zemra-cli update: cannot create the log \"") + logFile + QLatin1String("\": ")
                     + error + u'\n');
            return ExitFailure;
        }
    }

    Masker mask;
    // The strings are stored with the environment's password filled in, so that password is masked
    // as well. Snapshot sources add nothing.
    for (const Source &s : sources)
        if (s.IsDatabase)
            mask.ConnectionStrings << WithEnvironmentPassword(s.Text);

    TZemra_ViewerInfo viewer;
    QList<TZemra_Database *> dbs;
    if (const QString error = LoadIntoViewer(viewer, sources, &dbs); !error.isEmpty()) {
        writeErr(QLatin1String("zemra-cli update: ") + mask(error) + u'\n');
        return ExitFailure;
    }
    auto *base = dynamic_cast<TZemra_SQLServer *>(dbs[0]);
    if (!base) {
        writeErr(QLatin1String("zemra-cli update: ") + sources[0].Label() + QLatin1String(": not a server database.\n"));
        return ExitFailure;
    }

    QString question = update::UpdateQuestion(*base, *dbs[1]);
    // The question is shown on a terminal, where bare line feeds are enough.
    question.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!yes && !confirm(mask(question))) {
        writeErr(QStringLiteral("zemra-cli update: not updated.\n"));
        return ExitFailure;
    }

    Progress progress;
    // The hook holds a reference to progress, which is destroyed before viewer because it is
    // declared later. It is therefore cleared as soon as the update is over.
    viewer.On_BetweenProcess = [&progress](const QString &ATitle, TZemra_BaseItem *ASender, const TZemra_ItemClass *,
                                           const QString &, const QStringList &, int ACount) {
        progress.Step(ATitle, ASender, ACount);
        return false;
    };
    update::TZemra_UpdateCallbacks callbacks;
    callbacks.ShowMessage = [&](const QString &AMessage) {
        // Ends the line being rewritten, so that the message starts on a row of its own.
        progress.End();
        writeErr(QLatin1String("zemra-cli update: ") + mask(AMessage) + u'\n');
    };

    bool ok = false;
    QString failure;
    update::TZemra_DryRunSummary summary;
    try {
        if (dryRun)
            summary = update::PlanDryRun(viewer, *base, *dbs[1]);
        update::TZemra_Updater updater(*base, *dbs[1], callbacks);
        updater.SetDryRun(dryRun);
        // An exception skips this assignment: ok stays false and failure holds the text, and the
        // code below still writes the log of what ran until then.
        ok = updater.Update();
    } catch (const std::exception &e) {
        failure = db::ErrorText(e);
    }
    viewer.On_BetweenProcess = nullptr;
    progress.End();

    QString logText = mask(base->SQLSaver().Text());
    if (dryRun) {
        // The results must be in the summary before its text is added to the log below.
        update::TakeDryRunResults(summary, base->SQLSaver(), ok && failure.isEmpty());
        logText += mask(summary.Text());
    }
    const QByteArray logBytes = logText.toUtf8();
    QString error;
    // Commit is tried only after a successful Write, so an incomplete log is not committed.
    const bool logWritten = log ? log->Write(logBytes, &error) && log->Commit(&error) : WriteOut(logBytes, error);
    if (!logWritten)
        writeErr(QLatin1String("zemra-cli update: cannot write ")
                 + (log ? QLatin1String("the log \"") + logFile + u'"' : QStringLiteral("the output")) + QLatin1String(": ")
                 + error + u'\n');

    // With the log in a file, a rehearsal's summary also goes to the screen.
    if (dryRun && log && logWritten) {
        // The summary is already in the log file, so failing to show this second copy does not
        // affect the exit code.
        QString ignored;
        WriteOut(mask(summary.Text()).toUtf8(), ignored);
    }

    const QString outcome = !dryRun ? (ok ? kSucceeded : kFailed)
                                    : (ok ? kDryRunSucceeded : kDryRunFailed);
    writeErr(outcome + u'\n' + mask(LogLines(base->SQLSaver())));
    if (!failure.isEmpty())
        writeErr(QLatin1String("zemra-cli update: ") + mask(failure) + u'\n');
    // A committed update whose log could not be written also returns ExitFailure, so that code
    // alone does not tell that the database is unchanged.
    return ok && logWritten ? ExitOk : ExitFailure;
}

} // namespace zemra::cli
