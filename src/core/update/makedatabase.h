// Creating a new database on the server from a tree.
#pragma once

#include "update/updater.h"

namespace zemra::model {
class TZemra_SQLServer;
}

namespace zemra::update {

inline const QString Zemra_DatabaseExists = QStringLiteral("Database Exists! Please drop it first.");

// TZemra_SQLServer.Make: creates the database named by the "initial
// catalog=" part of AItem's connection string and fills it from AItem's own
// tree: the objects in tree order, their after-create statements, then
// the foreign keys. Refused (false, with a message) when the database
// exists. On failure the position of the item being handled is shown.
// However it ends, the item keeps its name, server, user, password and
// connection string.
bool Make(model::TZemra_SQLServer &AItem, const TZemra_UpdateCallbacks &ACallbacks = {});

// The same with explicit server, database, user and password; "?" keeps
// the item's own value.
bool Make(model::TZemra_SQLServer &AItem, bool AWinAuthenticate, const QString &AServerName,
          const QString &ADatabaseName, const QString &AUserName, const QString &AUserPassword,
          const TZemra_UpdateCallbacks &ACallbacks = {});

// A message of Make for the user: the position Make shows when it fails
// becomes "Creating the database stopped at CLASS NAME."; others stay.
QString MakeMessageText(const model::TZemra_SQLServer &AItem, const QString &AMessage);

// The same on the database that AConnectionString names; the item's own
// connection string is put back afterwards.
bool MakeOn(model::TZemra_SQLServer &AItem, const QString &AConnectionString,
            const TZemra_UpdateCallbacks &ACallbacks = {});

} // namespace zemra::update
