// The root of a tree: TZemra_Database and its SQL Server form
// TZemra_SQLServer, with their text fields and the connection-string
// operations that need no server.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "db/sqlsaver.h"
#include "model/auxiliaryinfo.h"
#include "model/baseitem.h"

#include <QVariantList>

#include <functional>

namespace zemra::viewer {
class TZemra_ViewerInfo;
}
namespace zemra::update {
class TZemra_RelatedChecker;
}

namespace zemra::model {

// The oldest snapshot version that is read (compared as text).
inline const QString Zemra_MinAppVersion = QStringLiteral("2.0.1.14");

class TZemra_Database : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Database();
    ~TZemra_Database() override;

    // Create(AName, "") of the base, then server, user and password.
    TZemra_Database(const QString &AName, const QString &AServerName, const QString &AUserId,
                    const QString &APassword);

    TZemra_BaseItemDBInfos *OwnDbInfo() const { return FOwnDbInfo.get(); }
    TZemra_AuxiliaryInfoList &AuxiliaryInfoList() const { return *FAuxiliaryInfoList; }

    int ViewerIndex() const { return FViewerIndex; }
    void SetViewerIndex(int AValue) { FViewerIndex = AValue; }
    // The viewer that shows this database; not owned.
    viewer::TZemra_ViewerInfo *ViewerInfo() const { return FViewerInfo; }
    // AProgress is the viewer's progress handler, reached by items that run
    // statements (scripts) without the model depending on the viewer.
    void SetViewerInfo(viewer::TZemra_ViewerInfo *AValue,
                       const TZemra_FetchMembers_BetweenProcessEvent *AProgress = nullptr)
    {
        FViewerInfo = AValue;
        FViewerProgress = AValue ? AProgress : nullptr;
    }
    // The viewer's progress handler while the database is shown; may be empty.
    const TZemra_FetchMembers_BetweenProcessEvent *ViewerProgress() const { return FViewerProgress; }
    // The database that scripts are written for (the base of the viewer that
    // shows this one). The viewer hands the link over when it takes the
    // database and clears it when the database leaves; without a link, or
    // when it answers none, a database is its own base.
    using BaseDatabaseLink = std::function<TZemra_Database *()>;
    void SetBaseDatabaseLink(BaseDatabaseLink ALink) { FBaseDatabaseLink = std::move(ALink); }
    TZemra_Database *BaseDatabase() const
    {
        if (FBaseDatabaseLink)
            if (TZemra_Database *b = FBaseDatabaseLink())
                return b;
        return const_cast<TZemra_Database *>(this);
    }
    // The execution log of the statements sent for this database.
    db::TSQLSaver &SQLSaver() const { return *FSQLSaver; }
    // The related-checker registry; the update layer makes it on first use.
    std::shared_ptr<update::TZemra_RelatedChecker> &RelatedCheckerSlot() const { return FRelatedChecker; }
    const QString &UserId() const { return FUserId; }
    virtual void SetUserId(const QString &AValue) { FUserId = AValue; }
    // Kept in memory only; never written to a snapshot.
    const QString &Password() const { return FPassword; }
    virtual void SetPassword(const QString &AValue) { FPassword = AValue; }
    const QString &Server() const { return FServer; }
    virtual void SetServer(const QString &AValue) { FServer = AValue; }
    int LastLevel() const { return FLastLevel; }
    void SetLastLevel(int AValue) { FLastLevel = AValue; }
    // Records the deepest level of the tree in LastLevel and returns it.
    int SetLastLevel();
    const QString &SnapShotName() const { return FSnapShotName; }
    void SetSnapShotName(const QString &AValue) { FSnapShotName = AValue; }
    bool IsSnapShot() const { return !FSnapShotName.isEmpty(); }
    bool IsDataBase() const { return FSnapShotName.isEmpty(); }
    bool RunBeforeLoadScript() const { return FRunBeforeLoadScript; }
    void SetRunBeforeLoadScript(bool AValue) { FRunBeforeLoadScript = AValue; }
    QString DBVersion() const { return GetDBVersion(); }
    // The cached version.
    virtual QString GetDBVersion() const { return FDBVersion; }
    void SetDBVersion(const QString &AValue) { FDBVersion = AValue; }
    // The version of the program that built or wrote the tree; a new item
    // gets the running program's version.
    const QString &AppVersion() const { return FAppVersion; }
    void SetAppVersion(const QString &AValue) { FAppVersion = AValue; }

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

