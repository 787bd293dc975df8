// The subcommands of zemra-cli. Each lives in its own cmd_<name>.cpp and
// receives the arguments after its name.
#pragma once

#include <QStringList>

namespace zemra::cli {

// Exit codes shared by every command.
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

using CommandFn = int (*)(const QStringList &args);

struct Command {
    const char *name;
    const char *usage;   // the arguments, shown by --help and on a usage error
    const char *summary; // one line for --help
    CommandFn run;
    // Runs before the application object exists (no event loop, settings,
    // secret store or connection references): start-up counts for short runs.
    bool withoutApplication = false;
};

// Writes "usage: zemra-cli <name> <usage>" to standard error and returns
// ExitUsage; with a message, "zemra-cli <name>: <message>" comes first.
int usageError(const Command &cmd, const QString &message = QString());
const Command *findCommand(const QString &name);

// One declaration per command, in the order of the table in main.cpp.
int cmdDiff(const QStringList &args);
int cmdTree(const QStringList &args);
int cmdResave(const QStringList &args);
int cmdCompare(const QStringList &args);
int cmdExec(const QStringList &args);
int cmdSnapshot(const QStringList &args);
int cmdScript(const QStringList &args);
int cmdUpdate(const QStringList &args);
int cmdExport(const QStringList &args);
int cmdReport(const QStringList &args);
int cmdConnections(const QStringList &args);
int cmdCreate(const QStringList &args);
int cmdCollation(const QStringList &args);

} // namespace zemra::cli
