// The texts of one viewer row for the side-by-side view.
#include "update/objecttexts.h"

#include "model/baseitems.h"
#include "model/classes.h"
#include "model/column.h"
#include "model/database.h"
#include "model/script.h"
#include "update/changescript.h"
#include "update/updateplan.h"
#include "viewer/viewerinfo.h"

namespace zemra::update {

using namespace zemra::model;
using namespace zemra::viewer;

namespace {

bool IsScript(const TZemra_BaseItem *AItem)
{
    return dynamic_cast<const TZemra_Script *>(AItem) || dynamic_cast<const TZemra_Scripts *>(AItem);
}

bool Present(const TZemra_BaseItem *AItem) { return AItem && !AItem->IsNull(); }

// The object a row's item belongs to: itself, or the table above a member.
TZemra_BaseItem *ObjectOf(TZemra_BaseItem *AItem)
{
    while (AItem && !IsUpdateObject(*AItem))
        AItem = AItem->Parent();
    return AItem;
}

// The object of the other side: AItem's own object, or the namesake in
// ADatabase of the other side's object.
TZemra_BaseItem *ObjectIn(TZemra_BaseItem *AItem, const TZemra_Database *ADatabase, const TZemra_BaseItem *AOther)
{
    if (Present(AItem))
        return ObjectOf(AItem);
    if (!ADatabase || !AOther)
        return nullptr;
    TZemra_BaseItem *namesake = ADatabase->FindItem(AOther->Name(), AOther->Schema(), AOther->ItemType());
    return Present(namesake) ? namesake : nullptr;
}

const TZemra_ItemClass *RowClass(const TZemra_ViewerInfo &AViewer, int ARowPos)
{
    const RowTable *t = AViewer.DataSets(0);
    const QString type = t->value(ARowPos, AViewer.ObjectTypeFieldName).toString();
    if (type.isEmpty())
        return nullptr;
    try {
        return ClassOf(QLatin1String("TZemra_") + type);
    } catch (const EZemra_Error &) {
        return nullptr;
    }
}

} // namespace

QString ObjectText(const TZemra_BaseItem *AItem)
{
    if (!Present(AItem) || IsScript(AItem))
        return QString();
    return AItem->SQL_Create() + Zemra_CrLf + Zemra_CrLf + AItem->SQL_AfterCreate();
}

ObjectTexts ObjectTextsOf(const TZemra_ViewerInfo &AViewer, int ARowPos, int ACurrentIndex)
{
    ObjectTexts r;
    const RowTable *t = AViewer.DataSets(0);
    if (!t || ARowPos < 0 || ARowPos >= t->rowCount() || AViewer.Databases().Count() == 0)
        return r;
    TZemra_BaseItem *base = AViewer.ObjectAt(ARowPos, 0);
    r.Base = ObjectText(base);

    TZemra_Database *db = AViewer.Databases().Database(ACurrentIndex);
    if (!db)
        return r;
    TZemra_BaseItem *current = AViewer.ObjectAt(ARowPos, ACurrentIndex);
    r.Current = ObjectText(current);

    const TZemra_ItemClass *cls = RowClass(AViewer, ARowPos);
    if (!cls)
        return r;
    const TZemra_BaseItem *any = Present(current) ? current : base;
    UpdateStep step;
    if (Present(any) && IsUpdateObject(*any)) {
        step = StepOf(base, current);
    } else if (Present(any)) {
        TZemra_BaseItem *baseObject = ObjectIn(base, AViewer.Databases().Database(0), ObjectOf(current));
        TZemra_BaseItem *currentObject = ObjectIn(current, db, ObjectOf(base));
        // Of what only the base has, a rebuild keeps the columns that the
        // base's rows mark as the user's own.
        const auto *column = dynamic_cast<const TZemra_Column *>(base);
        step = MemberStepOf(StepOf(baseObject, currentObject), base, current, column && IsUserAddedColumn(column));
    }
    if (IsScript(step.Base) || IsScript(step.Target()))
        return r;
    TZemra_Leakage leakage;
    if (StepChangeScript(step, leakage, cls))
        r.ChangeScript = leakage.Merged();
    return r;
}

} // namespace zemra::update
