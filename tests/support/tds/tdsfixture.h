// The loopback TDS test server as a test class holds it: started once in
// initTestCase, stopped in cleanupTestCase, its rules and requests cleared
// between test functions. Rules of a rules file, when loaded, answer after
// the rules a test function adds.
#pragma once

#include "tds/server/tdsserver.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zemra::testsupport {

class TdsFixture
{
public:
    // Starts a server that lets AUser in with APassword to ADatabases (the
    // first is the default); false, and AError says why, when it cannot.
    bool Start(const QString &AUser, const QString &APassword, const QStringList &ADatabases, QString &AError);
    // Ends the server and every session; the destructor does it too.
    void Stop() { FServer.reset(); }

    // Reads the rules of a rules file; they answer after those of Clear.
    bool LoadRules(const QString &APath, QString &AError);
    // Forgets the requests and the rules; then AFirst, then the file's rules.
    void Clear(const QList<tds::Rule> &AFirst = {});

    // The running server.
    tds::TdsTestServer *operator->() const { return FServer.get(); }

    // The connection string as the program stores it, for this server;
    // without a Password key when APassword is empty.
    QString Stored(const QString &AUser, const QString &ADatabase, const QString &APassword = QString()) const;

    // The requests of that kind so far, in arrival order.
    QList<tds::Request> Sent(tds::RequestKind AKind) const;

private:
    std::unique_ptr<tds::TdsTestServer> FServer;
    QList<tds::Rule> FFileRules;
};

} // namespace zemra::testsupport
