// The server operations of the database items: the connection, queries,
// scripts with their command lines, and the questions put to the server.
#include "model/database.h"

#include "db/dberror.h"
#include "db/script.h"
#include "db/sqlrunner.h"
#include "db/sqltext.h"
#include "db/sqlthread.h"
#include "db/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zemra::model {

namespace {

// Connects a model database to a live server: it runs queries and scripts, asks about names,
// existence and version, and builds the create and drop texts. Queries and script batches share
// one connection, made on first use, and pass through a SqlRunner that is given the SQL log.
// RunOnMaster opens a separate connection to Master for work that can't rely on this database
// being there. Scripts are cut into batches by RunScript, and only user scripts obey command
// lines, which can splice files into the lines still to be run. The base class answers with empty
// results and false.
const QString kCrLf = QStringLiteral("\r\n");

QString linesWithCrLf(std::initializer_list<const char *> ALines)
{
    QString r;
    for (const char *l : ALines)
        r += QLatin1String(l) + kCrLf;
    return r;
}

// The folder of the running program; the current folder without an application object.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

} // namespace

// --- TZemra_Database: no server --------------------------------------------

std::unique_ptr<db::DataSet> TZemra_Database::GetSQLResult(const QString &SQL, const QVariantList &Parameters)
{
    return nullptr;
}

QVariantList TZemra_Database::GetSQLResult(const QStringList &AFieldNames, const QString &SQL,
                                           const QVariantList &Parameters)
{
    // Only the first row is read. No data set gives an empty list, so callers check isEmpty()
    // before they take element 0.
    const std::unique_ptr<db::DataSet> ds = GetSQLResult(SQL, Parameters);
    return ds ? ds->FirstRowValues(AFieldNames) : QVariantList();
}

bool TZemra_Database::DoSQL(const QString &SQL) { return false; }

bool TZemra_Database::DoSQL(const QString &SQL, const QVariantList &Parameters) { return false; }

// For a database without a server, this false makes TZemra_Script::Run stop at its first batch
// that has text.
bool TZemra_Database::DoUserScript(const QString &SQL) { return false; }

// --- TZemra_SQLServer: connection ------------------------------------------

TZemra_SQLServer::~TZemra_SQLServer()
{
    // The connection goes before the log and the tree.
    FConnection.reset();
}

db::Connection &TZemra_SQLServer::Connection() const
{
    // Read afresh on each call, so a changed string takes effect the next time the connection is
    // used.
    const QString cs = ConnectionString();
    if (!FConnection) {
        FConnection = db::CreateConnection(cs);
        FConnection->SetConnectionTimeout(0);
        FConnection->SetCommandTimeout(0);
    } else if (FConnection->ConnectionString() != cs) {
        // The object is kept and only its string replaced, so references returned earlier remain
        // valid.
        FConnection->SetConnectionString(cs);
    }
    return *FConnection;
}

void TZemra_SQLServer::CloseConnection() const
{
    // Tests the member directly: going through Connection() would create a connection just to
    // close it.
    if (FConnection && FConnection->Connected())
        FConnection->Close();
}

void TZemra_SQLServer::SetConnectionString(const QString &AValue)
{
    // Closes under the old string first; the new one reaches the connection object at the next
    // Connection() call.
    CloseConnection();
    FConnectionString = AValue;
}

void TZemra_SQLServer::ADOConnection1WillExecute(db::Connection &AConnection, const db::SqlCommand &ACommand)
{
    // Once installed, this handler replaces the zero timeouts that Connection() set when it made
    // the object.
    AConnection.SetCommandTimeout(db::Connection::kLongTimeout);
    AConnection.SetConnectionTimeout(db::Connection::kLongTimeout);
}

void TZemra_SQLServer::InstallWillExecute() const { Connection().SetWillExecute(&ADOConnection1WillExecute); }

// --- Statements --------------------------------------------------------------

std::unique_ptr<db::DataSet> TZemra_SQLServer::GetSQLResult(const QString &SQL, const QVariantList &Parameters)
{
    db::SqlRunner runner(Connection(), SQLSaver());
    return runner.Query(db::SqlCommand{SQL, Parameters});
}

