// zemra-cli collation: gives a live base database the collation of a
// snapshot or another database, after the question the window asks; only
// a collation that the server lists is taken.
#include "commands.h"
#include "loglines.h"
#include "output.h"
#include "confirm.h"
#include "sources.h"

#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "db/sqltext.h"
#include "model/database.h"
#include "update/collation.h"
#include "update/logmessages.h"

#include <cstdio>

namespace zemra::cli {

using namespace zemra::model;

namespace {

// A live database's collation, asked as the catalog load asks it.
bool serverCollation(TZemra_SQLServer &ADatabase, QString &oCollation, QString &oError)
{
    try {
        // QuotedLiteral supplies the quoted name and the N before it makes the literal Unicode, so
        // a name with quotes or non-Latin letters reaches the procedure as one argument.
        const QVariantList v = ADatabase.GetSQLResult(
            QStringList{QStringLiteral("Collation")},
            QStringLiteral("exec sp_MSdbuseraccess N'db', N") + sql::QuotedLiteral(ADatabase.Name()));
        // The value is already held in v, so the connection need not stay open while the user
        // reads the question.
        ADatabase.CloseConnection();
        // No row, or a null in it, is not an error: the program's default collation stands in, and
        // the caller compares that with the wanted one.
        oCollation = v.isEmpty() || v[0].isNull() ? TZemra_SQLServer::GetDefaultCollation() : v[0].toString();
        return true;
    } catch (const db::EDbError &e) {
        // Both exception kinds end as text in oError and a false result; oCollation is then left
        // as the caller passed it.
        oError = e.Message();
    } catch (const EZemra_Error &e) {
        oError = e.Message();
    }
    return false;
}

} // namespace

// Arguments are checked first, then both collations are read, then the question is put. Nothing is
// changed on the server before UpdateCollation, so each earlier return leaves the base as it was.
int cmdCollation(const QStringList &AArgs)
{
    const Command &self = *findCommand(QStringLiteral("collation"));
    // A copy, because resolving the references rewrites the list in place.
    QStringList args = AArgs;
    QString error;
    if (!ResolveConnectionReferences(args, error)) {
        WriteErr(QStringLiteral("zemra-cli collation: ") + error + u'\n');
        return ExitFailure;
    }
    bool yes = false;
    QList<Source> sources;
    for (int i = 0; i < args.size(); ++i) {
        Source s;
        if (args[i] == QLatin1String("--yes"))
            yes = true;
        else if ((args[i].startsWith(QLatin1String("--")) && args[i] != QLatin1String("--db"))
                 || !TakeSource(args, i, s, error))
            return usageError(self);
        else
            sources << s;
    }
    // The first source is the one that gets changed, so it has to be a live database; the second
    // is just read and may be a snapshot.
    if (sources.size() != 2 || !sources[0].IsDatabase)
        return usageError(self);
    // Without a terminal nobody can answer the question.
    if (!yes && !StdinIsTerminal()) {
        // This comes before any connection is made, so a run without a terminal and without --yes
        // fails even when the collations already agree.
        WriteErr(QStringLiteral("zemra-cli collation: not updated: the collation change asks for a "
                                       "confirmation on a terminal; give --yes to change it without asking.\n"));
        return ExitFailure;
    }
    // Holds connection strings of databases alone, in source order. Since the first source is a
    // database, secrets[0] is the base; secrets[1] exists just when the second source is a
    // database too.
    QStringList secrets;
    for (const Source &s : sources)
        if (s.IsDatabase)
            secrets << WithEnvironmentPassword(s.Text);
    // Takes its text by value and removes the passwords of both connections, since the question,
    // the log or an error may quote either one.
    auto mask = [&](QString AText) {
        for (const QString &cs : secrets)
            AText = WithoutPassword(AText, cs);
        return AText;
    };
    auto fail = [&](const QString &AText) {
        WriteErr(QStringLiteral("zemra-cli collation: ") + mask(AText) + u'\n');
        return ExitFailure;
    };

    const std::unique_ptr<TZemra_SQLServer> base = TZemra_SQLServer::CreateFromConnectionString(secrets[0]);
    QString current;
    if (!serverCollation(*base, current, error))
        return fail(sources[0].Label() + QStringLiteral(": ") + error);
    // The base was not loaded as a tree, so the collation just read is stored in it by hand before
    // the object goes to the question and the update.
    base->SetCollation(current);

    QString wanted;
    std::unique_ptr<TZemra_SQLServer> other;
    if (sources[1].IsDatabase) {
        other = TZemra_SQLServer::CreateFromConnectionString(secrets.value(1));
        if (!serverCollation(*other, wanted, error))
            return fail(sources[1].Label() + QStringLiteral(": ") + error);
    } else {
        std::unique_ptr<TZemra_Database> loaded = LoadSource(sources[1], error);
        if (!loaded)
            return fail(error);
        // The cast pointer is borrowed from loaded; the collation is copied into wanted before
        // loaded is destroyed at the end of this block.
        auto *tree = dynamic_cast<TZemra_SQLServer *>(loaded.get());
        if (!tree)
            return fail(sources[1].Label() + QStringLiteral(": holds no SQL Server database."));
        wanted = tree->Collation();
    }

    // An exact, case-sensitive comparison. Equal collations end in success with no question and no
    // statement sent.
    if (current == wanted) {
        WriteErr(update::CollationNothingDone(current) + u'\n');
        return ExitOk;
    }
    QString question = update::CollationQuestion(*base, wanted);
    question.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!yes && !ConfirmOnTerminal(mask(question.trimmed()))) {
        WriteErr(QStringLiteral("zemra-cli collation: not updated.\n"));
        return ExitFailure;
    }
    // Empties the log, so that the output holds the records of the update and nothing from before
    // it.
    base->SQLSaver().Clear();
    const bool ok = update::UpdateCollation(*base, wanted, error);
    // A log that can not be written is a failure, whatever the server did.
    QString writeError;
    // Written before ok is looked at, so the statements of a failed update are printed as well.
    const bool written = WriteOut(mask(base->SQLSaver().Text()).toUtf8(), writeError);
    if (!written)
        WriteErr(QStringLiteral("zemra-cli collation: cannot write the output: ") + writeError + u'\n');
    // The outcome, then the log's error and message records.
    const QString lines = mask(LogLines(base->SQLSaver()));
    if (!ok) {
        if (!lines.isEmpty())
            WriteErr(update::Zemra_SomeErrorOccurred + u'\n' + lines);
        // Both branches return ExitFailure; fail is used just when there is a text to show.
        return error.isEmpty() ? ExitFailure : fail(error);
    }
    WriteErr(update::Zemra_CollationUpdated + u'\n' + lines);
    // The collation can be changed and the exit code still be a failure, when the log could not be
    // written.
    return written ? ExitOk : ExitFailure;
}

} // namespace zemra::cli
