// The load driver: reading a live database's catalog into its item tree,
// the group readers, and the count of progress steps a load reports.
#pragma once

#include "model/baseitem.h"

#include <functional>

namespace zemra::model {
class TZemra_BaseItems;
class TZemra_Database;
class TZemra_SQLServer;
}

namespace zemra::catalog {

// A Yes/No question; unset answers No.
using TZemra_Confirm = std::function<bool(const QString &AQuestion)>;

// Three repairs of one known schema: a procedure dropped, two foreign keys
// renamed. A load never runs them by itself, as a read must not change the
// database.
const QStringList &FixUpStatements();
// Runs them on the database outside any transaction, so that they stay;
// each is logged in its execution log. Server errors propagate.
void RunFixUps(model::TZemra_SQLServer &ADatabase);
// The object count script of MembersCount.
QString SQL_ObjectCount();

// A group reads the members of its MemberType (all of them) and appends them.
void FetchMembers(model::TZemra_BaseItems &AGroup);

// FetchMembers of any item: the load for a server item, the group reader
// for a group, nothing for any other item.
void FetchMembers(model::TZemra_BaseItem &AItem);

// Fills the database with its catalog: the groups of defaults, rules and
// user-defined types, then every object in dependency order batch by batch,
// then the foreign keys of each table (last table first). It reads inside
// two transactions that are always rolled back, and closes the connection
// on every way out. A server error ends the load (the children read so far
// stay) and is raised again.
void FetchMembers(model::TZemra_SQLServer &ADatabase);

// The number of progress steps a load of ADatabase reports (the item's own
// MembersCount answers 0: the model knows nothing of the readers). A snapshot is
// counted from its tree. For a live database the question whether to run
// the viewer's before-load script is asked through AConfirm when there is
// such a script.
int MembersCount(model::TZemra_Database &ADatabase, const TZemra_Confirm &AConfirm = {});

} // namespace zemra::catalog
