// zemra-cli compare: loads snapshots into the viewer (the first as the base)
// and prints the master table with every database's equality state.
#include "commands.h"
#include "dropatexit.h"
#include "output.h"
#include "projectsources.h"
#include "sources.h"

#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/viewerinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>

namespace zemra::cli {

namespace {

using namespace zemra::model;
using namespace zemra::viewer;

int fail(const QString &message)
{
    // Qt::endl also flushes, and the returned code lets a caller report and leave in one
    // statement.
    QTextStream(stderr) << "zemra-cli compare: " << message << Qt::endl;
    return ExitFailure;
}

// A tab, line end or backslash inside a name would break the columns.
QString tsvText(const QString &s)
{
    // The backslash is doubled so that the escaping can be undone: a tab becomes \t, while a name
    // that really holds a backslash and a t becomes \\t.
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': r += QLatin1String("\\\\"); break;
        case '\t': r += QLatin1String("\\t"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\n': r += QLatin1String("\\n"); break;
        default: r += c;
        }
    }
    return r;
}

} // namespace

// Sources come from the arguments or from a project file, are loaded into one viewer, and its
// first data set is printed as JSON or as tab-separated text. The output is built whole in memory,
// so a failed load prints no partial table.
int cmdCompare(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("compare"));
    bool json = false;
    QList<Source> sources;
    QString projectFile;
    for (int i = 0; i < args.size(); ++i) {
        Source source;
        QString error;
        if (args[i] == QLatin1String("--json"))
            json = true;
        else if (args[i] == QLatin1String("--project")) {
            // A name that is already set means --project was given twice, which is refused.
            if (!projectFile.isEmpty() || !TakeValue(args, i, projectFile, error))
                return usageError(self, error);
        }
        else if (args[i].startsWith(QLatin1String("--")) && args[i] != QLatin1String("--db"))
            return usageError(self, QStringLiteral("unknown option \"%1\"").arg(args[i]));
        else if (TakeSource(args, i, source, error))
            sources << source;
        else
            return usageError(self, error);
    }
    if (!projectFile.isEmpty()) {
        if (!sources.isEmpty())
            return usageError(self, QStringLiteral("--project takes the place of the sources."));
        // Fills the same list that the arguments would have filled, so the limits on the count
        // below hold for a project too.
        if (QString error; !ProjectSources(projectFile, sources, error))
            return fail(error);
    }
    // The constant counts the references; the one added is the base.
    if (sources.size() > ViewerInfo_MaxDatabaseCount + 1)
        return usageError(self, QStringLiteral("at most eleven databases: a base and up to ten references."));
    if (sources.size() < 2)
        return usageError(self);

    auto viewerOwned = std::make_unique<TZemra_ViewerInfo>();
    // Hands the viewer to DropAtExit on every way out from here on, the early returns included.
    // The reference below stays usable until then, because the guard runs when the function ends.
    const auto drop = qScopeGuard([&] { DropAtExit(std::move(viewerOwned)); });
    TZemra_ViewerInfo &viewer = *viewerOwned;
    if (const QString error = LoadIntoViewer(viewer, sources); !error.isEmpty())
        return fail(error);

    const RowTable &t = *viewer.DataSets(0);
    // The order here is the column order of the text output, and names is filled in the same
    // order.
    const int fixed[] = {iiId, iiParent, iiLevel, iiType, iiOwner, iiName};
    const int dbCount = viewer.Databases().Count();
    std::vector<int> eqFields;
    QStringList names;
    for (int f : fixed)
        names << ItemDBInfosBaseFieldName(f);
    for (int d = 0; d < dbCount; ++d) {
        // The table holds the fields of all databases side by side; RedirectField gives the column
        // where database d keeps its equality state. The prefix keeps the column names of the
        // databases apart.
        eqFields.push_back(viewer.RedirectField(d, iiEquality));
        names << viewer.Databases().PreFix(d) + ItemDBInfosBaseFieldName(iiEquality);
    }

    QByteArray bytes;
    if (json) {
        QJsonArray rows;
        for (int p = 0; p < t.rowCount(); ++p) {
            QJsonObject o;
            // Walks names in step with the two field loops. With two databases names has eight
            // entries: 0 to 5 for the fixed fields, 6 and 7 for the equality states.
            int k = 0;
            for (int f : fixed) {
                const QString &n = names[k++];
                // A null is written as an explicit JSON null, so each row object has the same
                // keys. Type, owner and name are text; the other fixed fields are integers.
                if (t.isNull(p, f))
                    o.insert(n, QJsonValue::Null);
                else if (f == iiType || f == iiOwner || f == iiName)
                    o.insert(n, t.textValue(p, f));
                else
                    o.insert(n, t.intValue(p, f));
            }
            for (int f : eqFields) {
                const QString &n = names[k++];
                // Both branches are spelled as QJsonValue because the conditional needs one common
                // type.
                o.insert(n, t.isNull(p, f) ? QJsonValue(QJsonValue::Null) : QJsonValue(t.intValue(p, f)));
            }
            rows.append(o);
        }
        // QJsonObject sorts its keys, so their order in the text is alphabetical and not that of
        // names; readers must go by key.
        bytes = QJsonDocument(rows).toJson(QJsonDocument::Indented);
    } else {
        // The header line is written even when the table has no rows.
        QString out = names.join(QLatin1Char('\t')) + QLatin1Char('\n');
        for (int p = 0; p < t.rowCount(); ++p) {
            bool first = true;
            // The tab is written before the null test, so a null leaves an empty cell and later
            // columns keep their place.
            auto cell = [&](int f) {
                if (!first)
                    out += QLatin1Char('\t');
                first = false;
                if (!t.isNull(p, f))
                    out += tsvText(t.value(p, f).toString());
            };
            for (int f : fixed)
                cell(f);
            for (int f : eqFields)
                cell(f);
            out += QLatin1Char('\n');
        }
        bytes = out.toUtf8();
    }
    QString error;
    // Both formats meet here, with bytes already in UTF-8.
    if (!WriteOut(bytes, error))
        return fail(QLatin1String("cannot write the output: ") + error);
    return ExitOk;
}

} // namespace zemra::cli
