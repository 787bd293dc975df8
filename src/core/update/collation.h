// Changing a database's default collation to one the server offers.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_SQLServer;
}

namespace zemra::update {

inline const QString Zemra_CollationUpdated = QStringLiteral("Ok, Database collation updated successfully.");

// "Really should update collation of "SERVER.DB" database?" CR LF CR LF
// "Current collation is: " ... CR LF "New collation will be: " ... CR LF.
QString CollationQuestion(const model::TZemra_SQLServer &ABase, const QString &ANewCollation);
// "Nothing done!" CR LF CR LF "Both clllation are: " + the collation.
QString CollationNothingDone(const QString &ACollation);

// The server's own spelling of ACollation when it is among the names that
// fn_helpcollations() lists and is a regular identifier; empty otherwise.
// The question goes to the master database and is logged in ABase's log.
QString ListedCollation(model::TZemra_SQLServer &ABase, const QString &ACollation);

// Sets ABase's default collation (ALTER DATABASE ... COLLATE) on the master
// database, logged in ABase's log; existing columns keep theirs. A name the
// server does not list is refused: false with the reason in oError, and
// nothing is changed. A server error is logged and returned in oError. On
// success the item takes the new collation.
bool UpdateCollation(model::TZemra_SQLServer &ABase, const QString &ACollation, QString &oError);

} // namespace zemra::update