bool TZemra_SQLServer::DoSQL(const QString &SQL, const QVariantList &Parameters)
{
    db::SqlRunner runner(Connection(), SQLSaver());
    // The result is true whenever Execute returns, so a failure can reach the caller only as an
    // exception.
    runner.Execute(db::SqlCommand{SQL, Parameters});
    return true;
}

// Included files may include others; past this many in one script the
// includes are taken to loop.
static constexpr int kMaxIncludesInScript = 1000;

bool TZemra_SQLServer::DoSQL(const QString &SQL)
{
    // Each batch goes to the overload with parameters, which runs it as it stands; calling this
    // overload again would split it without end. The empty last argument means that no command
    // lines are handled.
    return db::RunScript(SQL, [this](const QString &batch) { return DoSQL(batch, QVariantList()); }, {});
}

bool TZemra_SQLServer::DoUserScript(const QString &SQL)
{
    // The count starts anew with each call. TZemra_Script::Run calls once per batch, so there the
    // limit holds for a batch and not for the whole script item.
    FIncludesInScript = 0;
    return db::RunScript(
        SQL, [this](const QString &batch) { return DoSQL(batch, QVariantList()); },
        [this](QString &commands, QString &batch, int &index, QStringList &lines) {
            // RunScript's callback passes the index before the lines, while ProcessCommand takes
            // them the other way round.
            return ProcessCommand(commands, batch, lines, index);
        });
}

// Handles a block of command lines. Either known word makes the named file's lines part of the
// running script by inserting them into ASqlList. Each command is logged, and problems with a file
// are recorded on its log entry. The result tells whether the block was recognised, not whether
// its files were found.
bool TZemra_SQLServer::ProcessCommand(QString &ACommand, QString &ASQL, QStringList &ASqlList, int &ASqlListIndex)
{
    const QStringList commands = db::SplitLines(ACommand);
    ACommand.clear();
    bool processed = false;
    // Moves on with each inserted line while ASqlListIndex stays put. With index 5, a first file
    // of three lines fills 5 to 7 and the next file starts at 8, so files keep the order of their
    // commands.
    int insertAt = ASqlListIndex;
    db::TSQLSaverRec *rec = nullptr;
    try {
        for (const QString &line : commands) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            rec = SQLSaver().Items(SQLSaver().Add(trimmed, db::srsNone));
            QString rest = trimmed.mid(11).trimmed();
            QString word;
            for (const char *w : {"AddToSnapshot", "Include"})
                if (rest.startsWith(QLatin1String(w), Qt::CaseInsensitive)) {
                    word = QLatin1String(w);
                    break;
                }
            // An unknown word ends the block at once; the command lines after it are not looked
            // at.
            if (word.isEmpty())
                return false;
            processed = true;
            const QString name = rest.mid(word.size()).trimmed();
            // A bad file name costs only its own line: the error is logged, the loop goes on and
            // the block still counts as processed.
            if (name.isEmpty()) {
                rec->SetError(QStringLiteral("File name is empty."));
                continue;
            }
            QString path = name;
            // A bare name such as init.sql is looked up in the program folder. A name with any
            // folder part is used as written, so a relative one depends on the current folder.
            if (QFileInfo(name).fileName() == name)
                path = QDir(programFolder()).filePath(name);
            if (!QFileInfo(path).isFile()) {
                rec->SetError(QStringLiteral("File \"") + name + QStringLiteral("\" not found."));
                continue;
            }
            // Counted only after the file was found. The 1000th include still passes and the
            // 1001st stops the block, which breaks the loop of a file that includes itself.
            if (++FIncludesInScript > kMaxIncludesInScript) {
                rec->SetError(QStringLiteral("More than ") + QString::number(kMaxIncludesInScript)
                              + QStringLiteral(" files included in one script: an include repeats itself."));
                return false;
            }
            // The file is read in full before anything is inserted, so a read error leaves the
            // script's lines unchanged.
            const QStringList included = db::SplitLines(db::ReadTextFile(path));
            for (const QString &l : included)
                ASqlList.insert(insertAt++, l);
        }
        if (rec && rec->State() != db::srsError)
            rec->SetState(db::srsExecuted);
    } catch (const std::exception &e) {
        // The exception ends here: it is noted on the command being handled and not passed to the
        // caller.
        if (rec)
            rec->SetError(db::ErrorText(e));
    }
    return processed;
}

