// Connection string parsing, masking and the OLE DB to ODBC translation.
#include "db/connstring.h"

#include "db/dberror.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zemra::db {

namespace {

// One key=value pair of a string with the span of its value.
struct PairSpan
{
    QString key;
    QString value;
    // Positions in the scanned string, the end exclusive, quotes and blanks included: in
    // "PWD=ab;X=1" the value spans 4 to 6. MaskPassword cuts by them.
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// Splits OLE DB ("..." or '...' values, quote doubled) and ODBC ({...} values,
// "}}" inside) strings alike.
QList<PairSpan> ScanPairs(const QString &s)
{
    QList<PairSpan> r;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        // A ";" before the next "=" ends a segment that has no value: in "abc;Server=x" the ";" is
        // at 3 and the "=" at 10, so scanning goes on at 4. Without this the key would read
        // "abc;Server".
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a segment without "="
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        PairSpan p;
        p.key = s.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        // Blanks are skipped only to see whether a quote follows; an unquoted value is still taken
        // from right after the "=" and trimmed.
        while (j < n && s[j].isSpace() && s[j] != QLatin1Char(';'))
            ++j;
        const QChar open = j < n ? s[j] : QChar();
        // A quote closes with itself, a brace with its counterpart. At the end of the string open
        // is a null character, which matches no quote, so "Server=" takes the unquoted branch and
        // gives an empty value.
        const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
        if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('{')) {
            p.valueStart = eq + 1; // the blanks before the quote belong to the value's span
            qsizetype k = j + 1;
            QString v;
            // A ";" or "=" in here is plain text; only a single closing character ends the value.
            // When there is none, k reaches n and the value takes the rest of the string.
            for (; k < n; ++k) {
                if (s[k] == close) {
                    // A doubled closing character stands for one: "a""b" in double quotes reads as
                    // a"b. The extra step of k passes over the second one.
                    if (k + 1 < n && s[k + 1] == close) {
                        v += close;
                        ++k;
                        continue;
                    }
                    break;
                }
                v += s[k];
            }
            p.value = v;
            // Text after the closing quote is dropped from the value but
            // belongs to the pair: its span runs to the next ";".
            const qsizetype next = s.indexOf(QLatin1Char(';'), qMin(k + 1, n));
            p.valueEnd = next < 0 ? n : next;
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype end = semi < 0 ? n : semi;
            p.valueStart = eq + 1;
            p.valueEnd = end;
            p.value = s.mid(eq + 1, end - eq - 1).trimmed();
            i = end + 1;
        }
        // A pair without a key, such as "=x", is dropped, but i has already moved past it.
        if (!p.key.isEmpty())
            r << p;
    }
    return r;
}

} // namespace

QList<ConnectionStringPair> ParseConnectionString(const QString &text)
{
    QList<ConnectionStringPair> r;
    for (const PairSpan &p : ScanPairs(text))
        r << ConnectionStringPair{p.key, p.value};
    return r;
}

// The last pair of a key wins, whatever its case: "Server=a;server=b" gives b, and a later empty
// pair gives an empty value. An absent key and an empty value look the same to the caller.
QString ConnectionStringValue(const QString &text, const QString &key)
{
    QString v;
    for (const PairSpan &p : ScanPairs(text))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            v = p.value;
    return v;
}

QString QuotedConnectionValue(const QString &value)
{
    // A value stays bare when ScanPairs reads it back unchanged. Only a first character can open a
    // quote, so a"b needs none; a;b"c does and becomes "a;b""c". Outer blanks need quotes because
    // unquoted values are trimmed.
    if (!value.contains(u';') && value == value.trimmed() && !value.startsWith(u'"') && !value.startsWith(u'\'')
        && !value.startsWith(u'{'))
        return value;
    return u'"' + QString(value).replace(u'"', QLatin1String("\"\"")) + u'"';
}

bool IsTrueConnectionValue(const QString &value)
{
    return value.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString GetConnectionStringPart(const QString &key, const QString &text)
{
    // Searches the text rather than the pairs, so key has to bring its own "=": "Server=" in
    // "Server=a;X=1" gives a. The first occurrence counts, quotes are not interpreted and nothing
    // is trimmed.
    const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0 || key.isEmpty())
        return {};
    const qsizetype from = at + key.size();
    const qsizetype end = text.indexOf(QLatin1Char(';'), from);
    return text.mid(from, end < 0 ? -1 : end - from);
}

