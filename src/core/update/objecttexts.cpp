// The texts of one viewer row for the side-by-side view.
#include "update/objecttexts.h"

#include "model/baseitems.h"
#include "model/classes.h"
#include "model/database.h"
#include "model/script.h"
#include "update/changescript.h"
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
    TZemra_BaseItem *changeTo = current;
    if (Present(base) && !Present(current)) {
        const QVariant fact = AViewer.ValueAt(ARowPos, db, iiIsFactory);
        if (!fact.isNull() && SameText(fact.toString().trimmed(), Zemra_False))
            changeTo = base;
    }
    if (IsScript(base) || IsScript(changeTo))
        return r;
    TZemra_Leakage leakage;
    if (SQL_Leakage(cls, base, changeTo, leakage.Create, leakage.Change, leakage.Drop))
        r.ChangeScript = leakage.Merged();
    return r;
}

} // namespace zemra::update
