// QtKeychain jobs, built as the secret store module; each job deletes
// itself when finished.
#include "connections/keychainjobs.h"

#include <qt6keychain/keychain.h>

#include <type_traits>

namespace {

using zemra::connections::KeychainJob;
using zemra::connections::SecretResult;
using zemra::connections::SecretStore;

// Runs one QtKeychain job per call and hands its outcome to the caller's callback as a
// SecretResult. zemra_keychain_start makes the job for the requested kind, connects its finished
// signal, then sets the key and starts it; when the signal comes, ResultOf maps the QtKeychain
// error to a status and an error text.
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
        // These errors mean that no store can be used or that access was refused, which callers
        // can tell apart from a job that failed for another reason.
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

// C linkage keeps the exported name unmangled, so that dlsym finds it under kKeychainStartSymbol.
// The name then says nothing about the parameters, so a change here must be made in
// KeychainStartFn too.
extern "C" __attribute__((visibility("default"))) void zemra_keychain_start(KeychainJob kind, const QString &service,
                                                                           const QString &key, const QString &password,
                                                                           SecretStore::Done done)
{
    QKeychain::Job *job = nullptr;
    switch (kind) {
    case KeychainJob::Read:
        job = new QKeychain::ReadPasswordJob(service);
        // The callback is moved into the lambda because it has to outlive this call.
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *j) {
            SecretResult r = ResultOf(*j);
            // The text has to be fetched here, while the job still exists. The cast holds because
            // this branch made a ReadPasswordJob.
            if (r.status == SecretResult::Ok)
                r.password = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
            done(r);
        });
        break;
    case KeychainJob::Write: {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setTextData(password);
        job = write;
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job *j) { done(ResultOf(*j)); });
        break;
    }
    case KeychainJob::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *j) {
            // A NotFound result is replaced as a whole, so the error text from ResultOf goes with
            // it.
            SecretResult r = ResultOf(*j);
            // Nothing to remove is a removal.
            if (r.status == SecretResult::NotFound)
                r = SecretResult{};
            done(r);
        });
        break;
    }
    job->setKey(key);
    // Never a clear-text copy in a settings file.
    job->setInsecureFallback(false);
    job->start();
}

// The entry point has the type the loader expects.
static_assert(std::is_same_v<decltype(&zemra_keychain_start), zemra::connections::KeychainStartFn>);
