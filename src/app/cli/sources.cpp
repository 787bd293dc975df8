// Loading snapshot sources: files and live databases.
#include "sources.h"

#include "catalog/sourceload.h"
#include "connections/remembered.h"
#include "db/connstring.h"
#include "db/dberror.h"

#include <QTextStream>

#include <algorithm>

#include <cstdio>
#include <unistd.h>

namespace zemra::cli {

using namespace zemra::model;

QString Source::Label() const { return IsDatabase ? db::MaskPassword(Text) : Text; }

// Moves index and sets value only on success. With {"--db", "Server=s", "b.zmx"} and index 0,
// index ends at 1, and the caller's own ++i then reaches "b.zmx".
bool TakeValue(const QStringList &args, int &index, QString &value, QString &error)
{
    const QString option = args[index];
    const bool db = option == QLatin1String("--db");
    // The bounds test has to come first, as it guards the access to the next argument. A value of
    // blanks alone counts as missing.
    if (index + 1 >= args.size() || args[index + 1].trimmed().isEmpty()) {
        error = option + (db ? QStringLiteral(" needs a connection string.") : QStringLiteral(" needs a file name."));
        return false;
    }
    if (db && !db::CheckConnectionString(args[index + 1], &error)) {
        error = QLatin1String("--db: ") + error;
        return false;
    }
    value = args[++index];
    return true;
}

// Everything but "--db" is taken as a file name, even an unknown option, so a caller must sort out
// its options first, as TakeSources does.
bool TakeSource(const QStringList &args, int &index, Source &source, QString &error)
{
    if (args[index] != QLatin1String("--db")) {
        source = Source{false, args[index]};
        return true;
    }
    QString cs;
    if (!TakeValue(args, index, cs, error))
        return false;
    source = Source{true, cs};
    return true;
}

// The loop shares its index with TakeSource: for "a.zmx --db S b.zmx" it handles 0, then 1 (moved
// to 2), then 3, giving three sources. On failure the list keeps those taken before the bad
// argument.
bool TakeSources(const QStringList &args, QList<Source> &sources, QString &error)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--")) && args[i] != QLatin1String("--db")) {
            error = QStringLiteral("unknown option \"%1\"").arg(args[i]);
            return false;
        }
        Source source;
        if (!TakeSource(args, i, source, error))
            return false;
        sources << source;
    }
    return true;
}

bool ResolveConnectionReferences(QStringList &args, QString &error)
{
    // Stops one short of the end because it looks at pairs; a last "--db" without a value is left
    // for TakeValue to report.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != QLatin1String("--db") || !connections::IsConnectionReference(args[i + 1]))
            continue;
        // The secret store may ask to be unlocked: a generous wait.
        QString warning;
        const QString cs = connections::ResolveConnectionReference(
            connections::ConnectionStore(), connections::DefaultSecretStore(), args[i + 1], 30000, &error, &warning);
        // An empty string is the sign of failure. References before this one are already replaced
        // in args, so the caller must not go on with the list.
        if (cs.isEmpty())
            return false;
        // With ZEMRA_PASSWORD set the warning is dropped, since WithEnvironmentPassword can still
        // fill in a password later.
        if (!warning.isEmpty() && qEnvironmentVariableIsEmpty("ZEMRA_PASSWORD"))
            QTextStream(stderr) << "zemra-cli: " << warning << Qt::endl;
        // The index moves onto the replaced value, so the connection string itself is not examined
        // as an option.
        args[++i] = cs;
    }
    return true;
}

// Looks under "Password" first and under "PWD" only when that gives nothing. An empty password
// therefore counts the same as none.
static QString passwordOf(const QString &connectionString)
{
    QString p = db::ConnectionStringValue(connectionString, QStringLiteral("Password"));
    if (p.isEmpty())
        p = db::ConnectionStringValue(connectionString, QStringLiteral("PWD"));
    return p;
}