    // --- Server questions and statements --------------------------------
    // The abstract root has no server: it answers false, no data set and
    // empty names.
    bool InUse() const { return GetInUse(); }
    virtual bool GetInUse() const { return false; }
    virtual QString GenNewDatabaseName(const QString &AName) { return QString(); }
    virtual QString GetNewObjectName(const QString &AOwner, const QString &ABaseName) { return QString(); }
    virtual bool Drop() { return false; }
    // A query: the last result set of the batch; every statement is logged
    // in SQLSaver. A failure is recorded on its log record and raised again.
    virtual std::unique_ptr<db::DataSet> GetSQLResult(const QString &SQL, const QVariantList &Parameters = {});
    // The named fields of the first row, in the order asked; no data set
    // gives an empty list.
    virtual QVariantList GetSQLResult(const QStringList &AFieldNames, const QString &SQL,
                                      const QVariantList &Parameters = {});
    // A script of batches separated by "Go" lines: true when every batch
    // succeeded (and for an empty script). For statements the program
    // builds: a line of it is never taken as a command.
    virtual bool DoSQL(const QString &SQL);
    // A script the user wrote (an object or type script, the before-load
    // script, a file): as DoSQL, and its command lines ("--<Command>
    // Include FILE") are processed; false when one stopped it.
    virtual bool DoUserScript(const QString &SQL);
    // One batch; true on success, a failure raises.
    virtual bool DoSQL(const QString &SQL, const QVariantList &Parameters);

protected:
    int FViewerIndex = -1;
    viewer::TZemra_ViewerInfo *FViewerInfo = nullptr;
    const TZemra_FetchMembers_BetweenProcessEvent *FViewerProgress = nullptr;
    BaseDatabaseLink FBaseDatabaseLink;
    std::unique_ptr<db::TSQLSaver> FSQLSaver = std::make_unique<db::TSQLSaver>();
    mutable std::shared_ptr<update::TZemra_RelatedChecker> FRelatedChecker;
    QString FUserId = QStringLiteral("?");
    QString FPassword = QStringLiteral("?");
    QString FServer;
    int FLastLevel = 0;
    QString FSnapShotName;
    bool FRunBeforeLoadScript = false;
    mutable QString FDBVersion; // a cache, filled on first request
    QString FAppVersion;
    std::unique_ptr<TZemra_AuxiliaryInfoList> FAuxiliaryInfoList;
    std::unique_ptr<TZemra_BaseItemDBInfos> FOwnDbInfo;
};

