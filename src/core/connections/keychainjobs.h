// The entry point of the secret store module: QtKeychain and what it pulls
// in (D-Bus, libsecret's helpers) are loaded only when a password is read
// or written, not at every start of a program that might need one.
#pragma once

#include "connections/secretstore.h"

namespace zemra::connections {

enum class KeychainJob { Read, Write, Remove };

// Starts one QtKeychain job under the service; `done` is called when it
// has finished, from the event loop. `password` is used by a write only.
using KeychainStartFn = void (*)(KeychainJob job, const QString &service, const QString &key,
                                 const QString &password, SecretStore::Done done);

// The name the module exports its KeychainStartFn under.
inline constexpr char kKeychainStartSymbol[] = "zemra_keychain_start";

} // namespace zemra::connections
