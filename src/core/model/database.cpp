// Database items: their fields, snapshot attributes and connection strings.
#include "model/database.h"

#include "model/snapshot.h"

#include "db/connstring.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_Database, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_SQLServer, TZemra_Database)

TZemra_Database::TZemra_Database()
    : FAppVersion(QStringLiteral(ZEMRA_VERSION_TEXT)),
      FAuxiliaryInfoList(std::make_unique<TZemra_AuxiliaryInfoList>()),
      FOwnDbInfo(std::make_unique<TZemra_BaseItemDBInfos>())
{
    FOwnDbInfo->FDatabase = this;
    FDbInfo = FOwnDbInfo.get();
}

TZemra_Database::TZemra_Database(const QString &AName, const QString &AServerName, const QString &AUserId,
                                 const QString &APassword)
    : TZemra_Database()
{
    InitNameSchema(AName, QString());
    FServer = AServerName;
    FUserId = AUserId;
    FPassword = APassword;
}

TZemra_Database::~TZemra_Database()
{
    // The tree goes first so that the auxiliary objects of its items leave
    // the list while it still exists.
    FItems.clear();
    FAuxiliaryInfo.reset();
}

static int deepestLevel(const TZemra_BaseItem *AItem, int ALevel)
{
    int r = ALevel;
    for (int i = 0; i < AItem->Count(); ++i)
        if (const TZemra_BaseItem *c = AItem->Items(i))
            r = std::max(r, deepestLevel(c, ALevel + 1));
    return r;
}

int TZemra_Database::SetLastLevel()
{
    FLastLevel = deepestLevel(this, 0);
    return FLastLevel;
}

QString TZemra_Database::GetToString_FixedFields() const
{
    QString r = TZemra_BaseItem::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("UserId"), FUserId);
    // The password is never written.
    AppendAtt(r, QStringLiteral("Server"), FServer);
    AppendAtt(r, QStringLiteral("LastLevel"), IntText(FLastLevel));
    AppendAtt(r, QStringLiteral("DBVersion"), FDBVersion);
    // A snapshot names the program that wrote it, whatever built the tree.
    AppendAtt(r, QStringLiteral("AppVersion"), QStringLiteral(ZEMRA_VERSION_TEXT));
    return r;
}

void TZemra_Database::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_BaseItem::SetFromString_FixedFields(AttNodes);
    SetUserId(AttNodes.Value("UserId"));
    SetPassword(AttNodes.Value("Password"));
    SetServer(AttNodes.Value("Server"));
    FLastLevel = AttNodes.Int("LastLevel", 0);
    // The viewer keeps a table per level.
    if (FLastLevel < 0 || FLastLevel > Zemra_MaxTreeDepth)
        throw EZemra_Error(QStringLiteral("LastLevel %1 is not a level a tree can have (0 to %2).")
                               .arg(FLastLevel)
                               .arg(Zemra_MaxTreeDepth));
    FDBVersion = AttNodes.Value("DBVersion");
    FAppVersion = AttNodes.Value("AppVersion");
}

// --- TZemra_SQLServer ---------------------------------------------------------

TZemra_SQLServer::TZemra_SQLServer() = default;

TZemra_SQLServer::TZemra_SQLServer(const QString &AName, const QString &AServerName, const QString &AUserId,
                                   const QString &APassword)
    : TZemra_Database(AName, AServerName, AUserId, APassword)
{
    const QString q = QStringLiteral("?");
    FConnectionString = CreateConnectionString(q, q, q, q);
}

