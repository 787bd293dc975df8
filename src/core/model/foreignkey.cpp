// Foreign keys: class value and snapshot attributes.
#include "model/foreignkey.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/snapshot.h"
#include "model/table.h"

namespace zemra::model {

// Saves a foreign key as snapshot attributes and restores it by looking up the items they name.
// Both directions extend the base class's attributes and must agree on names and counts. Loading
// resolves the two tables first, because each column list is then searched for in one of them.
ZEMRA_DEFINE_ITEM_CLASS(TZemra_ForeignKey, TZemra_Constraint)

QString TZemra_ForeignKey::GetToString_FixedFields() const
{
    QString r = TZemra_Constraint::GetToString_FixedFields();
    AppendItemAtt(r, QStringLiteral("P_Table"), FP_Table);
    AppendAtt(r, QStringLiteral("P_ColumnCount"), IntText(int(FP_Columns.size())));
    // Numbering starts at 0: a two-column key writes P_ColumnCount 2, then P_Column0 and
    // P_Column1.
    for (size_t i = 0; i < FP_Columns.size(); ++i)
        AppendItemAtt(r, QLatin1String("P_Column") + QString::number(i), FP_Columns[i]);
    AppendItemAtt(r, QStringLiteral("F_Table"), FF_Table);
    AppendAtt(r, QStringLiteral("F_ColumnCount"), IntText(int(FF_Columns.size())));
    for (size_t i = 0; i < FF_Columns.size(); ++i)
        AppendItemAtt(r, QLatin1String("F_Column") + QString::number(i), FF_Columns[i]);
    return r;
}

void TZemra_ForeignKey::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_Constraint::SetFromString_FixedFields(AttNodes);
    TZemra_Database *db = DataBase();
    // An empty or unresolved reference gives null, and so does an item that is not a table; the
    // column look-ups below then get a null scope.
    FP_Table = dynamic_cast<TZemra_Table *>(AttNodes.Ref("P_Table", db));
    FF_Table = dynamic_cast<TZemra_Table *>(AttNodes.Ref("F_Table", db));
    // The key's own columns belong to the referencing table, the referenced
    // ones to the referenced table.
    FP_Columns = ColumnRefs(AttNodes, "P_Column", AttNodes.Int("P_ColumnCount", 0),
                            FF_Table ? FF_Table->Columns() : nullptr);
    FF_Columns = ColumnRefs(AttNodes, "F_Column", AttNodes.Int("F_ColumnCount", 0),
                            FP_Table ? FP_Table->Columns() : nullptr);
}

} // namespace zemra::model
