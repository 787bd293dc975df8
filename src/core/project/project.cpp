/*
 * Turns a comparison's sources, grid settings and marks into JSON text and back, and maps stored
 * sources and marks onto what is loaded now. Marks make a round trip: MarkBaseline::Capture notes
 * their values after a load, Changed yields those that differ since, ProjectText stores them, and
 * ResolveMarks finds their rows in a later load by the RowIdentity texts. Sources are kept as
 * snapshot paths or connection fields, which ResolveSourcesWaiting turns into absolute paths and
 * connection strings. Capture has to run before marks are edited, or the edits would count as
 * loaded values.
 */
#include "project/project.h"

#include "connections/remembered.h"
#include "db/textfile.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zemra::project {

using namespace zemra::viewer;

namespace {

// ReadProject refuses a greater number and takes a smaller or missing one, so raise it when a
// change would be misread by a reader that knows only the present layout.
constexpr int kFormatVersion = 1;
const QLatin1String kFormatName("zemra-comparison-project");

QJsonArray stringArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

// A missing or non-array value gives an empty list. An element that is not a string becomes an
// empty string, so the others keep their positions.
QStringList stringList(const QJsonValue &v)
{
    QStringList r;
    for (const QJsonValue &e : v.toArray())
        r << e.toString();
    return r;
}

// Gives "Table dbo.Orders", or "Table Orders" when the row has no owner. These texts are stored in
// project files as a mark's object path, so a change of their form stops marks in existing
// projects from being found.
QString segmentOf(const RowTable &t, int pos)
{
    const QString owner = t.textValue(pos, iiOwner);
    const QString name = t.textValue(pos, iiName);
    return t.textValue(pos, iiType) + QLatin1Char(' ') + (owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
}

QString baselineKey(int database, int fieldKind, const QStringList &identity)
{
    // Object names may hold spaces, dots and slashes, so control characters part the fields
    // (U+001F) and the levels (U+001E). Capture and Changed both build their keys here and must go
    // on doing so.
    return QString::number(database) + QChar(0x1f) + QString::number(fieldKind) + QChar(0x1f)
           + identity.join(QChar(0x1e));
}

} // namespace

QString ProjectSource::Label() const
{
    if (!IsDatabase)
        return Snapshot;
    return Database.isEmpty() ? Server : Server + QLatin1Char('/') + Database;
}

// --- File -------------------------------------------------------------------------

QByteArray ProjectText(const ComparisonProject &p)
{
    // QJsonObject keeps its keys sorted, so the order of the inserts does not show in the text;
    // the arrays keep the order of their lists, which for the sources is the load order.
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatName);
    root.insert(QStringLiteral("version"), kFormatVersion);
    QJsonArray sources;
    for (const ProjectSource &s : p.Sources) {
        QJsonObject o;
        // Only one group of keys is written. ReadProject tells the two kinds apart by the presence
        // of "snapshot" alone, so a database source must not gain that key.
        if (s.IsDatabase) {
            o.insert(QStringLiteral("server"), s.Server);
            o.insert(QStringLiteral("database"), s.Database);
            o.insert(QStringLiteral("user"), s.User);
            o.insert(QStringLiteral("provider"), s.Provider);
            o.insert(QStringLiteral("windowsAuthentication"), s.WinNT);
        } else {
            o.insert(QStringLiteral("snapshot"), s.Snapshot);
        }
        sources.append(o);
    }
    root.insert(QStringLiteral("sources"), sources);

    QJsonObject grid;
    grid.insert(QStringLiteral("differencesOnly"), p.DifferencesOnly);
    QJsonArray filters;
    for (const ProjectFilter &f : p.Filters) {
        QJsonObject o;
        o.insert(QStringLiteral("database"), f.Database);
        o.insert(QStringLiteral("field"), f.Field);
        // Empty values and texts are left out; reading a missing key gives the same empty list or
        // string back.
        if (!f.Values.isEmpty())
            o.insert(QStringLiteral("values"), stringArray(f.Values));
        if (!f.Text.isEmpty())
            o.insert(QStringLiteral("text"), f.Text);
        filters.append(o);
    }
    grid.insert(QStringLiteral("filters"), filters);
    // Without a sort field the whole object is left out, and with it the sort database and
    // direction; a reader then gets -1 and ascending.
    if (!p.SortField.isEmpty()) {
        QJsonObject sort;
        sort.insert(QStringLiteral("database"), p.SortDatabase);
        sort.insert(QStringLiteral("field"), p.SortField);
        sort.insert(QStringLiteral("order"), p.SortDescending ? QStringLiteral("descending") : QStringLiteral("ascending"));
        grid.insert(QStringLiteral("sort"), sort);
    }
    root.insert(QStringLiteral("grid"), grid);

