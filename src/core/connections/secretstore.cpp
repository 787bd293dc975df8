// The memory store, the fallback over a real store, and the process's store.
#include "connections/secretstore.h"

#include "connections/keychainstore.h"

#include <QEventLoop>
#include <QTimer>

namespace zemra::connections {

SecretStore::~SecretStore() = default;

// The answer comes before the call returns: done runs inside Read, so a caller must have the state
// its callback uses ready beforehand.
void MemorySecretStore::Read(const QString &key, Done done)
{
    SecretResult r;
    const auto it = FSecrets.constFind(key);
    if (it == FSecrets.constEnd())
        r.status = SecretResult::NotFound;
    else
        r.password = *it;
    done(r);
}

void MemorySecretStore::Write(const QString &key, const QString &password, Done done)
{
    FSecrets.insert(key, password);
    done(SecretResult{});
}

// Removing a key that is not there answers Ok as well.
void MemorySecretStore::Remove(const QString &key, Done done)
{
    FSecrets.remove(key);
    done(SecretResult{});
}

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> primary) : FPrimary(std::move(primary)) {}

void FallbackSecretStore::Read(const QString &key, Done done)
{
    // A password that could not be stored this session is the newest one.
    if (FMemory->Contains(key)) {
        FMemory->Read(key, std::move(done));
        return;
    }
    FPrimary->Read(key, std::move(done));
}

void FallbackSecretStore::Write(const QString &key, const QString &password, Done done)
{
    // The callback holds its own reference to the memory store, so an answer that arrives after
    // this object is gone still has a place to keep the password.
    std::shared_ptr<MemorySecretStore> memory = FMemory;
    FPrimary->Write(key, password, [memory, key, password, done = std::move(done)](const SecretResult &r) {
        if (r.status == SecretResult::Ok) {
            // The memory copy has to go once the real store holds the password: Read asks the
            // memory first and would keep answering with the older one.
            memory->Remove(key, [](const SecretResult &) {});
            done(r);
            return;
        }
        memory->Write(key, password, [](const SecretResult &) {});
        // The status stays Ok because the password is usable until exit; a caller learns of the
        // failed write only from remembered and the error text.
        SecretResult kept;
        kept.remembered = false;
        kept.error = r.error;
        done(kept);
    });
}

void FallbackSecretStore::Remove(const QString &key, Done done)
{
    // Both copies go, or a later Read would still find the one in memory. The caller hears only
    // the real store's answer.
    FMemory->Remove(key, [](const SecretResult &) {});
    FPrimary->Remove(key, std::move(done));
}

namespace {

std::unique_ptr<SecretStore> &InstalledStore()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

} // namespace

SecretStore &DefaultSecretStore()
{
    std::unique_ptr<SecretStore> &s = InstalledStore();
    // Built on first use, and again on the first call after a null store was installed; the new
    // fallback starts with an empty memory.
    if (!s)
        s = std::make_unique<FallbackSecretStore>(std::make_unique<KeychainSecretStore>());
    return *s;
}

// The caller owns the returned store. References that DefaultSecretStore gave out earlier point
// into it and end with it.
std::unique_ptr<SecretStore> SetDefaultSecretStore(std::unique_ptr<SecretStore> store)
{
    std::unique_ptr<SecretStore> previous = std::move(InstalledStore());
    InstalledStore() = std::move(store);
    return previous;
}

SecretResult ReadSecretWaiting(SecretStore &store, const QString &key, int timeoutMs)
{
    struct State
    {
        bool done = false;
        SecretResult result;
        QEventLoop *loop = nullptr;
    };
    // Shared with the callback, since an answer may come after the time-out, when this function's
    // frame is gone.
    auto state = std::make_shared<State>();
    store.Read(key, [state](const SecretResult &r) {
        state->done = true;
        state->result = r;
        if (state->loop)
            state->loop->quit();
    });
    // A store may answer inside Read. Nothing would then quit the loop before the timer, so it is
    // not started.
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop ends with this block; a late answer must not find a pointer to it.
        state->loop = nullptr;
    }
    if (!state->done) {
        SecretResult r;
        r.status = SecretResult::Unavailable;
        r.error = QStringLiteral("The secret store did not answer in time.");
        return r;
    }
    return state->result;
}

} // namespace zemra::connections
