// A comparison project: the sources of a comparison in load order (snapshot
// files, or remembered connections without their passwords), the grid's
// filter, sort and differences-only setting, the marks that differ from
// what a load gives, the pinned database and the compare panel's modes.
// Kept as an indented JSON text so that it reads and diffs well.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::project {

inline constexpr const char *kProjectSuffix = "zmxproj";

struct ProjectSource
{
    bool IsDatabase = false;
    // A snapshot: its path as the file holds it (relative to the project
    // file where possible).
    QString Snapshot;
    // A database: what names the remembered connection. Never a password.
    QString Server;
    QString Database;
    QString User;
    QString Provider;
    bool WinNT = false;

    // How messages name the source.
    QString Label() const;
    bool operator==(const ProjectSource &) const = default;
};

// A column filter by database (-1: the shared fields) and field name.
struct ProjectFilter
{
    int Database = -1;
    QString Field;
    QStringList Values;
    QString Text;
    bool operator==(const ProjectFilter &) const = default;
};

// One mark of one object: the object by the (type, owner.name) texts of
// its row and of every row above it, level 1 first.
struct ProjectMark
{
    int Database = 0;
    QString Field; // "Selected", "IsFactory", "IsUser" or "WithData"
    QStringList Object;
    bool Value = false;
    bool operator==(const ProjectMark &) const = default;
};

struct ComparisonProject
{
    QList<ProjectSource> Sources;
    QList<ProjectFilter> Filters;
    int SortDatabase = -1;
    QString SortField; // empty: the load order
    bool SortDescending = false;
    bool DifferencesOnly = true;
    QList<ProjectMark> Marks;
    int Pinned = -1;
    bool Condensed = true;
    bool LineNumbers = true;
};

// Reads a project file; false with a message (naming what is wrong) when
// it cannot be read or is not a project.
bool ReadProject(const QString &fileName, ComparisonProject &project, QString &error);
// Writes it in place of the file (a failed write leaves the old one).
bool WriteProject(const QString &fileName, const ComparisonProject &project, QString &error);
QByteArray ProjectText(const ComparisonProject &project);

// The path a project keeps for a snapshot: relative to the project file's
// folder when the snapshot lies in it or below, else absolute.
QString StoredSnapshotPath(const QString &snapshotFile, const QString &projectFile);
// The snapshot's absolute path.
QString SnapshotFileOf(const ProjectSource &source, const QString &projectFile);
// A database source for a connection string: its server, database, user,
// provider and authentication; the password is left behind.
ProjectSource SourceOfConnection(const QString &connectionString);

// --- Marks ------------------------------------------------------------------
// The four per-database marks a project keeps, by field kind.
const std::vector<int> &MarkFieldKinds();
QString MarkFieldName(int fieldKind);
int MarkFieldKindOf(const QString &name); // -1 when unknown

// The identity of a master-table row: the type and owner.name texts of the
// row and its ancestors, level 1 first.
QStringList RowIdentity(const viewer::TZemra_ViewerInfo &viewer, int position);

// The values of the marks as a load left them, by database, field and
// object; the project keeps only marks that differ from these.
class MarkBaseline
{
public:
    // Notes the marks of one database (after its load).
    void Capture(const viewer::TZemra_ViewerInfo &viewer, int database);
    void Clear() { FValues.clear(); }
    // Marks whose value differs from the noted one, in table order; a
    // detail row's mark is left out when its parent's is kept with the
    // same value (setting a mark sets it on the detail rows too).
    QList<ProjectMark> Changed(const viewer::TZemra_ViewerInfo &viewer) const;

private:
    QHash<QString, QString> FValues;
};

// Where a project's mark applies now.
struct MarkTarget
{
    int Position = -1;
    int Database = 0;
    int FieldKind = 0;
    bool Value = false;
};
// The rows the marks name, in the order given; the objects not found (or a
// database or field not there) are listed once each in `missing`.
std::vector<MarkTarget> ResolveMarks(const viewer::TZemra_ViewerInfo &viewer, const QList<ProjectMark> &marks,
                                     QStringList &missing);

} // namespace zemra::project

namespace zemra::connections {
class ConnectionStore;
class SecretStore;
struct ConnectionEntry;
}

namespace zemra::project {

// The remembered connection a database source names (its server, provider
// and database); -1 when none is remembered.
int FindConnectionEntry(const connections::ConnectionStore &store, const ProjectSource &source);

// A source as the load functions take it.
struct ResolvedSource
{
    bool IsDatabase = false;
    QString Text; // absolute snapshot file or connection string
};
// Every source of a project for a command line: snapshot files made
// absolute; a database through its remembered connection with the password
// from the secret store (waiting at most timeoutMs). False with a message
// when a database is not remembered; `warnings` tells of passwords the
// store did not give.
bool ResolveSourcesWaiting(const ComparisonProject &project, const QString &projectFile,
                           const connections::ConnectionStore &store, connections::SecretStore &secrets, int timeoutMs,
                           QList<ResolvedSource> &sources, QString &error, QStringList *warnings = nullptr);

} // namespace zemra::project
