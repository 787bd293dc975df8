// The auxiliary procedures' table of results and messages.
#include "update/auxiliarytables.h"

#include "model/database.h"

#include <QVariantList>

namespace zemra::update {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

// The leading ## makes the table global in SQL Server: other sessions see it too, so two updates
// on one server would share it.
QString GetAuxiliaryTable_Name() { return QStringLiteral("##AuxiliaryTable"); }

QString AuxiliaryTable_CreateSQL()
{
    const QString t = GetAuxiliaryTable_Name();
    // Temporary tables live in tempdb, so OBJECT_ID finds the table only with that prefix.
    // Dropping a leftover first lets CREATE TABLE succeed and puts the three starting rows, Ok,
    // Continue and an empty script, back in place.
    return QStringLiteral("IF OBJECT_ID(N'tempdb..") + t + QStringLiteral("') IS NOT NULL") + CRLF
           + QStringLiteral("  DROP TABLE ") + t + CRLF
           + QStringLiteral("CREATE TABLE ") + t
           + QStringLiteral(" ([Id] int NOT NULL IDENTITY (1, 1), [Type] nvarchar(200) NOT NULL,"
                            " [Value] nvarchar(4000) NULL, [IsUser] bit NOT NULL) ON [PRIMARY]")
           + CRLF + QStringLiteral("INSERT INTO ") + t
           + QStringLiteral(" ([Type], [Value], [IsUser]) VALUES (N'Result', N'Ok', 0)") + CRLF
           + QStringLiteral("INSERT INTO ") + t
           + QStringLiteral(" ([Type], [Value], [IsUser]) VALUES (N'NextState', N'Continue', 0)") + CRLF
           + QStringLiteral("INSERT INTO ") + t + QStringLiteral(" ([Type], [Value], [IsUser]) VALUES (N'Script', N'', 0)");
}

bool AuxiliaryTable_Create(const model::TZemra_BaseItem *AItem)
{
    model::TZemra_Database *db = AItem ? AItem->DataBase() : nullptr;
    // A null item or an item without a database stops here, before DoSQL is reached.
    return db && db->DoSQL(AuxiliaryTable_CreateSQL(), QVariantList());
}

} // namespace zemra::update
