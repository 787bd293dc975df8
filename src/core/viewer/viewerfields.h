// The viewer's fields: their indexes, base names, captions, kinds, sizes,
// display widths, visibility and defaults, and the per-database prefixes.
#pragma once

#include "viewer/rowtable.h"

#include <QString>

namespace zemra::viewer {

enum TItemDBInfosIndex {
    iiId,
    iiParent,
    iiRowChildCount,
    iiType,
    iiLevel,
    iiOwner,
    iiName,
    iiEquality,
    iiIsFactory,
    iiIsUser,
    iiWithData,
    iiObject,
    iiCreateSQL,
    iiSelected
};

constexpr int ItemDBInfosFixedCount = 7;
constexpr int ItemDBInfosHigh = iiSelected;
// The highest database position: the base at 0 and current databases 1 to 10.
constexpr int ViewerInfo_MaxDatabaseCount = 10;

struct TItemDBInfosFieldDef
{
    const char *BaseName;
    const char *Caption;
    FieldKind Kind;
    int Size;
    // Fixed fields: always shown or never. Per-database fields: shown with
    // their database (true) or never (false).
    bool Visible;
    int DisplayWidth;
    const char *Default; // null for none
};

// Index 0 to 13.
const TItemDBInfosFieldDef &ItemDBInfosField(int AIndex);
QString ItemDBInfosBaseFieldName(int AIndex);
QString ItemDBInfosCaption(int AIndex);

// Index below 7.
inline bool IsFixedField(int AIndex) { return AIndex >= 0 && AIndex < ItemDBInfosFixedCount; }
// One of the seven fixed names, exact letter case.
bool IsFixedField(const QString &AFieldName);

// "P_" + the position in two digits + "_": P_00_ to P_10_.
QString ViewerPreFix(int APosition);
// The name of a per-database field of a position, e.g. P_01_Equality.
QString ViewerFieldName(int APosition, int AIndex);

} // namespace zemra::viewer
