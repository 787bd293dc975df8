// A model of a database's object names for the fake server: it follows
// the statements of an update that create, drop and rename objects, and
// fails them as the server does (an object that exists already, one that
// is missing). The names it holds afterwards are the database the update
// left behind.
#pragma once

#include "db/fakeconnection.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::update::test {

class ObjectCatalog
{
public:
    // The schema a bare name is looked up in, as for the login.
    explicit ObjectCatalog(const QString &ADefaultSchema = QStringLiteral("dbo"));

    // An object of the database before the update: kind "P" procedure, "V"
    // view, "U" table, "FN" function, "D" default constraint, ...
    void Add(const QString &ASchema, const QString &AName, const QString &AKind);
    // The objects of a tree: tables, views, procedures, functions and
    // triggers, foreign keys, and the tables' keys and constraints.
    void AddTree(const model::TZemra_Database &ADatabase);

    // Answers the statements no rule of AServer matches.
    void Attach(db::FakeServer &AServer);

    // "schema.name kind", sorted; the names as they were created.
    QStringList Objects() const;

private:
    struct State;
    std::shared_ptr<State> FState;
};

} // namespace zemra::update::test
