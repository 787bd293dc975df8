// Bound defaults and rules: class values.
#include "model/defaultrule.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_Default, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Rule, TZemra_BaseItem)

} // namespace zemra::model
