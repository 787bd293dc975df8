// The commands of zemra-cli over the core library, in the module the
// program loads for every run it does not do itself.
#include "commands.h"
#include "output.h"
#include "sources.h"

#include <QCoreApplication>
#include <QTextStream>

#include <clocale>
#include <csignal>
#include <cstdio>

namespace zemra::cli {

// The explicit list of subcommands, in the order --help shows them.
static const Command kCommands[] = {
    // {name, usage, summary, function}
    {"diff", "FILE1 FILE2 [--ignore-case] [--ignore-blanks] [--stats] [--minimal]", "compares two text files line by line (exit 0 equal, 1 different, 2 trouble); large, very different files may list more changes than the fewest unless --minimal", cmdDiff, true},
    {"tree", "IN.zmx | --db CONNECTION-STRING", "prints the item tree of a snapshot, one item a line", cmdTree},
    {"resave", "IN.zmx OUT.zmx", "reads a snapshot and writes it again", cmdResave},
    {"compare", "[--json] SOURCE SOURCE... | [--json] --project FILE.zmxproj (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "loads up to eleven snapshots (or a comparison project's sources) into the viewer, the first as the base, and prints every row with each database's equality state", cmdCompare},
    {"exec", "--db CONNECTION-STRING FILE.sql [--log FILE]", "runs a script on a database (batches at Go lines) and prints the execution log; the password may come from ZEMRA_PASSWORD", cmdExec},
    {"snapshot", "--db CONNECTION-STRING -o OUT.zmx [--fixups]", "reads a live database's catalog and saves it as a snapshot; --fixups first runs the three fix-up statements, which change the database", cmdSnapshot},
    {"script", "SOURCE SOURCE (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "prints the change scripts from the first source to the second, object by object in the order the update handles them, for review: not a runnable deployment (the keys and indexes of rebuilt tables and the dropped foreign keys are the update's work); use zemra-cli update to bring a database to the reference", cmdScript},
    {"update", "--db BASE-CONNECTION-STRING SOURCE [--yes] [--dry-run] [--log FILE] (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "updates the base database to the source in one transaction after a confirmation and prints the execution log; the password may come from ZEMRA_PASSWORD. --dry-run runs the same update and rolls it back instead of committing, lists the steps after the commit without sending them and prints a summary; exit 0 when it would have committed. A dry run takes the same locks as the update while it runs", cmdUpdate},
    {"report", "SOURCE SOURCE... -o REPORT.html [--title TEXT] [--project FILE.zmxproj] (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "writes the comparison of up to eleven sources (the first as the base; or a comparison project's sources) as one self-contained HTML file: every object with its state in each database, counts, filters, and each difference with both SQL texts and the change script", cmdReport},
    {"export", "SOURCE DIR [--force] (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "writes the tree as one .sql file per object in a folder per kind (Tables/dbo.Customer.sql, ...); an existing DIR only with --force, which replaces only the files an earlier export wrote", cmdExport},
    {"connections", "", "lists the desktop program's remembered connections, one a line: entry, server, database, user, provider, time; \"--db @N\" or \"--db @SERVER/DATABASE\" uses one with its password from the secret store", cmdConnections},
    {"create", "--db CONNECTION-STRING SOURCE (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "creates the database that the connection string names (Initial Catalog) on its server with the source's collation and fills it from the source; an existing database is refused", cmdCreate},
    {"collation", "--db BASE-CONNECTION-STRING SOURCE [--yes] (SOURCE: FILE.zmx or --db CONNECTION-STRING)", "gives the base database the source's collation after a confirmation; only a collation the server lists is taken", cmdCollation},
};

// Finds a subcommand by scanning kCommands from the top. The comparison is exact and
// case-sensitive, so "Diff" finds nothing. The pointer leads into the static table: it stays valid
// for the whole run and must not be freed. Null means the name is unknown.
const Command *findCommand(const QString &name)
{
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Gives back the exit code as well as printing, so that a command can end with "return
// usageError(cmd, message)". An empty message leaves just the usage line. Both lines go to
// standard error, which keeps standard output for results.
int usageError(const Command &cmd, const QString &message)
{
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << "zemra-cli " << cmd.name << ": " << message << Qt::endl;
    err << "usage: zemra-cli " << cmd.name << ' ' << cmd.usage << Qt::endl;
    return ExitUsage;
}

// Builds the help as a string instead of printing it, so that the entry point can send it through
// WriteOut and notice a failed write.
static QString helpText()
{
    QString text;
    QTextStream out(&text);
    out << "zemra-cli " << ZEMRA_VERSION_TEXT << Qt::endl
        << "usage: zemra-cli COMMAND [ARGS...]" << Qt::endl
        << "       zemra-cli --version | --help" << Qt::endl << Qt::endl
        << "commands:" << Qt::endl;
    // Each table entry gives two lines: name and usage indented by two spaces, the summary by six.
    // A new entry in kCommands shows up here without further work.
    for (const Command &c : kCommands)
        out << "  " << c.name << ' ' << c.usage << Qt::endl << "      " << c.summary << Qt::endl;
    out.flush();
    return text;
}

} // namespace zemra::cli

// The module's entry point, called with the program's arguments.
extern "C" __attribute__((visibility("default"))) int zemra_cli_main(int argc, char **argv)
{
    using namespace zemra::cli;
    // A closed pipe is a write error with its own message, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // The arguments as the application object decodes them.
    QStringList args;
    // Starts at 1 because argv[0] is the program. For "zemra-cli tree a.zmx" the list is {"tree",
    // "a.zmx"}; with no arguments it stays empty.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The user's language for the system's messages (the application
    // object sets the rest of the locale; the commands that run without one
    // need no more, and each category costs a file to read).
    std::setlocale(LC_CTYPE, "");
    // strerror takes its language from this category and its encoding from LC_CTYPE; SystemMessage
    // decodes the result with the local encoding, so the two belong together.
    std::setlocale(LC_MESSAGES, "");
    QTextStream err(stderr);
    // A run without a command is a usage error: a short hint on standard error and ExitUsage. The
    // full help on standard output with ExitOk comes only when it is asked for.
    if (args.isEmpty()) {
        err << "usage: zemra-cli COMMAND [ARGS...] (see zemra-cli --help)" << Qt::endl;
        return ExitUsage;
    }
    // Takes the name out of the list, so a command's run function sees its own arguments from
    // index 0. The name is kept for the messages below.
    const QString first = args.takeFirst();
    // These options count only in first place. In "zemra-cli tree --help" the option is passed on
    // to the tree command as an argument. Whatever follows one of them here is ignored.
    if (first == QLatin1String("--version") || first == QLatin1String("--help") || first == QLatin1String("-h")) {
        // The version and its newline are joined as adjacent literals at compile time, so
        // ZEMRA_VERSION_TEXT has to be a string literal.
        const QString text = first == QLatin1String("--version") ? QStringLiteral(ZEMRA_VERSION_TEXT "\n") : helpText();
        QString error;
        // Written through WriteOut so that a full disk or a closed pipe ends with a message and
        // ExitFailure instead of a silent ExitOk.
        if (!WriteOut(text.toUtf8(), error)) {
            err << "zemra-cli: cannot write the output: " << error << Qt::endl;
            return ExitFailure;
        }
        return ExitOk;
    }
    const Command *cmd = findCommand(first);
    if (!cmd) {
        err << "zemra-cli: unknown command \"" << first << "\"" << Qt::endl
            << "usage: zemra-cli COMMAND [ARGS...] (see zemra-cli --help)" << Qt::endl;
        return ExitUsage;
    }
    // Set in the table for diff alone. Such a command runs before an application object exists, so
    // it must not use anything that needs one. It also skips ResolveConnectionReferences below: a
    // "--db @N" among its arguments would arrive unchanged.
    if (cmd->withoutApplication)
        return cmd->run(args);
    // The application object keeps references to argc and argv, which live until this function
    // returns. It may take options of its own out of argv; args was copied before that and is not
    // affected. It has to stay in scope until the command has finished.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zemra-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEMRA_VERSION_TEXT));
    QString error;
    // Done once here for all commands that run with an application object, so they get full
    // connection strings in args and need not know about "@" references. On failure the command
    // isn't started, and the code is ExitFailure rather than ExitUsage.
    if (!ResolveConnectionReferences(args, error)) {
        err << "zemra-cli " << first << ": " << error << Qt::endl;
        return ExitFailure;
    }
    return cmd->run(args);
}
