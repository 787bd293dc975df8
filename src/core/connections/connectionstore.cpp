// Reading and writing the remembered connections.
#include "connections/connectionstore.h"

#include "connections/hexcodec.h"

#include "db/connstring.h"
#include "model/database.h"

#include <QSettings>

#include <algorithm>

namespace zemra::connections {

namespace {

const QString kGroup = QStringLiteral("ConnectionParam");

// Builds the full path from the root of the settings: number 2 and "Server" give
// "ConnectionParam/2/Server".
QString EntryKey(int number, const char *value)
{
    return kGroup + u'/' + QString::number(number) + u'/' + QLatin1String(value);
}

} // namespace

// Blanks around the arguments and letter case do not count, and a blank provider stands for the
// default one, as in ReadIndex. The user is not compared, so two logins to the same database share
// an entry.
bool ConnectionEntry::Matches(const QString &server, const QString &provider, const QString &database) const
{
    const QString p = provider.trimmed().isEmpty() ? QLatin1String(kDefaultProvider) : provider.trimmed();
    return Server.compare(server.trimmed(), Qt::CaseInsensitive) == 0
           && Provider.compare(p, Qt::CaseInsensitive) == 0
           && Database.compare(database.trimmed(), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<QSettings> OpenProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zemra"),
                                       QStringLiteral("zemra"));
}

ConnectionStore::ConnectionStore() : FSettings(OpenProgramSettings()) {}

ConnectionStore::ConnectionStore(const QString &iniFileName)
    : FSettings(std::make_unique<QSettings>(iniFileName, QSettings::IniFormat))
{
}

ConnectionStore::~ConnectionStore() = default;

QString ConnectionStore::FileName() const { return FSettings->fileName(); }

// A value that is absent, not a number or negative gives 0, so the result need not be the number
// of an existing entry.
int ConnectionStore::LastIdx() const
{
    bool ok = false;
    const int n = ShortHexDecode(FSettings->value(kGroup + QLatin1String("/LastIdx")).toString()).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

void ConnectionStore::SetLastIdx(int number)
{
    FSettings->setValue(kGroup + QLatin1String("/LastIdx"), ShortHexEncode(QString::number(number)));
}

QList<int> ConnectionStore::EntryNumbers() const
{
    FSettings->beginGroup(kGroup);
    const QStringList groups = FSettings->childGroups();
    // The group must be closed again, since EntryKey builds its paths from the root.
    FSettings->endGroup();
    QList<int> r;
    for (const QString &g : groups) {
        bool ok = false;
        // Converting back rejects names such as "007", which would otherwise pass for entry 7.
        const int n = g.toInt(&ok);
        // Only plain decimal names are entries.
        if (ok && n >= 0 && QString::number(n) == g)
            r << n;
    }
    // Sorted as numbers, 2 comes before 10; FindEntry relies on this to answer the lowest match.
    std::sort(r.begin(), r.end());
    return r;
}

ConnectionEntry ConnectionStore::ReadIndex(int number) const
{
    ConnectionEntry e;
    e.Number = number;
    const auto raw = [&](const char *value) { return FSettings->value(EntryKey(number, value)).toString(); };
    // Read without decoding, because the version decides how the other values are decoded.
    e.Version = raw("Version");
    const bool old = IsOldEntryVersion(e.Version);
    const auto decoded = [&](const char *value) { return DecodeEntryValue(raw(value), old); };
    const QString provider = decoded("Provider");
    e.Provider = provider.isEmpty() ? QLatin1String(kDefaultProvider) : provider;
    // Only the exact text "True" counts; anything else, also a missing value, means false.
    e.WinNT = decoded("WinNT") == QLatin1String("True");
    e.UserId = decoded("UserId");
    e.Server = decoded("Server");
    e.Database = decoded("Database");
    e.ConnectionString = decoded("ConnectionString");
    e.Time = decoded("Time");
    // Tests for the key, not the text, so that a stored empty password differs from none.
    // WriteEntry removes this key, so only entries not yet rewritten have it.
    if (FSettings->contains(EntryKey(number, "Password"))) {
        e.HasOldPassword = true;
        e.OldPassword = decoded("Password");
    }
    return e;
}

QList<ConnectionEntry> ConnectionStore::ReadAll() const
{
    QList<ConnectionEntry> r;
    for (int n : EntryNumbers())
        r << ReadIndex(n);
    return r;
}

int ConnectionStore::FindEntry(const QString &server, const QString &provider, const QString &database) const
{
    for (int n : EntryNumbers())
        if (ReadIndex(n).Matches(server, provider, database))
            return n;
    return -1;
}

// Prefers the entry that already matches, else takes the lowest number that is unused or whose
// entry is free. With 0, 1 and 3 occupied the answer is 2. The loop ends because the list of
// numbers is finite.
int ConnectionStore::ChooseEntry(const QString &server, const QString &provider, const QString &database) const
{
    const int match = FindEntry(server, provider, database);
    if (match >= 0)
        return match;
    const QList<int> numbers = EntryNumbers();
    for (int n = 0;; ++n)
        if (!numbers.contains(n) || ReadIndex(n).IsFree())
            return n;
}

// The number argument decides where the values go; entry.Number is ignored.
void ConnectionStore::WriteEntry(int number, const ConnectionEntry &entry)
{
    const auto put = [&](const char *value, const QString &text) {
        FSettings->setValue(EntryKey(number, value), HexEncode(text));
    };
    // Stored as plain text, since ReadIndex needs it before it can decode anything.
    FSettings->setValue(EntryKey(number, "Version"), QStringLiteral(ZEMRA_VERSION_TEXT));
    put("WinNT", entry.WinNT ? QStringLiteral("True") : QStringLiteral("False"));
    put("Provider", entry.Provider.trimmed());
    put("UserId", entry.UserId.trimmed());
    put("Server", entry.Server.trimmed());
    put("Database", entry.Database.trimmed());
    put("ConnectionString", WithoutPassword(entry.ConnectionString));
    put("Time", entry.Time);
    // OldPassword is not written back: a caller that still needs it must take it from ReadIndex
    // before this call.
    FSettings->remove(EntryKey(number, "Password"));
}

// Removing the group's key removes all values below it. Other entries keep their numbers, and
// LastIdx stays as it was.
void ConnectionStore::RemoveEntry(int number) { FSettings->remove(kGroup + u'/' + QString::number(number)); }

void ConnectionStore::RemoveOldPassword(int number) { FSettings->remove(EntryKey(number, "Password")); }

// Writes pending changes to the file and reports how that went; error may be null.
bool ConnectionStore::Sync(QString *error)
{
    FSettings->sync();
    if (FSettings->status() == QSettings::NoError)
        return true;
    if (error)
        *error = FSettings->status() == QSettings::AccessError
                     ? QStringLiteral("Can not write the settings file \"%1\".").arg(FSettings->fileName())
                     : QStringLiteral("The settings file \"%1\" is damaged.").arg(FSettings->fileName());
    return false;
}

QString ConnectionStore::WithoutPassword(const QString &connectionString)
{
    // The removal is checked by parsing the result again. If a password key is still found, the
    // whole string is given up and an empty one returned.
    const QString r = model::TZemra_SQLServer::RemovePasswordPart(connectionString);
    // The connection layer reads the result; it must find no password there.
    for (const db::ConnectionStringPair &p : db::ParseConnectionString(r))
        if (p.Key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
            || p.Key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            return QString();
    return r;
}

// Gives for example "connection 2: sa@srv/Sales". The three texts go in with one arg call, so a
// "%3" inside a user name is not replaced. They are trimmed as in WriteEntry, so the key is the
// same before and after storing; letter case does count.
QString SecretKeyOf(int number, const QString &user, const QString &server, const QString &database)
{
    return QStringLiteral("connection %1: %2@%3/%4").arg(number).arg(user.trimmed(), server.trimmed(), database.trimmed());
}

QString SecretKeyOf(const ConnectionEntry &entry)
{
    // The key contains the number, so entry.Number must be the one the entry is stored under.
    return SecretKeyOf(entry.Number, entry.UserId, entry.Server, entry.Database);
}

} // namespace zemra::connections
