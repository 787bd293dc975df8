// The connection parameters record.
#include "connections/connectionparam.h"

#include "connections/connectionstore.h"

#include "model/database.h"

namespace zemra::connections {

// The connection string is computed once, here: changing a field afterwards does not update it.
void TZemra_ConnectionParam::Initial(bool AWinAuthenticate, const QString &AServerName, const QString &ADatabaseName,
                                     const QString &AUserName, const QString &AUserPassword,
                                     const QString &AProvider)
{
    WinAuthenticate = AWinAuthenticate;
    ServerName = AServerName;
    DatabaseName = ADatabaseName;
    UserName = AUserName;
    UserPassword = AUserPassword;
    Provider = AProvider;
    // The user and password come before the server and database here, unlike in Initial; all are
    // strings, so the compiler would not notice a swap.
    ConnectionString = model::TZemra_SQLServer::CreateConnectionString(AWinAuthenticate, AUserName, AUserPassword,
                                                                       AServerName, ADatabaseName, AProvider);
}

void TZemra_ConnectionParam::InitialList(QStringList &AList, bool AAddPassword) const
{
    AList.clear();
    AList << QLatin1String("Server:") + ServerName;
    // Under Windows authentication neither user nor password gets a line, even with AAddPassword.
    if (WinAuthenticate) {
        AList << QStringLiteral("Windows Authentication");
    } else {
        AList << QLatin1String("User Name:") + UserName;
        if (AAddPassword)
            AList << QLatin1String("Password:") + UserPassword;
    }
    // WithoutPassword answers an empty string when it cannot remove the password, and the last
    // line then has only its label.
    AList << QLatin1String("Database:") + DatabaseName << QLatin1String("Provider:") + Provider
          << QLatin1String("ConnectionString:")
                 + (AAddPassword ? ConnectionString : ConnectionStore::WithoutPassword(ConnectionString));
}

} // namespace zemra::connections