class TZemra_SQLServer : public TZemra_Database
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_SQLServer();
    // As the database form, then the connection string is the instance
    // form of CreateConnectionString with every argument "?".
    TZemra_SQLServer(const QString &AName, const QString &AServerName, const QString &AUserId,
                     const QString &APassword);
    // Name, server, user and password taken out of the string; the
    // connection string is AConnectionString exactly.
    static std::unique_ptr<TZemra_SQLServer> CreateFromConnectionString(const QString &AConnectionString);

    // Store the value and clear the connection string, so that the next
    // read builds it from the item's values.
    void SetName(const QString &AValue) override;
    void SetUserId(const QString &AValue) override;
    void SetPassword(const QString &AValue) override;
    void SetServer(const QString &AValue) override;

    // The stored string, or the instance CreateConnectionString with every
    // argument "?" when none is stored.
    QString ConnectionString() const;
    // Closes an open connection, then stores the string.
    void SetConnectionString(const QString &AValue);
    // ConnectionString without its password pairs: the form a snapshot holds.
    QString ConnectionStringWithoutPassword() const;

    const QString &Collation() const { return FCollation; }
    void SetCollation(const QString &AValue) { FCollation = AValue; }
    const QString &fnUpdater_GetNewName_Name() const { return FfnUpdater_GetNewName_Name; }
    void SetfnUpdater_GetNewName_Name(const QString &AValue) { FfnUpdater_GetNewName_Name = AValue; }

    static QString GetDefaultCollation() { return QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"); }

    // The connection dialog's form; AProvider "?" means "SQLOLEDB.1".
    static QString CreateConnectionString(bool AWinUser, const QString &AUser_Id, const QString &APassword,
                                          const QString &AServer_Name, const QString &ADatabase_Name,
                                          const QString &AProvider);
    // Any argument "?" means the item's own value.
    QString CreateConnectionString(const QString &AUser_Id, const QString &APassword,
                                   const QString &AServer_Name, const QString &ADatabase_Name) const;
    // The value after the first occurrence of AKey (which includes its "=")
    // ignoring case, up to the next ";" or the end; empty when absent.
    static QString GetConnectionStringPart(const QString &AKey, const QString &AConnectionString);
    // The value of AKey replaced by NewValue; an empty NewValue removes the
    // key with its value (the ";" before and after stay).
    static QString ReplaceConnectionStringPart(const QString &AConnectionString, const QString &AKey,
                                               const QString &NewValue);
    // The string without its "Password" and "PWD" pairs (each with one ";").
    static QString RemovePasswordPart(const QString &AConnectionString);

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

    // --- Connection and statements (sqlserver.cpp) ----------------------
    ~TZemra_SQLServer() override;
    // The item's connection, made on first use; its string follows
    // ConnectionString. Opened by the first statement that needs it.
    db::Connection &Connection() const;
    bool HasConnection() const { return FConnection != nullptr; }
    // Closes the connection when there is one (an open transaction is
    // rolled back).
    void CloseConnection() const;
    // The before-execute handler the update installs: long time-outs
    // before every statement.
    static void ADOConnection1WillExecute(db::Connection &AConnection, const db::SqlCommand &ACommand);
    void InstallWillExecute() const;

    bool GetExists() const override;
    bool GetInUse() const override;
    QString GetDBVersion() const override;
    QString GenNewDatabaseName(const QString &AName) override;
    QString GetNewObjectName(const QString &AOwner, const QString &ABaseName) override;
    bool Drop() override;
    QString GetSQL_Create() const override;
    QString GetSQL_Drop() const override;

    using TZemra_Database::GetSQLResult;
    using TZemra_Database::DoSQL;
    std::unique_ptr<db::DataSet> GetSQLResult(const QString &SQL, const QVariantList &Parameters = {}) override;
    bool DoSQL(const QString &SQL) override;
    bool DoSQL(const QString &SQL, const QVariantList &Parameters) override;
    bool DoUserScript(const QString &SQL) override;

    // The command processor of scripts: "--<Command> Include FILE" and
    // "--<Command> AddToSnapshot FILE" insert the file's lines at AIndex.
    // Empties ACommand; false for any other command word.
    bool ProcessCommand(QString &ACommand, QString &ASQL, QStringList &ASqlList, int &ASqlListIndex);

private:
    // A statement on a separate connection to the master database, logged.
    db::ExecResult RunOnMaster(const QString &SQL) const;

    // Files included by the running script; bounds a file that includes itself.
    int FIncludesInScript = 0;
    QString FCollation = GetDefaultCollation();
    QString FfnUpdater_GetNewName_Name;
    QString FConnectionString;
    mutable std::unique_ptr<db::Connection> FConnection;
};

} // namespace zemra::model
