// Where connection passwords live: the desktop's secret store behind one
// asynchronous interface. Answers come through a callback, possibly before
// the call returns.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace zemra::connections {

struct SecretResult
{
    enum Status {
        Ok,
        NotFound,
        Unavailable, // no store reachable, or the user refused it
        Failed,
    };
    Status status = Ok;
    QString password;  // of a read
    QString error;     // the store's own text, never the password
    // A write that only the process's memory holds.
    bool remembered = true;
};

class SecretStore
{
public:
    using Done = std::function<void(const SecretResult &)>;

    virtual ~SecretStore();

    virtual void Read(const QString &key, Done done) = 0;
    virtual void Write(const QString &key, const QString &password, Done done) = 0;
    virtual void Remove(const QString &key, Done done) = 0;
};

// Secrets in the process's memory, gone at exit.
class MemorySecretStore : public SecretStore
{
public:
    void Read(const QString &key, Done done) override;
    void Write(const QString &key, const QString &password, Done done) override;
    void Remove(const QString &key, Done done) override;

    bool Contains(const QString &key) const { return FSecrets.contains(key); }
    int Count() const { return int(FSecrets.size()); }
    QString Value(const QString &key) const { return FSecrets.value(key); }

private:
    QHash<QString, QString> FSecrets;
};

// A real store with a memory of its own for when that store cannot be
// reached: a write then stays in memory until exit and says it was not
// remembered. Never a file.
class FallbackSecretStore : public SecretStore
{
public:
    explicit FallbackSecretStore(std::unique_ptr<SecretStore> primary);

    void Read(const QString &key, Done done) override;
    void Write(const QString &key, const QString &password, Done done) override;
    void Remove(const QString &key, Done done) override;

private:
    std::unique_ptr<SecretStore> FPrimary;
    std::shared_ptr<MemorySecretStore> FMemory = std::make_shared<MemorySecretStore>();
};

// The process's store: the desktop's secret store with the memory
// fallback, unless a test installed another.
SecretStore &DefaultSecretStore();
// Installs a store (null restores the default) and returns the previous one.
std::unique_ptr<SecretStore> SetDefaultSecretStore(std::unique_ptr<SecretStore> store);

// Waits for a read in a local event loop, at most timeoutMs. Only for the
// command line; a window never waits.
SecretResult ReadSecretWaiting(SecretStore &store, const QString &key, int timeoutMs);

} // namespace zemra::connections
