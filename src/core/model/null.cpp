// The placeholder's class value and its snapshot attribute.
#include "model/null.h"

#include "model/classes.h"
#include "model/snapshot.h"

namespace zemra::model {

// Stores the class a placeholder stands for by name and turns that name back into the class
// pointer on load.
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Null, TZemra_BaseItem)

QString TZemra_Null::GetToString_FixedFields() const
{
    QString r = TZemra_BaseItem::GetToString_FixedFields();
    // Without a class the attribute is still written, with an empty name.
    AppendAtt(r, QStringLiteral("ObjType"), FObjType ? FObjType->Name() : QString());
    return r;
}

void TZemra_Null::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_BaseItem::SetFromString_FixedFields(AttNodes);
    FObjType = ClassOf(AttNodes.Value("ObjType"));
}

} // namespace zemra::model
