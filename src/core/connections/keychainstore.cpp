// The secret store module, loaded at the first job.
#include "connections/keychainstore.h"

#include "connections/keychainjobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace zemra::connections {

namespace {

// Passes each secret store request on to a function in a shared library that is loaded when the
// first request comes. Read, Write and Remove all go through run, which gets the entry point from
// module(). If loading failed, run calls the callback itself before it returns, so callers must be
// ready for an answer during the call as well as later.
struct Module
{
    KeychainStartFn start = nullptr;
    QString error; // why it could not be loaded
};

QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Used when there is no application object, which applicationDirPath needs. The section call
    // drops the last path part: "/usr/bin/app" gives "/usr/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// Loaded once and kept: the jobs' Qt classes live in it.
const Module &module()
{
    // A failed load is kept as well: later jobs get the same error, and only a restart tries
    // again.
    static const Module m = [] {
        Module r;
        const QString path = QDir::cleanPath(programDir() + u'/' + QLatin1String(ZEMRA_KEYCHAIN_MODULE));
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of at a
        // later call. The handle is never closed.
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            r.start = reinterpret_cast<KeychainStartFn>(dlsym(handle, kKeychainStartSymbol));
        if (!r.start) {
            // Holds the reason from whichever call failed, dlopen or dlsym; it must be read before
            // another dl call replaces it.
            const char *why = dlerror();
            r.error = QStringLiteral("the secret store module \"%1\" cannot be loaded: %2")
                          .arg(path, why ? QString::fromLocal8Bit(why) : QStringLiteral("no entry point"));
        }
        return r;
    }();
    return m;
}

void run(KeychainJob job, const QString &service, const QString &key, const QString &password,
         SecretStore::Done done)
{
    const Module &m = module();
    if (!m.start) {
        SecretResult r;
        r.status = SecretResult::Unavailable;
        r.error = m.error;
        done(r);
        return;
    }
    m.start(job, service, key, password, std::move(done));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : FService(std::move(service)) {}

void KeychainSecretStore::Read(const QString &key, Done done)
{
    run(KeychainJob::Read, FService, key, QString(), std::move(done));
}

void KeychainSecretStore::Write(const QString &key, const QString &password, Done done)
{
    run(KeychainJob::Write, FService, key, password, std::move(done));
}

void KeychainSecretStore::Remove(const QString &key, Done done)
{
    run(KeychainJob::Remove, FService, key, QString(), std::move(done));
}

} // namespace zemra::connections