// The string's own password wins over the environment. Calling this twice does no harm:
// ProjectSources applies it and sourceOf does so again, but the second call finds a password and
// returns the string unchanged.
QString WithEnvironmentPassword(const QString &connectionString)
{
    const QString env = qEnvironmentVariable("ZEMRA_PASSWORD");
    if (env.isEmpty() || !passwordOf(connectionString).isEmpty())
        return connectionString;
    QString value = env;
    // A semicolon would end the value early, and an outer blank or a leading quote would not be
    // read as part of it. Such a password is put in double quotes with inner ones doubled: a;b"c
    // becomes "a;b""c".
    if (value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'') || value.startsWith(u' ')
        || value.endsWith(u' '))
        value = u'"' + QString(value).replace(u'"', QLatin1String("\"\"")) + u'"';
    // Trimmed so that the test for a closing semicolon sees the last real character: "Server=s; "
    // becomes "Server=s;Password=..." without a second semicolon.
    QString r = connectionString.trimmed();
    if (!r.isEmpty() && !r.endsWith(u';'))
        r += u';';
    return r + QLatin1String("Password=") + value;
}

QString WithoutPassword(const QString &text, const QString &connectionString)
{
    // A password of a few characters would mangle every word that holds
    // them; those are left alone.
    const QString p = passwordOf(connectionString);
    if (p.size() < 4)
        return text;
    return QString(text).replace(p, QLatin1String("***"));
}

namespace {

// The load's progress on standard error.
class ProgressDisplay
{
public:
    // Whether standard error is a terminal is asked once; the display keeps its form, bar or
    // lines, for the whole load.
    explicit ProgressDisplay(const QString &title) : FTitle(title), FBar(isatty(fileno(stderr)) == 1) {}
    // The bar is redrawn on one line that has no line end. This closes it, so that the next
    // message starts on its own line; nothing is printed if no step was shown.
    ~ProgressDisplay()
    {
        if (FBar && FShown)
            std::fputs("\n", stderr);
    }

    void SetTotal(int total) { FTotal = total; }

    void Step(const TZemra_ItemClass *type, const QString &schema, const QStringList &names, int count)
    {
        QString line;
        if (FBar) {
            constexpr int width = 30;
            // Worked out in 64 bits so that count times width can't overflow, and capped so that a
            // count above the total doesn't make width - done negative. For 45 of 120: 45 * 30 /
            // 120 gives 11 marks, and the percentage is 37. A total of 0 shows an empty bar.
            const int done = FTotal > 0 ? std::min(width, int(qint64(count) * width / FTotal)) : 0;
            const int percent = FTotal > 0 ? std::min(100, int(qint64(count) * 100 / FTotal)) : 0;
            line = u'\r' + FTitle + QLatin1String(" [") + QString(done, u'#') + QString(width - done, u'-')
                   + QLatin1String("] ") + QString::number(percent).rightJustified(3) + QLatin1String("% ")
                   + QString::number(count) + u'/' + QString::number(FTotal);
            // Padding clears what a longer previous line left.
            const qsizetype len = line.size();
            // The length is taken before padding, so FLastLength holds the real text's length.
            // After a line of 60 characters, one of 57 gets 3 blanks.
            if (len < FLastLength)
                line += QString(FLastLength - len, u' ');
            FLastLength = len;
        } else {
            line = FTitle + QLatin1String(": ") + QString::number(count) + u'/' + QString::number(FTotal);
            if (type) {
                // The class name without its seven-character prefix: "TZemra_Table" is shown as
                // "Table".
                QString kind = type->Name();
                if (kind.startsWith(QLatin1String("TZemra_")))
                    kind = kind.mid(7);
                line += u' ' + kind;
                if (!schema.isEmpty())
                    line += u' ' + schema;
                if (!names.isEmpty()) {
                    // At most five names are listed; the dots follow only when there is a sixth.
                    const QStringList shown = names.mid(0, 5);
                    line += QLatin1String(": ") + shown.join(QLatin1String(", "))
                            + (names.size() > shown.size() ? QStringLiteral(", ...") : QString());
                }
            }
            line += u'\n';
        }
        const QByteArray bytes = line.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        FShown = true;
    }

private:
    QString FTitle;
    bool FBar;
    bool FShown = false;
    int FTotal = 0;
    qsizetype FLastLength = 0;
};

} // namespace

