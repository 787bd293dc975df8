// The fixed list of registered item classes.
#include "model/classes.h"

#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/script.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"

#include <QHash>

#include <string_view>
#include <unordered_map>

namespace zemra::model {

const std::array<const TZemra_ItemClass *, Zemra_HighItemClass + 1> &Zemra_Classes()
{
    static const std::array<const TZemra_ItemClass *, Zemra_HighItemClass + 1> list = {
        &TZemra_BaseItem::StaticClass,             // 0
        &TZemra_BaseItems::StaticClass,            // 1
        &TZemra_TableRelated::StaticClass,         // 2
        &TZemra_Default::StaticClass,              // 3
        &TZemra_Defaults::StaticClass,             // 4
        &TZemra_Rule::StaticClass,                 // 5
        &TZemra_Rules::StaticClass,                // 6
        &TZemra_UserDefinedDataType::StaticClass,  // 7
        &TZemra_UserDefinedDataTypes::StaticClass, // 8
        &TZemra_Column::StaticClass,               // 9
        &TZemra_Columns::StaticClass,              // 10
        &TZemra_Constraint::StaticClass,           // 11
        &TZemra_BaseIndex::StaticClass,            // 12
        &TZemra_Index::StaticClass,                // 13
        &TZemra_Indexs::StaticClass,               // 14
        &TZemra_ForeignKey::StaticClass,           // 15
        &TZemra_PrimaryKey::StaticClass,           // 16
        &TZemra_ConstraintCheck::StaticClass,      // 17
        &TZemra_ConstraintChecks::StaticClass,     // 18
        &TZemra_ConstraintDefault::StaticClass,    // 19
        &TZemra_ConstraintDefaults::StaticClass,   // 20
        &TZemra_View::StaticClass,                 // 21
        &TZemra_Table::StaticClass,                // 22
        &TZemra_Trigger::StaticClass,              // 23
        &TZemra_Function::StaticClass,             // 24
        &TZemra_Procedure::StaticClass,            // 25
        &TZemra_Database::StaticClass,             // 26
        &TZemra_SQLServer::StaticClass,            // 27
        &TZemra_Bank::StaticClass,                 // 28
        &TZemra_Script::StaticClass,               // 29
        &TZemra_TypeScript::StaticClass,           // 30
        &TZemra_Scripts::StaticClass,              // 31
        &TZemra_TypeScripts::StaticClass,          // 32
        &TZemra_Null::StaticClass,                 // 33
    };
    return list;
}

const TZemra_ItemClass *ClassOf(const QString &AClassTypeName)
{
    if (AClassTypeName.isEmpty())
        return nullptr;
    // Snapshots spell class names exactly; the case-blind search is the fallback.
    static const QHash<QString, const TZemra_ItemClass *> exact = [] {
        QHash<QString, const TZemra_ItemClass *> h;
        for (const TZemra_ItemClass *c : Zemra_Classes())
            h.insert(c->Name(), c);
        return h;
    }();
    if (const TZemra_ItemClass *c = exact.value(AClassTypeName))
        return c;
    for (const TZemra_ItemClass *c : Zemra_Classes())
        if (AClassTypeName.compare(QLatin1String(c->FName), Qt::CaseInsensitive) == 0)
            return c;
    throw EZemra_Error(u'"' + AClassTypeName + QLatin1String("\" class not defined."));
}

const TZemra_ItemClass *ClassOfUtf8(const char *AClassTypeName)
{
    static const std::unordered_map<std::string_view, const TZemra_ItemClass *> exact = [] {
        std::unordered_map<std::string_view, const TZemra_ItemClass *> h;
        for (const TZemra_ItemClass *c : Zemra_Classes())
            h.emplace(c->FName, c);
        return h;
    }();
    if (const auto it = exact.find(AClassTypeName); it != exact.end())
        return it->second;
    return ClassOf(QString::fromUtf8(AClassTypeName));
}

} // namespace zemra::model
