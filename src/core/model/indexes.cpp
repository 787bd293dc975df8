// Indexes and primary keys: class values and snapshot attributes.
#include "model/indexes.h"

#include "model/baseitems.h"
#include "model/snapshot.h"
#include "model/table.h"

namespace zemra::model {

// Carries the fields shared by indexes and primary keys to and from snapshot attributes; neither
// subclass adds any of its own. Columns are stored as numbered references and looked up again in
// the owning table on load. Flags are written only when set, so absence is itself a value.
ZEMRA_DEFINE_ITEM_CLASS(TZemra_BaseIndex, TZemra_Constraint)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Index, TZemra_BaseIndex)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_PrimaryKey, TZemra_BaseIndex)

QString TZemra_BaseIndex::GetToString_FixedFields() const
{
    QString r = TZemra_Constraint::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("ColumnCount"), IntText(int(FColumns.size())));
    for (size_t i = 0; i < FColumns.size(); ++i)
        AppendItemAtt(r, QLatin1String("Column") + QString::number(i), FColumns[i]);
    if (FUnique)
        AppendAtt(r, QStringLiteral("Unique"), QStringLiteral("T"));
    if (FClustered)
        AppendAtt(r, QStringLiteral("Clustered"), QStringLiteral("T"));
    if (FConstraint)
        AppendAtt(r, QStringLiteral("Constraint"), QStringLiteral("T"));
    AppendAtt(r, QStringLiteral("FillFact"), IntText(FFillFact));
    // One digit per key column, in the order of the references above: "01" means the second of two
    // columns is descending.
    AppendAtt(r, QStringLiteral("Desc"), FDesc);
    return r;
}

void TZemra_BaseIndex::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_Constraint::SetFromString_FixedFields(AttNodes);
    const int n = AttNodes.Int("ColumnCount", 0);
    TZemra_Table *t = Table();
    FColumns = ColumnRefs(AttNodes, "Column", n, t ? t->Columns() : nullptr);
    // The members start as true, so an absent flag must be assigned as false here. Only the exact
    // text "T" counts as set; "True" would read as false.
    FUnique = AttNodes.T("Unique");
    FClustered = AttNodes.T("Clustered");
    FConstraint = AttNodes.T("Constraint");
    FFillFact = AttNodes.Int("FillFact", 0);
    FDesc = AttNodes.Value("Desc");
}

} // namespace zemra::model
