// Equality between items of two trees.
// Interim: equality comes with the viewer work; every test answers false.
#include "model/baseitems.h"
#include "model/null.h"
#include "model/table.h"
#include "model/userdatatype.h"

namespace zemra::model {

bool TZemra_BaseItem::IsEqualTo(const TZemra_BaseItem *AItem) const { return false; }
bool TZemra_Null::IsEqualTo(const TZemra_BaseItem *AItem) const { return false; }
bool TZemra_BaseItems::IsEqualTo(const TZemra_BaseItem *AItem) const { return false; }
bool TZemra_Columns::IsEqualTo(const TZemra_BaseItem *AItem) const { return false; }
bool TZemra_Table::IsEqualTo(const TZemra_BaseItem *AItem) const { return false; }
bool TZemra_UserDefinedDataType::IsEqualTo(const TZemra_BaseItem *AItem) const { return false; }

} // namespace zemra::model
