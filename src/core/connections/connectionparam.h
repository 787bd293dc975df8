// The connection parameters the main window keeps between connection
// dialogs: the fields last accepted and the connection string to use.
#pragma once

#include <QString>
#include <QStringList>

namespace zemra::connections {

struct TZemra_ConnectionParam
{
    QString ServerName;
    QString DatabaseName;
    QString UserName;
    QString UserPassword;
    bool WinAuthenticate = false;
    QString Provider;
    QString ConnectionString;

    // Stores the values; the connection string is built from them.
    void Initial(bool AWinAuthenticate, const QString &AServerName, const QString &ADatabaseName,
                 const QString &AUserName, const QString &AUserPassword, const QString &AProvider);
    // The summary lines; the password (also inside the connection string)
    // only when AAddPassword.
    void InitialList(QStringList &AList, bool AAddPassword) const;
};

} // namespace zemra::connections
