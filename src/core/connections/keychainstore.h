// The desktop's secret store through QtKeychain (the Secret Service on
// Linux): one secret per key under the service "Zemra". QtKeychain lives in
// a module loaded at the first job; without it every job answers
// Unavailable with the reason.
#pragma once

#include "connections/secretstore.h"

namespace zemra::connections {

class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Zemra"));

    void Read(const QString &key, Done done) override;
    void Write(const QString &key, const QString &password, Done done) override;
    void Remove(const QString &key, Done done) override;

private:
    QString FService;
};

} // namespace zemra::connections