namespace {

// The load options of the command line: progress on standard error for a
// live database, its password taken from the environment.
catalog::TZemra_Source sourceOf(const Source &ASource)
{
    return catalog::TZemra_Source{ASource.IsDatabase,
                                  ASource.IsDatabase ? WithEnvironmentPassword(ASource.Text) : ASource.Text};
}

// Runs ALoad with options that show the load's progress; the error has no
// password in it, and is prefixed with the source's label when ALabelled.
template <class F>
auto withProgress(const Source &ASource, bool AFixUps, bool ALabelled, QString &oError, F &&ALoad)
{
    // This copy may hold the password from the environment. ASource stays as given and serves for
    // the label.
    const catalog::TZemra_Source source = sourceOf(ASource);
    std::unique_ptr<ProgressDisplay> progress;
    catalog::TZemra_LoadOptions options;
    options.RunFixUps = AFixUps;
    if (ASource.IsDatabase) {
        // Both callbacks capture local variables by reference, so the options must not be used
        // after this function returns. The display is created only at the Reading stage, when the
        // database's name and the total are at hand.
        options.OnStage = [&](catalog::TZemra_LoadStage AStage, TZemra_Database &ADatabase, int ATotal) {
            if (AStage != catalog::TZemra_LoadStage::Reading)
                return;
            progress = std::make_unique<ProgressDisplay>(QStringLiteral("Loading ") + ADatabase.Name());
            progress->SetTotal(ATotal);
        };
        options.Progress = [&](const QString &, TZemra_BaseItem *, const TZemra_ItemClass *type,
                               const QString &schema, const QStringList &names, int count) {
            // Steps reported before the Reading stage have no display yet and are passed over.
            if (progress)
                progress->Step(type, schema, names, count);
            return false;
        };
    }
    auto r = ALoad(source, options);
    // Ends the bar's line before the caller prints an error.
    progress.reset();
    if (!r) {
        // Masks with source.Text, not ASource.Text: a password that came from the environment is
        // found only in the former.
        if (ASource.IsDatabase)
            oError = WithoutPassword(oError, source.Text);
        if (ALabelled)
            oError = ASource.Label() + QLatin1String(": ") + oError;
    }
    return r;
}

} // namespace

std::unique_ptr<TZemra_SQLServer> ReadDatabase(const QString &connectionString, QString &error, bool fixUps)
{
    std::unique_ptr<TZemra_Database> db = withProgress(
        Source{true, connectionString}, fixUps, false, error,
        [&](const catalog::TZemra_Source &ASource, const catalog::TZemra_LoadOptions &AOptions) {
            return catalog::LoadSource(ASource, AOptions, error);
        });
    if (!db)
        return nullptr;
    // Cast while db still owns the tree, so that a tree of another class is freed on the way out.
    auto *server = dynamic_cast<TZemra_SQLServer *>(db.get());
    if (!server)
        return nullptr;
    // Gives up ownership before the new pointer takes it; otherwise the tree would be deleted
    // twice.
    db.release();
    return std::unique_ptr<TZemra_SQLServer>(server);
}

// Passes false for the fix-ups, as does LoadSourceInto, so loading a source through either doesn't
// ask for those statements.
std::unique_ptr<TZemra_Database> LoadSource(const Source &source, QString &error)
{
    return withProgress(source, false, true, error,
                        [&](const catalog::TZemra_Source &ASource, const catalog::TZemra_LoadOptions &AOptions) {
                            return catalog::LoadSource(ASource, AOptions, error);
                        });
}

TZemra_Database *LoadSourceInto(viewer::TZemra_ViewerInfo &viewer, const Source &source, QString &error)
{
    return withProgress(source, false, true, error,
                        [&](const catalog::TZemra_Source &ASource, const catalog::TZemra_LoadOptions &AOptions) {
                            return catalog::LoadSourceInto(viewer, ASource, AOptions, error);
                        });
}

// The order of sources matters, since the first becomes the base. When a later one fails, the
// databases before it stay in the viewer and in loaded; the caller has to treat the whole load as
// failed.
QString LoadIntoViewer(viewer::TZemra_ViewerInfo &viewer, const QList<Source> &sources, QList<TZemra_Database *> *loaded)
{
    // A snapshot that can not be read must be known before a server is
    // asked: with a live database among the sources, every snapshot is
    // read once on its own first.
    const bool anyDatabase = std::any_of(sources.begin(), sources.end(), [](const Source &s) { return s.IsDatabase; });
    QString error;
    if (anyDatabase)
        for (const Source &s : sources)
            if (!s.IsDatabase && !LoadSource(s, error))
                return error;
    // The trees of the check above were dropped at once, so snapshots are read a second time here,
    // now into the viewer. With files alone there is no check and each is read once.
    for (const Source &s : sources) {
        TZemra_Database *db = LoadSourceInto(viewer, s, error);
        if (!db)
            return error;
        if (loaded)
            *loaded << db;
    }
    return QString();
}

} // namespace zemra::cli
