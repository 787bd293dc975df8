// The connection to SQL Server through ODBC (unixODBC with FreeTDS, or
// Microsoft's driver), from the OLE DB connection string.
#pragma once

#include "db/connection.h"
#include "db/connstring.h"

#include <QMutex>

namespace zemra::db {

class OdbcConnection : public Connection
{
public:
    OdbcConnection();
    ~OdbcConnection() override;

    // The driver in use: the setting's choice unless set here.
    const OdbcDriver &Driver() const { return FDriver; }
    void SetDriver(const OdbcDriver &driver) { FDriver = driver; }

    // Strips the driver's leading "[maker][driver][SQL Server]" tags.
    static QString StripDriverPrefixes(const QString &message);

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoBeginTrans() override;
    void DoCommitTrans() override;
    void DoRollbackTrans() override;
    void DoApplyIsolation() override;
    ExecResult DoExecute(const SqlCommand &command) override;
    void DoCancel() override;

private:
    void SetAutoCommit(bool on);

    OdbcDriver FDriver;
    void *FEnv = nullptr; // SQLHENV
    void *FDbc = nullptr; // SQLHDBC
    QMutex FActiveLock;
    void *FActive = nullptr; // the SQLHSTMT now executing, for a cancel
};

} // namespace zemra::db
