// The remembered connections in the program's per-user settings file
// (QSettings, INI form): the group "ConnectionParam" with "LastIdx" in the
// short hex form and one numbered group per entry, its values in the hex
// form (the short hex form for entries of older versions). No password is
// ever written; an old entry's "Password" is still read.
#pragma once

#include <QList>
#include <QString>

#include <memory>

class QSettings;

namespace zemra::connections {

inline constexpr const char *kDefaultProvider = "SQLOLEDB.1";

struct ConnectionEntry
{
    int Number = -1;
    QString Version;  // of the program that wrote it; empty: a free entry
    bool WinNT = false;
    QString Provider = QLatin1String(kDefaultProvider);
    QString UserId;
    QString Server;
    QString Database;
    QString ConnectionString; // without its password pairs
    QString Time;             // ISO 8601, or an older entry's own text
    // A password written by an older version, in its hex form.
    bool HasOldPassword = false;
    QString OldPassword;

    bool IsFree() const { return Version.isEmpty(); }
    // Server, provider and database equal without regard to letter case.
    bool Matches(const QString &server, const QString &provider, const QString &database) const;
};

// The program's own settings file: QSettings(IniFormat, UserScope, "Zemra",
// "zemra"); connections, window state and recent files all live in it.
std::unique_ptr<QSettings> OpenProgramSettings();

class ConnectionStore
{
public:
    // The program's own file (OpenProgramSettings).
    ConnectionStore();
    // A given INI file.
    explicit ConnectionStore(const QString &iniFileName);
    ~ConnectionStore();
    ConnectionStore(const ConnectionStore &) = delete;
    ConnectionStore &operator=(const ConnectionStore &) = delete;

    QString FileName() const;

    // 0 when missing or not a number.
    int LastIdx() const;
    void SetLastIdx(int number);

    // The numbers of the entries present, ascending (gaps stay gaps).
    QList<int> EntryNumbers() const;
    // A missing entry reads as a free one.
    ConnectionEntry ReadIndex(int number) const;
    // Every entry present, by number.
    QList<ConnectionEntry> ReadAll() const;

    // The first entry of that server, provider and database; -1 when none.
    int FindEntry(const QString &server, const QString &provider, const QString &database) const;
    // The entry a save uses: the matching one, else the lowest free one
    // (an unused number or an entry without version).
    int ChooseEntry(const QString &server, const QString &provider, const QString &database) const;

    // Writes every value of the entry with this program's version, and
    // drops an old "Password" value.
    void WriteEntry(int number, const ConnectionEntry &entry);
    void RemoveEntry(int number);
    void RemoveOldPassword(int number);

    // Writes to disk; false with the reason when that failed.
    bool Sync(QString *error = nullptr);

    // The text a stored connection string keeps: every "Password" and
    // "PWD" pair left out; empty when the string can not be cleaned.
    static QString WithoutPassword(const QString &connectionString);

private:
    std::unique_ptr<QSettings> FSettings;
};

// The secret store's key of an entry's password.
QString SecretKeyOf(int number, const QString &user, const QString &server, const QString &database);
QString SecretKeyOf(const ConnectionEntry &entry);

} // namespace zemra::connections