QString ReplaceConnectionStringPart(const QString &text, const QString &key, const QString &newValue)
{
    const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
    // A key that does not occur is not added; the text comes back unchanged.
    if (at < 0 || key.isEmpty())
        return text;
    const qsizetype from = at + key.size();
    const qsizetype end = text.indexOf(QLatin1Char(';'), from);
    const QString rest = end < 0 ? QString() : text.mid(end);
    // An empty value takes the key out as well but leaves the ";" behind it: "B=" in "A=1;B=2;C=3"
    // gives "A=1;;C=3". ScanPairs skips the empty segment.
    if (newValue.isEmpty())
        return text.left(at) + rest;
    return text.left(from) + newValue + rest;
}

QString MaskPassword(const QString &connectionString)
{
    QString r = connectionString;
    const QList<PairSpan> pairs = ScanPairs(connectionString);
    // Back to front so that the earlier spans stay valid.
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        const bool secret = it->key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
                            || it->key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
        // Each matching pair is masked, not just the one that wins. The span covers the quotes, so
        // Password="a;b";X=1 becomes Password=***;X=1. An empty value stays empty and shows that
        // no password is set.
        if (secret && it->valueEnd > it->valueStart)
            r.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("***"));
    }
    return r;
}

QString PasswordOf(const QString &connectionString)
{
    QString p = ConnectionStringValue(connectionString, QStringLiteral("Password"));
    // PWD counts only when Password is missing or empty, wherever the two stand in the string.
    if (p.isEmpty())
        p = ConnectionStringValue(connectionString, QStringLiteral("PWD"));
    return p;
}

QString HidePassword(const QString &text, const QString &password)
{
    // An empty or very short password would match all over unrelated text, so below four
    // characters the text is returned as it is.
    return password.size() < 4 ? text : QString(text).replace(password, QLatin1String("***"));
}

// Takes the address apart from the outside in: tcp:db1\sql2,1444 loses its prefix, then gives port
// 1444, then instance sql2, and leaves host db1.
ServerAddress ParseDataSource(const QString &dataSource)
{
    ServerAddress a;
    QString s = dataSource.trimmed();
    if (s.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        s = s.mid(4).trimmed();
    // The port is cut off before the instance is looked for, or it would end up in the instance
    // name.
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = s.mid(comma + 1).trimmed().toInt(&ok);
        // A port that is no number or lies outside 1 to 65535 is not taken over, yet its text is
        // still cut off: "db1,abc" gives host db1.
        if (ok && port > 0 && port < 65536)
            a.Port = port;
        s = s.left(comma).trimmed();
    }
    const qsizetype slash = s.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        a.Instance = s.mid(slash + 1).trimmed();
        s = s.left(slash).trimmed();
    }
    // Done last, so that .\X also becomes localhost, with instance X.
    if (s == QLatin1String(".") || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 || s.isEmpty())
        s = QStringLiteral("localhost");
    a.Host = s;
    return a;
}

// The keys that name the server.
static bool IsServerKey(const QString &key)
{
    // Inner runs of blanks shrink to one, so "Data  Source" is recognized too.
    const QString k = key.simplified().toLower();
    return k == QLatin1String("data source") || k == QLatin1String("server") || k == QLatin1String("address")
           || k == QLatin1String("addr") || k == QLatin1String("network address");
}

static bool LooksLikeFreeTds(const QString &text)
{
    return text.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("freetds"), Qt::CaseInsensitive);
}

OdbcDriver ChooseOdbcDriver(const QString &setting, const QString &odbcinstText, const QString &freeTdsLibrary)
{
    // Sections of odbcinst.ini with their Driver= library.
    QList<QPair<QString, QString>> sections;
    for (const QString &raw : odbcinstText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            sections.append({line.mid(1, line.size() - 2).trimmed(), QString()});
        else if (!sections.isEmpty() && line.startsWith(QLatin1String("Driver"), Qt::CaseInsensitive)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The whole key must be Driver: a line such as "Driver64 = ..." also passes the prefix
            // test above but must not replace the library.
            if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
                sections.last().second = line.mid(eq + 1).trimmed();
        }
    }
    const QString wanted = setting.trimmed();
    if (!wanted.isEmpty()) {
        // A setting is used as given, even when no section has that name. The sections only tell
        // whether it is FreeTDS: a neutral name whose Driver line points to libtdsodbc.so still
        // gets the FreeTDS form of the string.
        bool freeTds = LooksLikeFreeTds(wanted);
        for (const auto &s : sections)
            if (s.first.compare(wanted, Qt::CaseInsensitive) == 0)
                freeTds = freeTds || LooksLikeFreeTds(s.second);
        return {wanted, freeTds};
    }
    // Without a setting only FreeTDS is picked, the first such section in file order. Another
    // registered driver has to be named in the setting.
    for (const auto &s : sections)
        if (LooksLikeFreeTds(s.second) || LooksLikeFreeTds(s.first))
            return {s.first, true};
    // With no matching section the library's path serves as the driver name; OleDbToOdbc tells it
    // from a registered name by its slash.
    return {freeTdsLibrary.isEmpty() ? QStringLiteral("FreeTDS") : freeTdsLibrary, true};
}