// A value as a connection string holds it: in double quotes (doubled
// inside) when it has a ";", blanks at its ends or an opening quote or
// brace, so that a password such as "x;Data Source=y" stays one value.
static QString pairValue(const QString &AValue)
{
    if (!AValue.contains(u';') && AValue == AValue.trimmed() && !AValue.startsWith(u'"')
        && !AValue.startsWith(u'\'') && !AValue.startsWith(u'{'))
        return AValue;
    return u'"' + QString(AValue).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The value of the first pair named AKey (which ends with "="), unquoted.
// Unlike a plain text search, a key inside another, quoted value is no match.
static QString unquotedPart(const QString &AKey, const QString &AConnectionString)
{
    const QString key = AKey.left(AKey.size() - 1).trimmed();
    for (const db::ConnectionStringPair &p : db::ParseConnectionString(AConnectionString))
        if (p.Key.compare(key, Qt::CaseInsensitive) == 0)
            return p.Value;
    return QString();
}

std::unique_ptr<TZemra_SQLServer> TZemra_SQLServer::CreateFromConnectionString(const QString &AConnectionString)
{
    auto r = std::make_unique<TZemra_SQLServer>(unquotedPart(QStringLiteral("initial catalog="), AConnectionString),
                                                unquotedPart(QStringLiteral("data source="), AConnectionString),
                                                unquotedPart(QStringLiteral("user id="), AConnectionString),
                                                unquotedPart(QStringLiteral("password="), AConnectionString));
    r->FConnectionString = AConnectionString;
    return r;
}

void TZemra_SQLServer::SetName(const QString &AValue)
{
    TZemra_Database::SetName(AValue);
    FConnectionString.clear();
    CloseConnection();
}

void TZemra_SQLServer::SetUserId(const QString &AValue)
{
    TZemra_Database::SetUserId(AValue);
    FConnectionString.clear();
    CloseConnection();
}

void TZemra_SQLServer::SetPassword(const QString &AValue)
{
    TZemra_Database::SetPassword(AValue);
    FConnectionString.clear();
    CloseConnection();
}

void TZemra_SQLServer::SetServer(const QString &AValue)
{
    TZemra_Database::SetServer(AValue);
    FConnectionString.clear();
    CloseConnection();
}

QString TZemra_SQLServer::ConnectionString() const
{
    if (!FConnectionString.isEmpty())
        return FConnectionString;
    const QString q = QStringLiteral("?");
    return CreateConnectionString(q, q, q, q);
}

QString TZemra_SQLServer::ConnectionStringWithoutPassword() const { return RemovePasswordPart(ConnectionString()); }

QString TZemra_SQLServer::CreateConnectionString(bool AWinUser, const QString &AUser_Id, const QString &APassword,
                                                 const QString &AServer_Name, const QString &ADatabase_Name,
                                                 const QString &AProvider)
{
    QString r = QLatin1String("Provider=") + (AProvider == QLatin1String("?") ? QStringLiteral("SQLOLEDB.1") : AProvider);
    if (AWinUser)
        r += QLatin1String(";Integrated Security=SSPI");
    r += QLatin1String(";Persist Security Info=") + (APassword.isEmpty() ? Zemra_False : Zemra_True);
    if (!APassword.isEmpty())
        r += QLatin1String(";Password=") + pairValue(APassword);
    if (!AUser_Id.isEmpty())
        r += QLatin1String(";User ID=") + pairValue(AUser_Id);
    if (!ADatabase_Name.isEmpty())
        r += QLatin1String(";Initial Catalog=") + pairValue(ADatabase_Name);
    if (!AServer_Name.isEmpty())
        r += QLatin1String(";Data Source=") + pairValue(AServer_Name);
    return r;
}

QString TZemra_SQLServer::CreateConnectionString(const QString &AUser_Id, const QString &APassword,
                                                 const QString &AServer_Name, const QString &ADatabase_Name) const
{
    const QString q = QStringLiteral("?");
    const QString pwd = APassword == q ? FPassword : APassword;
    const QString user = AUser_Id == q ? FUserId : AUser_Id;
    const QString db = ADatabase_Name == q ? Name() : ADatabase_Name;
    const QString srv = AServer_Name == q ? FServer : AServer_Name;
    const bool sqlAuth = !pwd.isEmpty() || !user.isEmpty();
    QString r = QStringLiteral("Provider=SQLOLEDB.1");
    auto pair = [&r](const char *AKey, const QString &AValue) {
        if (!AValue.isEmpty())
            r += u';' + QLatin1String(AKey) + u'=' + pairValue(AValue);
    };
    if (sqlAuth)
        pair("Password", pwd);
    else
        r += QLatin1String(";Integrated Security=SSPI");
    r += QLatin1String(";Persist Security Info=") + (pwd.isEmpty() ? Zemra_False : Zemra_True);
    if (sqlAuth)
        pair("User ID", user);
    pair("Initial Catalog", db);
    pair("Data Source", srv);
    return r;
}

QString TZemra_SQLServer::GetConnectionStringPart(const QString &AKey, const QString &AConnectionString)
{
    if (AKey.isEmpty())
        return QString();
    const qsizetype p = AConnectionString.indexOf(AKey, 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    const qsizetype from = p + AKey.size();
    const qsizetype end = AConnectionString.indexOf(u';', from);
    return end < 0 ? AConnectionString.mid(from) : AConnectionString.mid(from, end - from);
}

QString TZemra_SQLServer::ReplaceConnectionStringPart(const QString &AConnectionString, const QString &AKey,
                                                      const QString &NewValue)
{
    if (AKey.isEmpty())
        return AConnectionString;
    const qsizetype p = AConnectionString.indexOf(AKey, 0, Qt::CaseInsensitive);
    if (p < 0)
        return AConnectionString;
    const qsizetype from = p + AKey.size();
    const qsizetype end = AConnectionString.indexOf(u';', from);
    const QString rest = end < 0 ? QString() : AConnectionString.mid(end);
    if (NewValue.isEmpty())
        return AConnectionString.left(p) + rest;
    return AConnectionString.left(from) + NewValue + rest;
}

// Splits at ";" outside quoted ('...' or "...") and braced ({...}) values.
static QStringList splitPairs(const QString &AText)
{
    QStringList r;
    QString cur;
    QChar quote;
    bool inValue = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                // A doubled closing character stays inside the value.
                if (i + 1 < AText.size() && AText[i + 1] == quote)
                    cur += AText[++i];
                else
                    quote = QChar();
            }
            continue;
        }
        if (c == u';') {
            r << cur;
            cur.clear();
            inValue = false;
            continue;
        }
        cur += c;
        if (c == u'=' && !inValue) {
            inValue = true;
            // Skip white space to see whether the value starts quoted, as
            // the connection's own parser does.
            qsizetype k = i + 1;
            while (k < AText.size() && AText[k].isSpace())
                cur += AText[k++];
            i = k - 1;
            if (k < AText.size()) {
                const QChar v = AText[k];
                if (v == u'\'' || v == u'"')
                    quote = v;
                else if (v == u'{')
                    quote = u'}';
                if (!quote.isNull()) {
                    cur += v;
                    i = k;
                }
            }
        }
    }
    r << cur;
    return r;
}

QString TZemra_SQLServer::RemovePasswordPart(const QString &AConnectionString)
{
    QStringList kept;
    for (const QString &pair : splitPairs(AConnectionString)) {
        const QString key = pair.section(u'=', 0, 0).trimmed();
        if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            continue;
        kept << pair;
    }
    return kept.join(u';');
}

QString TZemra_SQLServer::GetToString_FixedFields() const
{
    QString r = TZemra_Database::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("Connection"), ConnectionStringWithoutPassword());
    AppendAtt(r, QStringLiteral("Collation"), FCollation);
    return r;
}

void TZemra_SQLServer::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_Database::SetFromString_FixedFields(AttNodes);
    FConnectionString = AttNodes.Value("Connection");
    FCollation = AttNodes.Has("Collation") ? AttNodes.Value("Collation") : GetDefaultCollation();
}

} // namespace zemra::model
