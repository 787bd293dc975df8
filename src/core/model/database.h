// The root of a tree: TZemra_Database and its SQL Server form
// TZemra_SQLServer, with their text fields and the connection-string
// operations that need no server.
#pragma once

#include "db/sqlsaver.h"
#include "model/auxiliaryinfo.h"
#include "model/baseitem.h"

namespace zemra::viewer {
class TZemra_ViewerInfo;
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
    void SetViewerInfo(viewer::TZemra_ViewerInfo *AValue) { FViewerInfo = AValue; }
    // The execution log of the statements sent for this database.
    db::TSQLSaver &SQLSaver() const { return *FSQLSaver; }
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

protected:
    int FViewerIndex = -1;
    viewer::TZemra_ViewerInfo *FViewerInfo = nullptr;
    std::unique_ptr<db::TSQLSaver> FSQLSaver = std::make_unique<db::TSQLSaver>();
    QString FUserId = QStringLiteral("?");
    QString FPassword = QStringLiteral("?");
    QString FServer;
    int FLastLevel = 0;
    QString FSnapShotName;
    bool FRunBeforeLoadScript = false;
    QString FDBVersion;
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
    void SetConnectionString(const QString &AValue) { FConnectionString = AValue; }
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

private:
    QString FCollation = GetDefaultCollation();
    QString FfnUpdater_GetNewName_Name;
    QString FConnectionString;
};

} // namespace zemra::model
