// A database item on the fake server for the tests of defaults, rules,
// types, programmable objects, auxiliary procedures and scripts.
#pragma once

#include "db/fakeconnection.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/userdatatype.h"

#include <QStringList>

#include <memory>

namespace programmables_fixture {

using namespace zemra;

inline const QString CRLF = QStringLiteral("\r\n");

// Declared first, the server outlives the database and its connection.
struct ProgDb
{
    db::FakeServer Server;
    std::unique_ptr<model::TZemra_SQLServer> Db;

    explicit ProgDb(bool AWithGroups = true, const QString &AName = QStringLiteral("Shop"))
        : Db(std::make_unique<model::TZemra_SQLServer>(AName, QStringLiteral("srv"), QStringLiteral("sa"), QString()))
    {
        Server.SetStrict(true);
        Db->SetDBVersion(QStringLiteral("10"));
        if (AWithGroups) {
            Group<model::TZemra_Defaults>(&model::TZemra_Default::StaticClass);
            Group<model::TZemra_Rules>(&model::TZemra_Rule::StaticClass);
            Group<model::TZemra_UserDefinedDataTypes>(&model::TZemra_UserDefinedDataType::StaticClass);
        }
    }

    template <class G>
    G *Group(const model::TZemra_ItemClass *AMember)
    {
        auto g = model::TZemra_BaseItems::CreateGroup<G>(Db.get(), AMember);
        G *r = g.get();
        Db->Add(std::move(g));
        return r;
    }

    model::TZemra_BaseItem *Child(int AIndex) const { return Db->Items(AIndex); }

    // Appends an item of class T to AParent (the database when null).
    template <class T>
    T *Add(const QString &AName, const QString &ASchema, model::TZemra_BaseItem *AParent = nullptr)
    {
        model::TZemra_BaseItem *p = AParent ? AParent : Db.get();
        auto m = model::TZemra_BaseItem::Create<T>(AName, ASchema);
        T *r = m.get();
        m->SetParent(p);
        p->Add(std::move(m));
        return r;
    }
};

} // namespace programmables_fixture
