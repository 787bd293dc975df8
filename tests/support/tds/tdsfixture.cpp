/*
 * Holds one test server together with the rules read from a file, which outlive each clearing of
 * the server. Start comes first, since Clear, Stored and Sent all use the server it creates.
 */
#include "tds/tdsfixture.h"

#include "tds/server/tdsrulesfile.h"

namespace zemra::testsupport {

using namespace zemra::tds;

bool TdsFixture::Start(const QString &AUser, const QString &APassword, const QStringList &ADatabases, QString &AError)
{
    TdsServerConfig config;
    config.user = AUser;
    config.password = APassword;
    config.databases = ADatabases;
    FServer = std::make_unique<TdsTestServer>(config);
    return FServer->start(&AError);
}

bool TdsFixture::LoadRules(const QString &APath, QString &AError)
{
    // loadRulesFile appends, so the old rules are dropped first; after a failed load the list is
    // empty.
    FFileRules.clear();
    return loadRulesFile(APath, &FFileRules, &AError);
}

void TdsFixture::Clear(const QList<Rule> &AFirst)
{
    FServer->clearRules();
    FServer->clearRequests();
    // With A in AFirst and B, C from the file, the server gets A, B, C in that order.
    for (const Rule &r : AFirst + FFileRules)
        FServer->addRule(r);
}

QString TdsFixture::Stored(const QString &AUser, const QString &ADatabase, const QString &APassword) const
{
    QString s = QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=") + AUser + u';';
    if (!APassword.isEmpty())
        s += QStringLiteral("Password=") + APassword + u';';
    return s + QStringLiteral("Initial Catalog=%1;Data Source=127.0.0.1,%2").arg(ADatabase).arg(FServer->port());
}

QList<Request> TdsFixture::Sent(RequestKind AKind) const
{
    QList<Request> r;
    for (const Request &q : FServer->requests())
        if (q.kind == AKind)
            r << q;
    return r;
}

} // namespace zemra::testsupport