// --- Questions to the server -------------------------------------------------

db::ExecResult TZemra_SQLServer::RunOnMaster(const QString &SQL) const
{
    const QString q = QStringLiteral("?");
    // A connection of its own, because the database may not exist yet or may be about to be
    // dropped. The SQL goes out as one command with no splitting, so it must not contain "Go"
    // lines.
    std::unique_ptr<db::Connection> master =
        db::CreateConnection(CreateConnectionString(q, q, q, QStringLiteral("Master")));
    master->SetConnectionTimeout(0);
    master->SetCommandTimeout(0);
    // Logged before it runs, so a failing statement is in the log too and the handler below has an
    // entry to mark.
    const int index = SQLSaver().Add(SQL, db::srsNone);
    try {
        db::ExecResult r = master->Execute(db::SqlCommand{SQL, {}});
        SQLSaver().Items(index)->SetState(db::srsExecuted);
        master->Close();
        return r;
    } catch (const db::EDbError &e) {
        SQLSaver().Items(index)->SetError(e.Message());
        // Passed on after logging, so callers see an exception and never an empty result in place
        // of an error.
        throw;
    }
}

bool TZemra_SQLServer::GetExists() const
{
    // Asks the server's catalog through Master, so the question works when the database is
    // missing. A failed connection throws and is not reported as "does not exist".
    db::ExecResult r = RunOnMaster(QStringLiteral("SELECT * FROM master.dbo.sysdatabases WHERE name = N")
                                   + sql::QuotedLiteral(Name()));
    const std::unique_ptr<db::DataSet> ds = r.TakeLastResultSet();
    return ds && ds->RecordCount() > 0;
}

bool TZemra_SQLServer::GetInUse() const
{
    // Asked first so that the query below, which uses the database's own connection, is not tried
    // on a database that is absent.
    if (!GetExists())
        return false;
    auto *self = const_cast<TZemra_SQLServer *>(this);
    self->GetSQLResult(QStringList{QStringLiteral("Collation")},
                       QStringLiteral("exec sp_MSdbuseraccess N'db', N") + sql::QuotedLiteral(Name()));
    return true;
}

QString TZemra_SQLServer::GetDBVersion() const
{
    // Asked once and then kept. An empty answer is not remembered, so the next call asks again.
    if (FDBVersion.isEmpty()) {
        // Takes the part between the first "-" and the next "." and trims it: from "Server -
        // 9.00.1" the steps leave " 9.00.1", then " 9", then "9".
        // TZemra_UserDefinedDataType::TargetDBVersion turns this into a number.
        const QString batch = linesWithCrLf({" Declare @Ver nvarchar(4000)",
                                             " Select @Ver = @@Version",
                                             " Select @Ver = Substring(@Ver, CharIndex('-', @Ver, 1)+1, 4000)",
                                             " Select @Ver = Substring(@Ver, 1, CharIndex('.', @Ver)-1)",
                                             " Select @Ver = LTrim(RTrim(@Ver))",
                                             " Select Res = @Ver"});
        auto *self = const_cast<TZemra_SQLServer *>(this);
        const QVariantList v = self->GetSQLResult(QStringList{QStringLiteral("Res")}, batch);
        FDBVersion = v.isEmpty() || v[0].isNull() ? QString() : v[0].toString();
    }
    return FDBVersion;
}

QString TZemra_SQLServer::GenNewDatabaseName(const QString &AName)
{
    const QString base = AName.isEmpty() ? Name() : AName;
    // Tries the base name, then _1, _2 and so on, for at most 100 rounds. With Shop and Shop_1
    // taken, the result is Shop_2. @Id is set to NULL in each round because a SELECT that finds no
    // row leaves the variable as it was, and the loop would not see the free name. The name is
    // only picked, not reserved.
    const QString batch = QStringLiteral("DECLARE @Name sysname, @bName sysname, @I INT, @Id INT") + kCrLf
                          + QStringLiteral("SELECT @I = 0, @Id = NULL, @bName = ") + sql::QuotedLiteral(base)
                          + QStringLiteral(", @Name = @bName") + kCrLf + kCrLf
                          + linesWithCrLf({"SELECT @Id = dbid FROM master.dbo.sysdatabases",
                                           "WHERE name = @Name",
                                           "",
                                           "WHILE @Id IS NOT NULL AND @I < 100 BEGIN",
                                           "  SELECT @I = @I+1, @Id = NULL",
                                           "  SELECT @Name = @bName+ '_'+ CAST(@I AS NVARCHAR(20))",
                                           "  SELECT @Id = dbid FROM master.dbo.sysdatabases",
                                           "  WHERE name = @Name",
                                           "END",
                                           "SELECT Name = @Name"});
    const QVariantList v = GetSQLResult(QStringList{QStringLiteral("Name")}, batch);
    return v.isEmpty() ? QString() : v[0].toString();
}

