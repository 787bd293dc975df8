// Remembered connections as the connection dialog and the command line use
// them: the history rows of the stored entries, saving an accepted
// connection with its password in the secret store, forgetting one,
// connection strings of entries ("@N", "@SERVER/DATABASE"), and the fields
// a connection string names.
#pragma once

#include "connections/connectionstore.h"
#include "connections/secretstore.h"

#include <QString>
#include <QStringList>

namespace zemra::connections {

// The history of the connection dialog; a row's texts: WinNT ("True" or
// "False"), provider, user, password (always empty: passwords stay in the
// secret store), server, database, connection string, time.
inline const QString kConnectionHistoryKey = QStringLiteral("Zemra_GetConnectionParam.ConnectionString");
enum ConnectionHistoryText { chWinNT, chProvider, chUserId, chPassword, chServer, chDatabase, chConnection, chTime };

// What a connection names, as the dialog's fields show it.
struct ConnectionFields
{
    bool WinNT = false;
    QString Provider = QLatin1String(kDefaultProvider);
    QString UserId;
    QString Password;
    QString Server;
    QString Database;
};

// The fields of an OLE DB connection string, read as the connection layer
// reads it (quoted values, the last pair of a key wins, its other names);
// a blank provider is "SQLOLEDB.1".
ConnectionFields FieldsOfConnectionString(const QString &connectionString);
// The connection string of fields (the connection layer's form).
QString ConnectionStringOfFields(const ConnectionFields &fields, bool withDatabase = true);
// The string with a "Password" pair added (quoted as needed).
QString WithPasswordPair(const QString &connectionString, const QString &password);

QStringList HistoryRowOf(const ConnectionEntry &entry);
// Adds every stored entry that names a server to the history, by number.
void LoadConnectionHistory(const ConnectionStore &store);

// Saves an accepted connection into the entry of its server, provider and
// database (else the lowest free one), makes it the last one, and puts the
// password into the secret store (or removes it there when there is none).
// `done` tells what became of the password. Returns the entry's number;
// `syncError` tells of a settings file that could not be written.
int RememberConnection(ConnectionStore &store, SecretStore &secrets, const ConnectionFields &fields,
                       const QString &connectionString, const QString &time, SecretStore::Done done,
                       QString *syncError = nullptr);
// Deletes the first entry of that server, provider and database with its
// password; "LastIdx" becomes 0 when it was the last one. The entry's
// number, or -1 when none matched.
int ForgetConnection(ConnectionStore &store, SecretStore &secrets, const QString &server, const QString &provider,
                     const QString &database, QString *syncError = nullptr);
// The password of an entry: an old entry's own, else the secret store's.
void ReadEntryPassword(SecretStore &secrets, const ConnectionEntry &entry, SecretStore::Done done);
// Moves the passwords of old entries into the secret store; each leaves
// the settings file once the store holds it.
void MoveOldPasswords(const ConnectionStore &store, SecretStore &secrets);

// The connection string of an entry with its password.
QString ConnectionStringOfEntry(const ConnectionEntry &entry, const QString &password);

// "@N" or "@SERVER/DATABASE".
bool IsConnectionReference(const QString &text);
// The entry a reference names (for a server and database: the most recent
// one); -1 with a message when none.
int FindReferencedEntry(const ConnectionStore &store, const QString &reference, QString *error);
// The connection string of the entry a reference names, with its password
// from the secret store (waiting at most timeoutMs: command line only).
// Empty with a message when the reference names no entry; `warning` tells
// why a password the entry needs could not be had.
QString ResolveConnectionReference(const ConnectionStore &store, SecretStore &secrets, const QString &reference,
                                   int timeoutMs, QString *error, QString *warning = nullptr);

// The data-link file that an edited string of the form "FILE NAME=path"
// names; empty for any other string.
QString DataLinkFileName(const QString &connectionString);
// The connection string of a data-link file (UTF-16LE or UTF-8 text with
// an "[oledb]" section); empty with a message on failure.
QString ReadDataLinkFile(const QString &fileName, QString *error);

} // namespace zemra::connections
