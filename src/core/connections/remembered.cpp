// Remembered connections: saving, forgetting, resolving and reading.
#include "connections/remembered.h"

#include "connections/history.h"

#include "db/connstring.h"
#include "model/database.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

namespace zemra::connections {

// Links three forms of a remembered connection: the connection string, its separate fields and the
// numbered entry in the settings file. Saving writes the entry without the password field and
// sends the password to the secret store under a key built from the entry; forgetting takes both
// away. Resolving goes the other way, from an "@" reference to an entry, then to its password and
// a complete connection string. Old passwords still in the file take precedence over the secret
// store until MoveOldPasswords has moved them. Data link files are read at the end as another
// source of connection strings.
ConnectionFields FieldsOfConnectionString(const QString &connectionString)
{
    ConnectionFields f;
    f.Provider.clear();
    for (const db::ConnectionStringPair &p : db::ParseConnectionString(connectionString)) {
        // Case and runs of blanks in a key do not matter: "User  ID" is read as "user id". When
        // several spellings name the same field, the last pair wins.
        const QString k = p.Key.simplified().toLower();
        if (k == QLatin1String("data source") || k == QLatin1String("server") || k == QLatin1String("address")
            || k == QLatin1String("addr") || k == QLatin1String("network address"))
            f.Server = p.Value;
        else if (k == QLatin1String("initial catalog") || k == QLatin1String("database"))
            f.Database = p.Value;
        else if (k == QLatin1String("user id") || k == QLatin1String("uid"))
            f.UserId = p.Value;
        else if (k == QLatin1String("password") || k == QLatin1String("pwd"))
            f.Password = p.Value;
        else if (k == QLatin1String("provider"))
            f.Provider = p.Value;
        else if (k == QLatin1String("integrated security") || k == QLatin1String("trusted_connection"))
            f.WinNT = db::IsTrueConnectionValue(p.Value);
    }
    // Covers both a string without a provider and one whose provider is blank.
    if (f.Provider.trimmed().isEmpty())
        f.Provider = QLatin1String(kDefaultProvider);
    return f;
}

QString ConnectionStringOfFields(const ConnectionFields &f, bool withDatabase)
{
    // The password is the one text passed on untrimmed, since blanks can be part of it.
    return model::TZemra_SQLServer::CreateConnectionString(f.WinNT, f.UserId.trimmed(), f.Password,
                                                           f.Server.trimmed(),
                                                           withDatabase ? f.Database.trimmed() : QString(),
                                                           f.Provider.trimmed());
}

QString WithPasswordPair(const QString &connectionString, const QString &password)
{
    if (password.isEmpty())
        return connectionString;
    QString r = connectionString.trimmed();
    // "Server=a" and "Server=a;" both end up as "Server=a;Password=...", with a single separator.
    if (!r.isEmpty() && !r.endsWith(u';'))
        r += u';';
    return r + QLatin1String("Password=") + db::QuotedConnectionValue(password);
}

QStringList HistoryRowOf(const ConnectionEntry &e)
{
    // The order of texts is fixed, as readers address them by column number: the server is text 4
    // and so column 5 for HistoryGetValues, the time is column 8. The empty fourth text keeps its
    // place so that the later columns do not shift.
    return {e.WinNT ? QStringLiteral("True") : QStringLiteral("False"), e.Provider, e.UserId, QString(), e.Server,
            e.Database, e.ConnectionString, e.Time};
}

void LoadConnectionHistory(const ConnectionStore &store)
{
    // Each added row goes to the front, so the entry read last comes first in the history.
    for (const ConnectionEntry &e : store.ReadAll())
        if (!e.Server.trimmed().isEmpty())
            AddItemToHistory(kConnectionHistoryKey, HistoryRowOf(e));
}

int RememberConnection(ConnectionStore &store, SecretStore &secrets, const ConnectionFields &f,
                       const QString &connectionString, const QString &time, SecretStore::Done done,
                       QString *syncError)
{
    const int n = store.ChooseEntry(f.Server, f.Provider, f.Database);
    // Must be read before WriteEntry replaces it; its old secret key is needed below.
    const ConnectionEntry before = store.ReadIndex(n);
    ConnectionEntry e;
    e.Number = n;
    e.WinNT = f.WinNT;
    e.Provider = f.Provider.trimmed();
    e.UserId = f.UserId.trimmed();
    e.Server = f.Server.trimmed();
    e.Database = f.Database.trimmed();
    e.ConnectionString = connectionString;
    e.Time = time;
    store.WriteEntry(n, e);
    store.SetLastIdx(n);
    store.Sync(syncError);

    const QString key = SecretKeyOf(e);
    // The key depends on user, server and database, so saving with another user would leave the
    // old secret behind. When the keys are equal nothing is removed here, as that removal could
    // otherwise finish after the write below and delete the new password.
    if (!before.IsFree() && SecretKeyOf(before) != key)
        secrets.Remove(SecretKeyOf(before), [](const SecretResult &) {});
    // Without a password to keep, any secret under this key is removed, so that a later read does
    // not bring back an outdated one. The callback is passed on either way.
    if (!f.WinNT && !f.Password.isEmpty())
        secrets.Write(key, f.Password, std::move(done));
    else
        secrets.Remove(key, std::move(done));
    return n;
}

int ForgetConnection(ConnectionStore &store, SecretStore &secrets, const QString &server, const QString &provider,
                     const QString &database, QString *syncError)
{
    const int n = store.FindEntry(server, provider, database);
    if (n < 0)
        return -1;
    // Read before the entry is removed, because the secret's key is built from its values.
    const ConnectionEntry e = store.ReadIndex(n);
    const bool wasLast = store.LastIdx() == n;
    store.RemoveEntry(n);
    if (wasLast)
        store.SetLastIdx(0);
    store.Sync(syncError);
    secrets.Remove(SecretKeyOf(e), [](const SecretResult &) {});
    return n;
}

void ReadEntryPassword(SecretStore &secrets, const ConnectionEntry &e, SecretStore::Done done)
{
    // An old password is answered at once, before this function returns; only the last branch asks
    // the secret store.
    if (e.HasOldPassword) {
        SecretResult r;
        r.password = e.OldPassword;
        done(r);
        return;
    }
    if (e.WinNT || e.IsFree()) {
        SecretResult none;
        none.status = SecretResult::NotFound;
        done(none);
        return;
    }
    secrets.Read(SecretKeyOf(e), std::move(done));
}

void MoveOldPasswords(const ConnectionStore &store, SecretStore &secrets)
{
    // The callback keeps the file name, not the store, because a write may finish after the
    // caller's store is gone.
    const QString file = store.FileName();
    for (const ConnectionEntry &e : store.ReadAll()) {
        if (!e.HasOldPassword)
            continue;
        const int n = e.Number;
        const QString key = SecretKeyOf(e);
        const auto leaveFile = [file, n, key](const SecretResult &r) {
            // Unless the secret was stored and remembered, the old value stays in the file, so the
            // password is not lost and a later run can try again.
            if (r.status != SecretResult::Ok || !r.remembered)
                return;
            // The file may have changed since: only the same entry loses its value.
            ConnectionStore now(file);
            if (SecretKeyOf(now.ReadIndex(n)) == key) {
                now.RemoveOldPassword(n);
                now.Sync();
            }
        };
        // An empty password has nothing to move, so the callback runs directly without a write.
        if (e.OldPassword.isEmpty())
            leaveFile(SecretResult{});
        else
            secrets.Write(key, e.OldPassword, leaveFile);
    }
}

QString ConnectionStringOfEntry(const ConnectionEntry &e, const QString &password)
{
    // The stored string is preferred because it can hold pairs the separate fields do not cover;
    // the fields are used only when it is blank.
    if (!e.ConnectionString.trimmed().isEmpty())
        return e.WinNT ? e.ConnectionString : WithPasswordPair(e.ConnectionString, password);
    ConnectionFields f;
    f.WinNT = e.WinNT;
    f.Provider = e.Provider;
    f.UserId = e.UserId;
    f.Password = e.WinNT ? QString() : password;
    f.Server = e.Server;
    f.Database = e.Database;
    return ConnectionStringOfFields(f);
}

bool IsConnectionReference(const QString &text) { return text.trimmed().startsWith(u'@'); }

int FindReferencedEntry(const ConnectionStore &store, const QString &reference, QString *error)
{
    const QString ref = reference.trimmed().mid(1);
    const QList<int> numbers = store.EntryNumbers();
    bool isNumber = false;
    // "@3" means entry number 3, while "@3/sales" is no number and means database sales on server
    // 3.
    const int n = ref.toInt(&isNumber);
    if (isNumber) {
        if (numbers.contains(n) && !store.ReadIndex(n).Server.trimmed().isEmpty())
            return n;
        if (error)
            *error = QStringLiteral("no remembered connection %1 (zemra-cli connections lists them).").arg(n);
        return -1;
    }
    // Without a slash the database is empty, and then only entries with an empty database match.
    const qsizetype slash = ref.indexOf(u'/');
    const QString server = slash < 0 ? ref : ref.left(slash);
    const QString database = slash < 0 ? QString() : ref.mid(slash + 1);
    int best = -1;
    QDateTime bestTime;
    for (const ConnectionEntry &e : store.ReadAll()) {
        if (e.Server.compare(server.trimmed(), Qt::CaseInsensitive) != 0
            || e.Database.compare(database.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        const QDateTime t = QDateTime::fromString(e.Time, Qt::ISODate);
        // The first match is taken as it is; a later one replaces it only with a readable time
        // that is newer, or when the best so far has none. If entry 1 has an unreadable time,
        // entry 4 noon and entry 6 eleven o'clock of the same day, entry 4 is chosen. Equal times
        // keep the earlier entry.
        if (best < 0 || (t.isValid() && (!bestTime.isValid() || t > bestTime))) {
            best = e.Number;
            bestTime = t;
        }
    }
    if (best < 0 && error)
        *error = QStringLiteral("no remembered connection to %1/%2 (zemra-cli connections lists them).")
                     .arg(server, database);
    return best;
}

QString ResolveConnectionReference(const ConnectionStore &store, SecretStore &secrets, const QString &reference,
                                   int timeoutMs, QString *error, QString *warning)
{
    const int n = FindReferencedEntry(store, reference, error);
    if (n < 0)
        return QString();
    const ConnectionEntry e = store.ReadIndex(n);
    QString password;
    if (e.HasOldPassword)
        password = e.OldPassword;
    else if (!e.WinNT) {
        // A failed read does not stop the resolving: the string is still returned, without a
        // password, and the warning tells why. An empty result with the error set means that no
        // entry was found.
        const SecretResult r = ReadSecretWaiting(secrets, SecretKeyOf(e), timeoutMs);
        password = r.password;
        if (warning && r.status != SecretResult::Ok)
            *warning = r.status == SecretResult::NotFound
                           ? QStringLiteral("the secret store holds no password for %1.").arg(reference.trimmed())
                           : QStringLiteral("no password for %1 from the secret store: %2")
                                 .arg(reference.trimmed(), r.error);
    }
    return ConnectionStringOfEntry(e, password);
}

QString DataLinkFileName(const QString &connectionString)
{
    // The prefix has ten characters and must stand at the very start, in any letter case: "File
    // Name= a.udl " gives "a.udl". An empty result means that the string names no file.
    if (connectionString.left(10).compare(QLatin1String("FILE NAME="), Qt::CaseInsensitive) != 0)
        return QString();
    return connectionString.mid(10, 260).trimmed();
}

QString ReadDataLinkFile(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Can not read the data link file \"%1\": %2").arg(fileName, f.errorString());
        return QString();
    }
    // At most 1 MiB is read, so a wrongly chosen large file is not loaded whole.
    const QByteArray bytes = f.read(1 << 20);
    QString text;
    // Without a byte order mark, UTF-16 is recognised by a zero second byte: "[" is stored as 5B
    // 00. The mark itself is cut off, as it would otherwise stand before the "[" of the first
    // section.
    if (bytes.startsWith("\xFF\xFE") || (bytes.size() > 1 && bytes[0] != 0 && bytes[1] == 0))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.startsWith("\xFF\xFE") ? bytes.mid(2) : bytes);
    else
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    bool inSection = false;
    for (const QString &raw : text.split(u'\n')) {
        // Trimming also removes the carriage return left by CRLF line ends.
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Skips the comment line that usually stands above the string in such files; the first
        // other line of the section is the result.
        if (inSection && !line.isEmpty() && !line.startsWith(u';'))
            return line;
    }
    if (error)
        *error = QStringLiteral("The data link file \"%1\" holds no connection string.").arg(fileName);
    return QString();
}

} // namespace zemra::connections