OdbcDriver OdbcDriverFromSetting()
{
    QString ini;
    QFile f(QStringLiteral("/etc/odbcinst.ini"));
    // A file that can not be opened counts as one without sections, which leaves the library paths
    // below.
    if (f.open(QIODevice::ReadOnly))
        ini = QString::fromUtf8(f.readAll());
    QString lib;
    for (const char *p : {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
                          "/usr/lib/odbc/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so"}) {
        if (QFileInfo::exists(QString::fromLatin1(p))) {
            lib = QString::fromLatin1(p);
            break;
        }
    }
    // An unset variable reads as empty, which makes ChooseOdbcDriver choose by itself.
    return ChooseOdbcDriver(qEnvironmentVariable("ZEMRA_ODBC_DRIVER"), ini, lib);
}

QString OdbcValue(const QString &value, bool freeTds)
{
    // Characters with a meaning in an ODBC string, or a blank at either end, call for braces;
    // other values go through unchanged.
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    if (!freeTds) {
        QString v = value;
        // Doubled so that the driver does not take it for the end of the value: a}b is sent as
        // {a}}b}.
        v.replace(QLatin1String("}"), QLatin1String("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    // FreeTDS reads a braced value up to the first "}" that a ";" or the end
    // follows, and knows no escape.
    if (!value.contains(QLatin1String("};")))
        return QLatin1Char('{') + value + QLatin1Char('}');
    // Sent anyway, the value would end at the "};" and its rest would be read as further pairs.
    // The message does not quote the value, which may be a password.
    throw EDbError(QStringLiteral("A connection value holds \"};\", which the FreeTDS driver can not take."));
}

// Collects the known settings from all pairs first, then writes them in the driver's dialect. A
// server that is missing ends up as localhost through ParseDataSource, so callers that need a
// named one have CheckConnectionString.
QString OleDbToOdbc(const QString &oleDb, const OdbcDriver &driver)
{
    QString server, database, user, password, app, wsid, encrypt, trustCertificate;
    bool integrated = false;
    // Different names of one setting share a variable, so the last pair wins among them:
    // "Server=a;Data Source=b" connects to b. Keys not listed here are dropped rather than passed
    // on.
    for (const ConnectionStringPair &p : ParseConnectionString(oleDb)) {
        const QString k = p.Key.simplified().toLower();
        if (IsServerKey(p.Key))
            server = p.Value;
        else if (k == QLatin1String("initial catalog") || k == QLatin1String("database"))
            database = p.Value;
        else if (k == QLatin1String("user id") || k == QLatin1String("uid"))
            user = p.Value;
        else if (k == QLatin1String("password") || k == QLatin1String("pwd"))
            password = p.Value;
        else if (k == QLatin1String("integrated security") || k == QLatin1String("trusted_connection"))
            integrated = IsTrueConnectionValue(p.Value);
        else if (k == QLatin1String("application name"))
            app = p.Value;
        else if (k == QLatin1String("workstation id"))
            wsid = p.Value;
        else if (k == QLatin1String("use encryption for data") || k == QLatin1String("encrypt"))
            encrypt = p.Value.trimmed().toLower();
        else if (k == QLatin1String("trust server certificate") || k == QLatin1String("trustservercertificate"))
            trustCertificate = p.Value.trimmed().toLower();
    }
    // Encryption as asked: "strict" passes on as it stands (a driver that
    // does not offer it refuses the connection rather than encrypting less).
    enum class Encrypt { Default, Off, Require, Strict } encryption = Encrypt::Default;
    const auto isYes = [](const QString &v) {
        return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("mandatory")
               || v == QLatin1String("1");
    };
    const auto isNo = [](const QString &v) {
        return v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("optional")
               || v == QLatin1String("0");
    };
    // An absent or empty value keeps Default. Any other unknown word raises an error, so a typing
    // mistake is not taken for the default.
    if (isYes(encrypt))
        encryption = Encrypt::Require;
    else if (isNo(encrypt))
        encryption = Encrypt::Off;
    else if (encrypt == QLatin1String("strict"))
        encryption = Encrypt::Strict;
    else if (!encrypt.isEmpty())
        throw EDbError(QStringLiteral("Encrypt must be yes, no or strict, not \"%1\".").arg(encrypt));
    const ServerAddress a = ParseDataSource(server);
    QStringList parts;
    const auto value = [&driver](const QString &v) { return OdbcValue(v, driver.FreeTds); };
    // A registered name is braced as usual; a library path only when it must be.
    const bool path = driver.Name.contains(QLatin1Char('/'));
    parts << QStringLiteral("DRIVER=")
                 + (path ? value(driver.Name)
                         : QLatin1Char('{') + QString(driver.Name).replace(QLatin1String("}"), QLatin1String("}}"))
                               + QLatin1Char('}'));
    if (driver.FreeTds) {
        QString host = a.Host;
        // A port already identifies the instance, so with both given the instance is left out:
        // db1\sql2,1444 becomes SERVER=db1 and PORT=1444, while db1\sql2 alone stays in SERVER.
        if (!a.Instance.isEmpty() && a.Port == 0)
            host += QLatin1Char('\\') + a.Instance;
        parts << QStringLiteral("SERVER=") + value(host);
        if (a.Port)
            parts << QStringLiteral("PORT=%1").arg(a.Port);
    } else {
        // Here the port goes into the server value itself: db1\sql2,1444 becomes tcp:db1,1444,
        // again without the instance.
        QString host = a.Host;
        if (a.Port)
            host = QStringLiteral("tcp:%1,%2").arg(host).arg(a.Port);
        else if (!a.Instance.isEmpty())
            host += QLatin1Char('\\') + a.Instance;
        parts << QStringLiteral("SERVER=") + value(host);
    }
    if (!database.isEmpty())
        parts << QStringLiteral("DATABASE=") + value(database);
    // An integrated login leaves out the user and password even when the string names them.
    if (integrated) {
        parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        if (!user.isEmpty())
            parts << QStringLiteral("UID=") + value(user);
        if (!password.isEmpty())
            parts << QStringLiteral("PWD=") + value(password);
    }
    if (!app.isEmpty())
        parts << QStringLiteral("APP=") + value(app);
    if (!wsid.isEmpty())
        parts << QStringLiteral("WSID=") + value(wsid);
    if (driver.FreeTds) {
        // FreeTDS requests encryption by default; its certificate check is
        // set in freetds.conf ("ca file", "check certificate hostname").
        if (encryption == Encrypt::Require)
            parts << QStringLiteral("Encryption=require");
        else if (encryption == Encrypt::Strict)
            parts << QStringLiteral("Encryption=strict");
        parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    } else {
        // With no Encrypt given nothing is written, and the driver's own default applies.
        if (encryption != Encrypt::Default)
            parts << QStringLiteral("Encrypt=")
                         + (encryption == Encrypt::Require  ? QLatin1String("yes")
                            : encryption == Encrypt::Strict ? QLatin1String("strict")
                                                            : QLatin1String("no"));
        // Only a clear yes is passed on; other words are ignored here, not refused as for Encrypt.
        if (isYes(trustCertificate))
            parts << QStringLiteral("TrustServerCertificate=yes");
    }
    return parts.join(QLatin1Char(';'));
}

bool CheckConnectionString(const QString &oleDb, QString *error)
{
    QString why;
    if (oleDb.trimmed().isEmpty())
        why = QStringLiteral("the connection string is empty.");
    else if (ParseConnectionString(oleDb).isEmpty())
        why = QStringLiteral("the connection string holds no key=value pair.");
    else {
        QString server;
        for (const ConnectionStringPair &p : ParseConnectionString(oleDb))
            if (IsServerKey(p.Key))
                server = p.Value;
        // The last server key counts, as in OleDbToOdbc, so "Server=a;Server=" is refused. The
        // check is needed because ParseDataSource would turn a blank server into localhost; "."
        // passes.
        if (server.trimmed().isEmpty())
            why = QStringLiteral("the connection string names no server (Data Source=host or host,port).");
    }
    if (!why.isEmpty() && error)
        *error = why;
    // The text is written only on failure, and error may be null when the caller wants just the
    // answer.
    return why.isEmpty();
}

int LoginTimeout(const QString &oleDb, int connectionTimeout)
{
    const int given = OleDbConnectTimeout(oleDb);
    // A time-out in the string wins over the property, 0 included.
    if (given >= 0)
        return given;
    // The property can only shorten the default. 0, which means no limit, and very long values
    // such as kLongTimeout fall through to kDefaultLoginTimeout, so an unreachable server is still
    // given up on.
    if (connectionTimeout > 0 && connectionTimeout < kDefaultLoginTimeout)
        return connectionTimeout;
    return kDefaultLoginTimeout;
}

int OleDbConnectTimeout(const QString &oleDb)
{
    // "Connect Timeout" is asked first and wins regardless of position. A value that is negative
    // or no number counts as not given, so the other key gets its turn; -1 tells the caller that
    // neither helped.
    for (const char *key : {"Connect Timeout", "Connection Timeout"}) {
        const QString v = ConnectionStringValue(oleDb, QString::fromLatin1(key));
        bool ok = false;
        const int t = v.toInt(&ok);
        if (ok && t >= 0)
            return t;
    }
    return -1;
}

} // namespace zemra::db
