// The confirmation asked before a base database is brought to a source.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_Database;
class TZemra_SQLServer;
} // namespace zemra::model

namespace zemra::update {

// How the question names a database: "snapshot "FILE"" for a snapshot,
// ""SERVER.DB" database" for a live one.
QString DatabaseDescription(const model::TZemra_Database &ADatabase);

// "Really should update "SERVER.DB" database?" CR LF CR LF "Source: "
// followed by the source's description.
QString UpdateQuestion(const model::TZemra_SQLServer &ABase, const model::TZemra_Database &ASource);

} // namespace zemra::update
