// The desktop's secret store module: found from the program's folder, so
// that a password job reaches QtKeychain instead of failing to load it.
#include "connections/keychainstore.h"

#include <QtTest>

using namespace zemra::connections;

class TestKeychain : public QObject
{
    Q_OBJECT

private slots:
    void jobsReachQtKeychain()
    {
        // No session bus: the store, once loaded, answers without waiting
        // for a user to unlock it. Nothing is written to a real store.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        KeychainSecretStore store(QStringLiteral("Zemra test"));
        struct Job {
            const char *name;
            std::function<void(SecretStore::Done)> start;
        };
        const Job jobs[] = {
            {"read", [&](SecretStore::Done d) { store.Read(QStringLiteral("absent"), std::move(d)); }},
            {"remove", [&](SecretStore::Done d) { store.Remove(QStringLiteral("absent"), std::move(d)); }},
        };
        for (const Job &job : jobs) {
            bool done = false;
            SecretResult result;
            job.start([&](const SecretResult &r) {
                done = true;
                result = r;
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
            QVERIFY2(!result.error.startsWith(QLatin1String("the secret store module")),
                     qPrintable(QLatin1String(job.name) + QLatin1String(": ") + result.error));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
