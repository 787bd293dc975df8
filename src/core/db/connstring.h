// OLE DB connection strings (the stored and shown form) and their
// translation into ODBC connection strings for the driver.
#pragma once

#include <QList>
#include <QString>

namespace zemra::db {

struct ConnectionStringPair
{
    QString Key;   // as written, trimmed
    QString Value; // unquoted
};

// key=value pairs separated by ";"; a value may be quoted with " or ' (the
// quote doubled inside). Empty segments are skipped.
QList<ConnectionStringPair> ParseConnectionString(const QString &text);
// The value of the last pair whose key equals `key` ignoring case; empty when absent.
QString ConnectionStringValue(const QString &text, const QString &key);
// A value as a pair writes it: bare, or in double quotes (doubled inside)
// when it holds ";", blanks at its ends or starts with a quote or a brace.
QString QuotedConnectionValue(const QString &value);
// True for "SSPI", "true" and "yes" in any letter case (Integrated Security,
// Encrypt and the like).
bool IsTrueConnectionValue(const QString &value);

// The value after the first occurrence of `key` (which includes its "=")
// ignoring case, up to the next ";" or the end; empty when absent.
QString GetConnectionStringPart(const QString &key, const QString &text);
// `text` with the value after `key` replaced by `newValue`; an empty
// `newValue` removes the key with its value (the ";" around it stay).
QString ReplaceConnectionStringPart(const QString &text, const QString &key, const QString &newValue);

// The string with the value of every "Password" or "PWD" pair replaced by
// "***", from its "=" to the next ";" as the parser reads the pair: the
// only form in which a connection string may be shown or put into a message.
QString MaskPassword(const QString &connectionString);
// The password of a connection string: its Password, else its PWD; empty
// when it has none.
QString PasswordOf(const QString &connectionString);
// The text with every occurrence of the password replaced by "***", for a
// message that may quote it. A password of fewer than four characters would
// mangle every word that holds them; the text then stays as it is.
QString HidePassword(const QString &text, const QString &password);

// Host, instance and port of an OLE DB "Data Source": "SRV", "SRV\INST",
// "SRV,1433", "tcp:SRV,1433"; "." and "(local)" are this machine.
struct ServerAddress
{
    QString Host;
    QString Instance;
    int Port = 0; // 0: not given
};
ServerAddress ParseDataSource(const QString &dataSource);

struct OdbcDriver
{
    QString Name;        // registered name or library path
    bool FreeTds = true; // FreeTDS keywords; else Microsoft's driver keywords
};

// The driver of the ZEMRA_ODBC_DRIVER setting, else the FreeTDS driver
// registered in odbcinst.ini, else its library.
OdbcDriver OdbcDriverFromSetting();
// The same decision on given inputs: the setting's text, the text of
// odbcinst.ini and the FreeTDS library path when that file exists.
OdbcDriver ChooseOdbcDriver(const QString &setting, const QString &odbcinstText,
                            const QString &freeTdsLibrary);

// An ODBC value: braced when it holds ";", braces, "=" or blanks at its
// ends, with "}" doubled inside. FreeTDS knows no doubling: its braced
// values stay as they are, and one holding "};" raises EDbError.
QString OdbcValue(const QString &value, bool freeTds);

// The ODBC connection string for an OLE DB one. Provider, Persist Security
// Info and unknown keys are dropped; "Connect Timeout" is a connection
// attribute, not a keyword. "Use Encryption for Data" or "Encrypt" (yes, no,
// strict) and "Trust Server Certificate" become the driver's keywords.
// Raises EDbError for a value the driver can not take.
QString OleDbToOdbc(const QString &oleDbConnectionString, const OdbcDriver &driver);
// The "Connect Timeout" of an OLE DB string in seconds, -1 when not given.
int OleDbConnectTimeout(const QString &oleDbConnectionString);

// Seconds a login waits for the server when the string sets no Connect Timeout.
constexpr int kDefaultLoginTimeout = 15;
// The seconds a login may wait: the string's Connect Timeout (0: no limit),
// else a shorter positive time-out of the connection, else the default.
int LoginTimeout(const QString &oleDbConnectionString, int connectionTimeout);

// False with the reason when the string can not name a server: empty, no
// key=value pair, or no Data Source (nor Server, Address).
bool CheckConnectionString(const QString &oleDbConnectionString, QString *error);

} // namespace zemra::db
