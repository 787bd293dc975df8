// QtKeychain jobs; each deletes itself when finished.
#include "connections/keychainstore.h"

#include <qt6keychain/keychain.h>

namespace zemra::connections {

namespace {

SecretResult ResultOf(const QKeychain::Job &job)
{
    SecretResult r;
    switch (job.error()) {
    case QKeychain::NoError:
        r.status = SecretResult::Ok;
        break;
    case QKeychain::EntryNotFound:
        r.status = SecretResult::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        r.status = SecretResult::Unavailable;
        break;
    default:
        r.status = SecretResult::Failed;
        break;
    }
    if (job.error() != QKeychain::NoError)
        r.error = job.errorString();
    return r;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : FService(std::move(service)) {}

void KeychainSecretStore::Read(const QString &key, Done done)
{
    auto *job = new QKeychain::ReadPasswordJob(FService);
    job->setKey(key);
    // Never a clear-text copy in a settings file.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *j) {
        SecretResult r = ResultOf(*j);
        if (r.status == SecretResult::Ok)
            r.password = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        done(r);
    });
    job->start();
}

void KeychainSecretStore::Write(const QString &key, const QString &password, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(FService);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished,
                     [done = std::move(done)](QKeychain::Job *j) { done(ResultOf(*j)); });
    job->start();
}

void KeychainSecretStore::Remove(const QString &key, Done done)
{
    auto *job = new QKeychain::DeletePasswordJob(FService);
    job->setKey(key);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *j) {
        SecretResult r = ResultOf(*j);
        // Nothing to remove is a removal.
        if (r.status == SecretResult::NotFound)
            r = SecretResult{};
        done(r);
    });
    job->start();
}

} // namespace zemra::connections
