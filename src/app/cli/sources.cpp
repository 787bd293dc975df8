// Loading snapshot sources: files and live databases.
#include "sources.h"

#include "catalog/driver.h"
#include "db/connstring.h"
#include "db/dberror.h"
#include "model/snapshot.h"

#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace zemra::cli {

using namespace zemra::model;

QString Source::Label() const { return IsDatabase ? db::MaskPassword(Text) : Text; }

bool TakeValue(const QStringList &args, int &index, QString &value, QString &error)
{
    const QString option = args[index];
    const bool db = option == QLatin1String("--db");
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

static QString passwordOf(const QString &connectionString)
{
    QString p = db::ConnectionStringValue(connectionString, QStringLiteral("Password"));
    if (p.isEmpty())
        p = db::ConnectionStringValue(connectionString, QStringLiteral("PWD"));
    return p;
}

QString WithEnvironmentPassword(const QString &connectionString)
{
    const QString env = qEnvironmentVariable("ZEMRA_PASSWORD");
    if (env.isEmpty() || !passwordOf(connectionString).isEmpty())
        return connectionString;
    QString value = env;
    if (value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'') || value.startsWith(u' ')
        || value.endsWith(u' '))
        value = u'"' + QString(value).replace(u'"', QLatin1String("\"\"")) + u'"';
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
    explicit ProgressDisplay(const QString &title) : FTitle(title), FBar(isatty(fileno(stderr)) == 1) {}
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
            const int done = FTotal > 0 ? std::min(width, int(qint64(count) * width / FTotal)) : 0;
            const int percent = FTotal > 0 ? std::min(100, int(qint64(count) * 100 / FTotal)) : 0;
            line = u'\r' + FTitle + QLatin1String(" [") + QString(done, u'#') + QString(width - done, u'-')
                   + QLatin1String("] ") + QString::number(percent).rightJustified(3) + QLatin1String("% ")
                   + QString::number(count) + u'/' + QString::number(FTotal);
            // Padding clears what a longer previous line left.
            const qsizetype len = line.size();
            if (len < FLastLength)
                line += QString(FLastLength - len, u' ');
            FLastLength = len;
        } else {
            line = FTitle + QLatin1String(": ") + QString::number(count) + u'/' + QString::number(FTotal);
            if (type) {
                QString kind = type->Name();
                if (kind.startsWith(QLatin1String("TZemra_")))
                    kind = kind.mid(7);
                line += u' ' + kind;
                if (!schema.isEmpty())
                    line += u' ' + schema;
                if (!names.isEmpty()) {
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

std::unique_ptr<TZemra_SQLServer> ReadDatabase(const QString &connectionString, QString &error)
{
    const QString cs = WithEnvironmentPassword(connectionString);
    std::unique_ptr<TZemra_SQLServer> d = TZemra_SQLServer::CreateFromConnectionString(cs);
    try {
        ProgressDisplay progress(QStringLiteral("Loading ") + d->Name());
        d->FFetchMembers_BetweenProcess = [&progress](const QString &, TZemra_BaseItem *, const TZemra_ItemClass *type,
                                                      const QString &schema, const QStringList &names, int count) {
            progress.Step(type, schema, names, count);
            return false;
        };
        progress.SetTotal(catalog::MembersCount(*d));
        catalog::FetchMembers(*d);
        d->FFetchMembers_BetweenProcess = nullptr;
    } catch (const db::EDbError &e) {
        error = WithoutPassword(e.Message(), cs);
        return nullptr;
    } catch (const EZemra_Error &e) {
        error = WithoutPassword(e.Message(), cs);
        return nullptr;
    } catch (const std::exception &e) {
        error = WithoutPassword(QString::fromLocal8Bit(e.what()), cs);
        return nullptr;
    }
    return d;
}

std::unique_ptr<TZemra_Database> LoadSource(const Source &source, QString &error)
{
    if (source.IsDatabase) {
        std::unique_ptr<TZemra_SQLServer> d = ReadDatabase(source.Text, error);
        if (!d)
            error = source.Label() + QLatin1String(": ") + error;
        return d;
    }
    QString refusal;
    std::unique_ptr<TZemra_BaseItem> root;
    try {
        root = LoadFromFile(source.Text, [&](const QString &m) { refusal = m; });
    } catch (const EZemra_Error &e) {
        error = source.Text + QLatin1String(": ") + e.Message();
        return nullptr;
    }
    auto *db = dynamic_cast<TZemra_Database *>(root.get());
    if (!db) {
        error = source.Text + QLatin1String(": ")
                + (refusal.isEmpty() ? QStringLiteral("holds no database.") : refusal);
        return nullptr;
    }
    root.release();
    return std::unique_ptr<TZemra_Database>(db);
}

QString LoadIntoViewer(viewer::TZemra_ViewerInfo &viewer, const QList<Source> &sources, QList<TZemra_Database *> *loaded)
{
    std::vector<std::unique_ptr<TZemra_Database>> dbs(size_t(sources.size()));
    QString error;
    for (bool files : {true, false})
        for (qsizetype i = 0; i < sources.size(); ++i)
            if (sources[i].IsDatabase != files && !(dbs[size_t(i)] = LoadSource(sources[i], error)))
                return error;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        TZemra_Database *db = dbs[size_t(i)].get();
        const bool isBase = viewer.Databases().Count() == 0;
        const int pos = viewer.AddDatabase(std::move(dbs[size_t(i)]));
        if (pos < 0) // the database stays with dbs[i]
            return sources[i].Label() + QLatin1String(": the viewer takes no further database.");
        if (!(isBase ? viewer.ReLoadBaseDatabase() : viewer.LoadDatabase(db))) {
            viewer.RemoveDatabase(pos);
            return sources[i].Label() + QLatin1String(": loading into the viewer was stopped.");
        }
        if (loaded)
            *loaded << db;
    }
    return QString();
}

} // namespace zemra::cli
