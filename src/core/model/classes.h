// The registry of item classes: the fixed list by which snapshots name classes.
#pragma once

#include "model/baseitem.h"

#include <array>

namespace zemra::model {

constexpr int Zemra_HighItemClass = 33;

// Positions 0 to 33.
const std::array<const TZemra_ItemClass *, Zemra_HighItemClass + 1> &Zemra_Classes();

// The registered class named AClassTypeName ignoring case; null for an
// empty name; EZemra_Error "\"<name>\" class not defined." for an unknown one.
const TZemra_ItemClass *ClassOf(const QString &AClassTypeName);
// The same for a name in UTF-8, without a text made for an exact name.
const TZemra_ItemClass *ClassOfUtf8(const char *AClassTypeName);

} // namespace zemra::model