QString TZemra_SQLServer::GetNewObjectName(const QString &AOwner, const QString &ABaseName)
{
    // Each round adds the counter to the original name, so Sales is followed by Sales_1 and
    // Sales_2, not Sales_1_2. Names are quoted only for the object_id lookup; the result comes
    // back without owner or brackets. QuoteName gives up to 258 characters, so two of them and the
    // dot need 517, which fits in 520. The pieces form a single line, so each must start with a
    // blank.
    const QString batch =
        QStringLiteral(" declare @idx int, @Owner sysname, @Name sysname, @NewName nvarchar(520)")
        + QStringLiteral(" set @Owner = ") + sql::QuotedNLiteral(AOwner)
        + QStringLiteral(" set @Name = ") + sql::QuotedNLiteral(ABaseName)
        + QStringLiteral(" set @NewName = QuoteName(@Owner) + '.' + QuoteName(@Name)")
        + QStringLiteral(" set @idx = 0")
        + QStringLiteral(" while(isNull(object_id(@NewName),0) <> 0)")
        + QStringLiteral("   select @idx = @idx + 1, @NewName = QuoteName(@Owner) + '.' + QuoteName(@Name + '_' + Cast(@idx as varchar(40)))")
        + QStringLiteral(" if (@idx = 0) select Name = @Name")
        + QStringLiteral(" else select Name = @Name + '_' + Cast(@idx as varchar(40))");
    const QVariantList v = GetSQLResult(QStringList{QStringLiteral("Name")}, batch);
    return v.isEmpty() ? QString() : v[0].toString();
}

QString TZemra_SQLServer::GetSQL_Create() const
{
    QStringList schemas;
    for (int i = 0; i < Count(); ++i) {
        const TZemra_BaseItem *c = Items(i);
        if (!c)
            continue;
        const QString s = c->Schema();
        // Each schema is taken once, in order of first appearance; items without one are passed
        // over.
        if (!s.isEmpty() && !schemas.contains(s))
            schemas << s;
    }
    QString r = QStringLiteral(" CREATE DATABASE ") + sql::BracketName(Name()) + QStringLiteral(" COLLATE ")
                + sql::BareOrBracketed(FCollation) + kCrLf + QStringLiteral("Go") + kCrLf;
    // Each schema name gets its own batch, which grants access only if no such user is listed yet.
    for (const QString &s : schemas)
        r += QStringLiteral(" if not exists (select * from dbo.sysusers where name = N") + sql::QuotedLiteral(s)
             + QStringLiteral(")") + QStringLiteral("   EXEC sp_grantdbaccess N") + sql::QuotedLiteral(s) + kCrLf
             + QStringLiteral("Go") + kCrLf;
    return r;
}

QString TZemra_SQLServer::GetSQL_Drop() const
{
    // Text held in FSQL_Drop runs ahead of the drop itself. Drop() sends the whole as one command,
    // so that text must not contain "Go" lines either.
    return FSQL_Drop + QStringLiteral("IF EXISTS (SELECT name FROM master.dbo.sysdatabases WHERE name = N")
           + sql::QuotedLiteral(Name()) + QStringLiteral(")") + kCrLf + QStringLiteral("  DROP DATABASE ")
           + NameBracket() + kCrLf;
}

bool TZemra_SQLServer::Drop()
{
    // Closed first because the server refuses to drop a database that is in use, and this object's
    // own connection would count.
    CloseConnection();
    RunOnMaster(GetSQL_Drop());
    return true;
}

} // namespace zemra::model