    QJsonArray marks;
    for (const ProjectMark &m : p.Marks) {
        QJsonObject o;
        o.insert(QStringLiteral("database"), m.Database);
        o.insert(QStringLiteral("field"), m.Field);
        o.insert(QStringLiteral("object"), stringArray(m.Object));
        o.insert(QStringLiteral("value"), m.Value);
        marks.append(o);
    }
    root.insert(QStringLiteral("marks"), marks);
    root.insert(QStringLiteral("pinned"), p.Pinned);
    QJsonObject compare;
    compare.insert(QStringLiteral("condensed"), p.Condensed);
    compare.insert(QStringLiteral("lineNumbers"), p.LineNumbers);
    root.insert(QStringLiteral("compare"), compare);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool WriteProject(const QString &fileName, const ComparisonProject &project, QString &error)
{
    db::OutputFile out(fileName);
    QString reason;
    // The chain stops at the first step that fails, so the reason belongs to that step and Commit
    // is reached only after a complete write.
    if (!out.Open(&reason) || !out.Write(ProjectText(project), &reason) || !out.Commit(&reason)) {
        // Both texts go into one arg call, so a "%2" inside the file name is not taken for a
        // placeholder.
        error = QStringLiteral("Cannot write the project \"%1\": %2").arg(fileName, reason);
        return false;
    }
    return true;
}

bool ReadProject(const QString &fileName, ComparisonProject &project, QString &error)
{
    QFile f(fileName);
    // A folder is tested for separately so that the message can say so in place of the system's
    // error text.
    if (QFileInfo(fileName).isDir() || !f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read the project \"%1\": %2")
                    .arg(fileName, QFileInfo(fileName).isDir() ? QStringLiteral("it is a folder") : f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    const QJsonObject root = doc.object();
    // An array at the top level is valid JSON but no object, and another program's object lacks
    // the format name; both get the plain message, while a parse error adds its text and offset.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()
        || root.value(QStringLiteral("format")).toString() != kFormatName) {
        error = QStringLiteral("\"%1\" is not a comparison project%2.")
                    .arg(fileName, pe.error != QJsonParseError::NoError
                                       ? QStringLiteral(" (%1 at offset %2)").arg(pe.errorString()).arg(pe.offset)
                                       : QString());
        return false;
    }
    // With the present version 1, a file marked 2 is refused; a missing or non-numeric version
    // reads as 0 and passes.
    if (root.value(QStringLiteral("version")).toInt() > kFormatVersion) {
        error = QStringLiteral("The project \"%1\" was written by a newer version of the program.").arg(fileName);
        return false;
    }
    // Everything is read into a local project and moved out at the end, so the caller's project
    // stays as it was on each failure.
    ComparisonProject p;
    for (const QJsonValue &v : root.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject o = v.toObject();
        ProjectSource s;
        if (o.contains(QStringLiteral("snapshot"))) {
            s.Snapshot = o.value(QStringLiteral("snapshot")).toString();
        } else {
            s.IsDatabase = true;
            s.Server = o.value(QStringLiteral("server")).toString();
            s.Database = o.value(QStringLiteral("database")).toString();
            s.User = o.value(QStringLiteral("user")).toString();
            s.Provider = o.value(QStringLiteral("provider")).toString();
            s.WinNT = o.value(QStringLiteral("windowsAuthentication")).toBool();
        }
        // One unusable source fails the whole file. An entry such as {} has no "snapshot" key, so
        // it is read as a database and ends here for want of a server.
        if ((s.IsDatabase && s.Server.isEmpty()) || (!s.IsDatabase && s.Snapshot.isEmpty())) {
            error = QStringLiteral("The project \"%1\" has a source without a snapshot or server.").arg(fileName);
            return false;
        }
        p.Sources << s;
    }
    const QJsonObject grid = root.value(QStringLiteral("grid")).toObject();
    // The defaults given for missing keys here and below match those of ComparisonProject, so a
    // sparse file reads like a fresh project.
    p.DifferencesOnly = grid.value(QStringLiteral("differencesOnly")).toBool(true);
    for (const QJsonValue &v : grid.value(QStringLiteral("filters")).toArray()) {
        const QJsonObject o = v.toObject();
        p.Filters << ProjectFilter{o.value(QStringLiteral("database")).toInt(-1), o.value(QStringLiteral("field")).toString(),
                                   stringList(o.value(QStringLiteral("values"))), o.value(QStringLiteral("text")).toString()};
    }
    const QJsonObject sort = grid.value(QStringLiteral("sort")).toObject();
    p.SortDatabase = sort.value(QStringLiteral("database")).toInt(-1);
    p.SortField = sort.value(QStringLiteral("field")).toString();
    p.SortDescending = sort.value(QStringLiteral("order")).toString() == QLatin1String("descending");
    for (const QJsonValue &v : root.value(QStringLiteral("marks")).toArray()) {
        const QJsonObject o = v.toObject();
        // The field name and database number are taken unchecked; ResolveMarks tests them against
        // the loaded data and reports those that do not fit.
        p.Marks << ProjectMark{o.value(QStringLiteral("database")).toInt(), o.value(QStringLiteral("field")).toString(),
                               stringList(o.value(QStringLiteral("object"))), o.value(QStringLiteral("value")).toBool()};
    }
    p.Pinned = root.value(QStringLiteral("pinned")).toInt(-1);
    const QJsonObject compare = root.value(QStringLiteral("compare")).toObject();
    p.Condensed = compare.value(QStringLiteral("condensed")).toBool(true);
    p.LineNumbers = compare.value(QStringLiteral("lineNumbers")).toBool(true);
    project = std::move(p);
    return true;
}

QString StoredSnapshotPath(const QString &snapshotFile, const QString &projectFile)
{
    const QString absolute = QFileInfo(snapshotFile).absoluteFilePath();
    const QDir folder = QFileInfo(projectFile).absoluteDir();
    const QString relative = folder.relativeFilePath(absolute);
    // For a project in /work/cmp, the snapshot /work/cmp/old/a becomes "old/a", while /work/b
    // gives "../b" and is kept absolute. The slash in the test matters: a subfolder named "..old"
    // still counts as inside. On Windows relativeFilePath gives an absolute path for another
    // drive, hence the last test.
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

// A relative path is taken from the project file's folder, not from the working directory, so it
// reverses StoredSnapshotPath wherever the program is started.
QString SnapshotFileOf(const ProjectSource &source, const QString &projectFile)
{
    if (QDir::isAbsolutePath(source.Snapshot))
        return QDir::cleanPath(source.Snapshot);
    return QDir::cleanPath(QFileInfo(projectFile).absoluteDir().absoluteFilePath(source.Snapshot));
}

ProjectSource SourceOfConnection(const QString &connectionString)
{
    const connections::ConnectionFields f = connections::FieldsOfConnectionString(connectionString);
    ProjectSource s;
    s.IsDatabase = true;
    s.Server = f.Server;
    s.Database = f.Database;
    // With Windows authentication the user id is dropped, so one left over in the string does not
    // make two otherwise equal sources differ.
    s.User = f.WinNT ? QString() : f.UserId;
    s.Provider = f.Provider;
    s.WinNT = f.WinNT;
    return s;
}

// --- Marks ------------------------------------------------------------------------

const std::vector<int> &MarkFieldKinds()
{
    // Changed walks the kinds in this order within each database, so the order also sets that of
    // the marks in the project file.
    static const std::vector<int> kinds{iiSelected, iiIsFactory, iiIsUser, iiWithData};
    return kinds;
}

QString MarkFieldName(int fieldKind)
{
    // The name is written to project files and matched exactly by MarkFieldKindOf, so renaming one
    // of these fields makes its stored marks unknown.
    return ItemDBInfosBaseFieldName(fieldKind);
}

int MarkFieldKindOf(const QString &name)
{
    // Only the four mark kinds are searched, so the name of another base field gives -1 as well.
    for (int k : MarkFieldKinds())
        if (MarkFieldName(k) == name)
            return k;
    return -1;
}

// Climbs from the row to its top ancestor, putting each segment in front: a trigger under a table
// gives "Table dbo.Orders", "Trigger dbo.T". A table that is not there or a position out of range
// gives an empty list, a broken link the part found so far.
QStringList RowIdentity(const TZemra_ViewerInfo &viewer, int position)
{
    const RowTable *t = viewer.DataSets(0);
    QStringList r;
    if (!t)
        return r;
    // Parents come first in the table; the walk stops at a broken link.
    for (int pos = position, guard = 0; pos >= 0 && pos < t->rowCount() && guard < 256; ++guard) {
        r.prepend(segmentOf(*t, pos));
        const qint64 parent = t->intValue(pos, iiParent);
        if (parent <= 0)
            break;
        // A parent has to lie at a smaller position, which rules out endless cycles. A negative
        // result passes this test and ends the loop through its pos >= 0 condition.
        const int next = t->positionOfId(parent);
        if (next >= pos)
            break;
        pos = next;
    }
    return r;
}

void MarkBaseline::Capture(const TZemra_ViewerInfo &viewer, int database)
{
    const RowTable *t = viewer.DataSets(0);
    if (!t || database < 0 || database >= viewer.Databases().Count())
        return;
    for (int k : MarkFieldKinds()) {
        // Maps the kind to this database's own column; a negative result means there is none.
        const int field = viewer.RedirectField(database, k);
        if (field < 0)
            continue;
        // A null cell means there is no mark to note. Values are added to those of databases
        // captured earlier, and a second capture of the same database overwrites its keys.
        for (int pos = 0; pos < t->rowCount(); ++pos)
            if (!t->isNull(pos, field))
                FValues.insert(baselineKey(database, k, RowIdentity(viewer, pos)), t->textValue(pos, field));
    }
}

QList<ProjectMark> MarkBaseline::Changed(const TZemra_ViewerInfo &viewer) const
{
    QList<ProjectMark> r;
    const RowTable *t = viewer.DataSets(0);
    if (!t)
        return r;
    const int n = t->rowCount();
    std::vector<QStringList> identities(static_cast<size_t>(n));
    // Identities do not depend on database or kind, so they are worked out once and not in each of
    // the inner loops.
    for (int pos = 0; pos < n; ++pos)
        identities[size_t(pos)] = RowIdentity(viewer, pos);
    for (int d = 0; d < viewer.Databases().Count(); ++d) {
        for (int k : MarkFieldKinds()) {
            const int field = viewer.RedirectField(d, k);
            if (field < 0)
                continue;
            // The value each row would get from its parent's kept mark.
            std::vector<int> inherited(size_t(n), -1);
            // Ascending order is needed: a parent's entry in inherited must be final before its
            // detail rows read it.
            for (int pos = 0; pos < n; ++pos) {
                const qint64 parentId = t->intValue(pos, iiParent);
                const int parent = parentId > 0 ? t->positionOfId(parentId) : -1;
                // Done before the null test so that a row without a mark of its own still hands
                // its parent's value down to its details.
                if (parent >= 0 && parent < pos)
                    inherited[size_t(pos)] = inherited[size_t(parent)];
                if (t->isNull(pos, field))
                    continue;
                const QString value = t->textValue(pos, field);
                const bool on = value == QLatin1String("True");
                const int asInt = on ? 1 : 0;
                const auto was = FValues.constFind(baselineKey(d, k, identities[size_t(pos)]));
                // Say a table went from False to True: it is kept and inherited becomes 1. A
                // detail row that is now True matches and is left out; one still at False is kept
                // although it equals its baseline, because setting the table's mark would turn it
                // on. Without a kept ancestor the baseline decides, and a value never noted counts
                // as different.
                const bool differs = inherited[size_t(pos)] >= 0 ? inherited[size_t(pos)] != asInt
                                                                 : was == FValues.constEnd() || *was != value;
                if (!differs)
                    continue;
                r << ProjectMark{d, MarkFieldName(k), identities[size_t(pos)], on};
                // The row's own mark replaces the inherited one for everything below it.
                inherited[size_t(pos)] = asInt;
            }
        }
    }
    return r;
}

std::vector<MarkTarget> ResolveMarks(const TZemra_ViewerInfo &viewer, const QList<ProjectMark> &marks,
                                     QStringList &missing)
{
    std::vector<MarkTarget> r;
    const RowTable *t = viewer.DataSets(0);
    if (!t)
        return r;
    // Indexes the rows by joined identity so that each mark needs one lookup; if two rows share an
    // identity, the later one is found.
    QHash<QString, int> byIdentity;
    for (int pos = 0; pos < t->rowCount(); ++pos)
        byIdentity.insert(RowIdentity(viewer, pos).join(QChar(0x1e)), pos);
    for (const ProjectMark &m : marks) {
        const int kind = MarkFieldKindOf(m.Field);
        const int pos = byIdentity.value(m.Object.join(QChar(0x1e)), -1);
        const bool known = kind >= 0 && m.Database >= 0 && m.Database < viewer.Databases().Count();
        // The order of the tests matters: the cell is read only once row, kind and database are
        // known to exist.
        if (pos < 0 || !known || t->isNull(pos, viewer.RedirectField(m.Database, kind))) {
            const QString what = m.Object.join(QLatin1String(" / "));
            if (!missing.contains(what))
                missing << what;
            continue;
        }
        // The order of the marks is kept. Changed lists a parent before its details, so setting
        // the marks in this order lets a detail's own value win over the one passed down.
        r.push_back({pos, m.Database, kind, m.Value});
    }
    return r;
}

} // namespace zemra::project

#include "connections/connectionstore.h"
#include "connections/secretstore.h"

namespace zemra::project {

int FindConnectionEntry(const connections::ConnectionStore &store, const ProjectSource &source)
{
    // An empty provider stands for the default one. The user is not part of the search.
    const QString provider = source.Provider.isEmpty() ? QLatin1String(connections::kDefaultProvider) : source.Provider;
    return store.FindEntry(source.Server, provider, source.Database);
}

bool ResolveSourcesWaiting(const ComparisonProject &project, const QString &projectFile,
                           const connections::ConnectionStore &store, connections::SecretStore &secrets, int timeoutMs,
                           QList<ResolvedSource> &sources, QString &error, QStringList *warnings)
{
    // On failure the list holds the sources resolved before the one that failed, so use it only
    // when the result is true.
    sources.clear();
    for (const ProjectSource &s : project.Sources) {
        if (!s.IsDatabase) {
            sources << ResolvedSource{false, SnapshotFileOf(s, projectFile)};
            continue;
        }
        const int n = FindConnectionEntry(store, s);
        if (n < 0) {
            error = QStringLiteral("no remembered connection for %1.").arg(s.Label());
            return false;
        }
        const connections::ConnectionEntry e = store.ReadIndex(n);
        QString password;
        // A password held in the entry itself is used without asking the store. An entry with
        // Windows authentication and no such password goes on with an empty one.
        if (e.HasOldPassword) {
            password = e.OldPassword;
        } else if (!e.WinNT) {
            const connections::SecretResult r = connections::ReadSecretWaiting(secrets, connections::SecretKeyOf(e), timeoutMs);
            password = r.password;
            // A password that cannot be had is no failure: the source is still added with an empty
            // one, and only the warning tells of it. Each read gets the full timeoutMs, so several
            // databases can wait longer in total.
            if (warnings && r.status != connections::SecretResult::Ok)
                *warnings << QStringLiteral("the secret store gave no password for %1.").arg(s.Label());
        }
        sources << ResolvedSource{true, connections::ConnectionStringOfEntry(e, password)};
    }
    return true;
}

} // namespace zemra::project
