// Table-related items and constraints: class values and snapshot attributes.
#include "model/constraints.h"

#include "model/baseitems.h"
#include "model/column.h"
#include "model/snapshot.h"
#include "model/table.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_TableRelated, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Constraint, TZemra_TableRelated)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_ConstraintCheck, TZemra_Constraint)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_ConstraintDefault, TZemra_Constraint)

QString TZemra_ConstraintDefault::GetToString_FixedFields() const
{
    QString r = TZemra_Constraint::GetToString_FixedFields();
    AppendItemAtt(r, QStringLiteral("Column"), FColumn);
    return r;
}

void TZemra_ConstraintDefault::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_Constraint::SetFromString_FixedFields(AttNodes);
    TZemra_Table *t = Table();
    FColumn = dynamic_cast<TZemra_Column *>(AttNodes.Ref("Column", t ? t->Columns() : nullptr));
}

} // namespace zemra::model
