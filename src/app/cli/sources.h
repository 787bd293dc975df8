// Snapshot sources of the commands: a snapshot file, or a live database
// named by "--db CONNECTION-STRING" in its place, read as Load Database does.
#pragma once

#include "model/database.h"
#include "viewer/viewerinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zemra::cli {

struct Source
{
    bool IsDatabase = false;
    QString Text; // the file name or the connection string

    // How messages name the source; a connection string without its password.
    QString Label() const;
};

// The source at args[index]: "--db" takes the next argument as a connection
// string (index moves onto it). False with a message when it is missing or
// names no server: a usage error, found before any connection attempt.
bool TakeSource(const QStringList &args, int &index, Source &source, QString &error);
// Every argument as a source, for commands that take no options. False with
// the reason at the first unknown option or missing value.
bool TakeSources(const QStringList &args, QList<Source> &sources, QString &error);

// The value of an option at args[index] ("--db", "--log", "-o"): the next
// argument, index moving onto it. False with a message when it is missing
// or empty; a "--db" value must name a server.
bool TakeValue(const QStringList &args, int &index, QString &value, QString &error);
// Every "--db @N" or "--db @SERVER/DATABASE" replaced by the remembered
// connection's string with its password from the secret store. False with
// a message when one names no remembered connection.
bool ResolveConnectionReferences(QStringList &args, QString &error);

// The connection string with the password of ZEMRA_PASSWORD when the
// environment holds one and the string has no password of its own.
QString WithEnvironmentPassword(const QString &connectionString);

// Every occurrence of the password (of four or more characters) masked in
// a text that goes out.
QString WithoutPassword(const QString &text, const QString &connectionString);

// Reads a live database into a new tree, with a progress display on
// standard error (a bar on a terminal, else one line per batch); the
// fix-up statements run first when asked. Null with a message naming the
// source in `error` on failure.
std::unique_ptr<model::TZemra_SQLServer> ReadDatabase(const QString &connectionString, QString &error,
                                                      bool fixUps = false);

// A snapshot file or a live database, its auxiliary information prepared;
// null with a message naming the source on failure.
std::unique_ptr<model::TZemra_Database> LoadSource(const Source &source, QString &error);

// The same, loaded into the viewer as the window does: the base walk for the
// first database, the current-database load for every later one. The
// viewer owns the answer; null with a message naming the source on failure.
model::TZemra_Database *LoadSourceInto(viewer::TZemra_ViewerInfo &viewer, const Source &source, QString &error);

// Loads every source into the viewer in order through LoadSourceInto. With
// a live database among them, the snapshot files are read once first, so
// that an unreadable one is reported before any server is asked. Empty on success with the databases in `loaded` (in the order
// of `sources`), else the message.
QString LoadIntoViewer(viewer::TZemra_ViewerInfo &viewer, const QList<Source> &sources,
                       QList<model::TZemra_Database *> *loaded = nullptr);

} // namespace zemra::cli
