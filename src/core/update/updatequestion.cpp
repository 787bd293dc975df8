// The confirmation asked before a base database is brought to a source.
#include "update/updatequestion.h"

#include "model/database.h"

namespace zemra::update {

QString DatabaseDescription(const model::TZemra_Database &ADatabase)
{
    if (ADatabase.IsSnapShot())
        return QStringLiteral("snapshot \"") + ADatabase.SnapShotName() + u'"';
    return u'"' + ADatabase.Server() + u'.' + ADatabase.Name() + QStringLiteral("\" database");
}

QString UpdateQuestion(const model::TZemra_SQLServer &ABase, const model::TZemra_Database &ASource)
{
    return QStringLiteral("Really should update \"") + ABase.Server() + u'.' + ABase.Name()
           + QStringLiteral("\" database?\r\n\r\nSource: ") + DatabaseDescription(ASource);
}

} // namespace zemra::update
