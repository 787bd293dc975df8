// The table of the viewer's fields.
#include "viewer/viewerfields.h"

namespace zemra::viewer {

// Answers what each viewer field looks like from one constant table indexed by field number, and
// builds the column names of the table. The fixed entries come first and use their base name as it
// is; the later ones exist once per database, with a position prefix in front of the base name.
static const TItemDBInfosFieldDef kFields[ItemDBInfosHigh + 1] = {
    {"Id", "Id", FieldKind::AutoInc, 0, true, 3, nullptr},
    {"Parent", "Parent", FieldKind::Integer, 0, false, 3, nullptr},
    {"RowChildCount", "RowChildCount", FieldKind::Integer, 0, false, 4, nullptr},
    {"Type", "Type", FieldKind::Text, 120, true, 10, nullptr},
    {"Level", "Level", FieldKind::Integer, 0, false, 3, nullptr},
    {"Owner", "Owner", FieldKind::Text, 120, true, 4, nullptr},
    {"Name", "Name", FieldKind::Text, 120, true, 14, nullptr},
    {"Equality", "Equality", FieldKind::Integer, 0, true, 4, "0"},
    {"IsFactory", "Is Fact", FieldKind::Text, 5, true, 3, nullptr},
    {"IsUser", "Is User", FieldKind::Text, 5, true, 3, nullptr},
    {"WithData", "With Data", FieldKind::Text, 5, true, 3, nullptr},
    {"Object", "Object", FieldKind::Integer, 0, false, 5, nullptr},
    {"CreateSQL", "Create SQL", FieldKind::Text, 10, false, 10, nullptr},
    {"Selected", "Sel", FieldKind::Text, 5, true, 2, nullptr},
};

const TItemDBInfosFieldDef &ItemDBInfosField(int AIndex)
{
    // An index out of range falls back to entry 0, the auto-increment key, so the reference is
    // valid for any input; the two text look-ups below answer an empty string instead.
    return kFields[AIndex < 0 || AIndex > ItemDBInfosHigh ? 0 : AIndex];
}

QString ItemDBInfosBaseFieldName(int AIndex)
{
    return AIndex < 0 || AIndex > ItemDBInfosHigh ? QString() : QLatin1String(kFields[AIndex].BaseName);
}

QString ItemDBInfosCaption(int AIndex)
{
    return AIndex < 0 || AIndex > ItemDBInfosHigh ? QString() : QLatin1String(kFields[AIndex].Caption);
}

bool IsFixedField(const QString &AFieldName)
{
    for (int i = 0; i < ItemDBInfosFixedCount; ++i)
        if (AFieldName == QLatin1String(kFields[i].BaseName))
            return true;
    return false;
}

QString ViewerPreFix(int APosition)
{
    // Pads with a zero to two digits: position 3 gives P_03_, position 10 gives P_10_.
    return QStringLiteral("P_%1_").arg(APosition, 2, 10, QLatin1Char('0'));
}

QString ViewerFieldName(int APosition, int AIndex)
{
    return ViewerPreFix(APosition) + ItemDBInfosBaseFieldName(AIndex);
}

} // namespace zemra::viewer
