// Bound default objects and rules; their definition text is SQL_Create.
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_Default : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
};

class TZemra_Rule : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
};

} // namespace zemra::model
