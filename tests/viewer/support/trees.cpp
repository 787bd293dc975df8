// Small schema trees built in code for the viewer tests.
#include "support/trees.h"

#include "viewer/viewerinfo.h"

namespace zemra::viewer::test {

using namespace zemra::model;

template <class T>
static T *Adopt(TZemra_BaseItem *AParent, std::unique_ptr<T> AItem)
{
    T *r = AItem.get();
    r->SetParent(AParent);
    AParent->Add(std::move(AItem));
    return r;
}

std::unique_ptr<TZemra_SQLServer> NewDatabase(const QString &AName)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(AName);
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_Defaults>(db.get(), &TZemra_Default::StaticClass));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_Rules>(db.get(), &TZemra_Rule::StaticClass));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_UserDefinedDataTypes>(db.get(),
                                                                      &TZemra_UserDefinedDataType::StaticClass));
    db->SetLastLevel(3);
    return db;
}

TZemra_Table *AddTable(TZemra_BaseItem *ADatabase, const QString &AName, const QStringList &AColumns,
                       const QString &APrimaryKey)
{
    TZemra_Table *t = Adopt(ADatabase, TZemra_BaseItem::Create<TZemra_Table>(AName, QStringLiteral("dbo")));
    t->CreateEmptyGroups();
    for (const QString &c : AColumns) {
        TZemra_Column *col = t->Columns()->AddNew<TZemra_Column>(c);
        col->SetType(s_dt_Int);
    }
    if (!APrimaryKey.isEmpty()) {
        auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(APrimaryKey, QStringLiteral("dbo"));
        pk->SetParent(t);
        if (auto *first = dynamic_cast<TZemra_Column *>(t->Columns()->Items(0)))
            pk->Columns().push_back(first);
        t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    }
    return t;
}

TZemra_Index *AddIndex(TZemra_Table *ATable, const QString &AName)
{
    return Adopt(ATable->Indexs(), TZemra_BaseItem::Create<TZemra_Index>(AName, QStringLiteral("dbo")));
}

TZemra_Procedure *AddProcedure(TZemra_BaseItem *ADatabase, const QString &AName, const QString &ASQL)
{
    TZemra_Procedure *p = Adopt(ADatabase, TZemra_BaseItem::Create<TZemra_Procedure>(AName, QStringLiteral("dbo")));
    p->SetSQL_Create(ASQL);
    return p;
}

TZemra_UserDefinedDataType *AddType(TZemra_BaseItem *ADatabase, const QString &AName, TZemra_DataType AType,
                                    int ALen, const QString &ASQL)
{
    TZemra_BaseItem *group = ADatabase->Items(2);
    auto *t = Adopt(group, TZemra_BaseItem::Create<TZemra_UserDefinedDataType>(AName, QStringLiteral("dbo")));
    t->SetDataType(AType);
    t->SetDataLen(ALen);
    t->SetSQL_Create(ASQL);
    return t;
}

TZemra_Null *AddPlaceholder(TZemra_BaseItem *AParent, const TZemra_ItemClass *AType, const QString &AName)
{
    auto n = std::make_unique<TZemra_Null>(AType);
    n->SetName(AName);
    n->SetSchema(QStringLiteral("dbo"));
    return Adopt(AParent, std::move(n));
}

} // namespace zemra::viewer::test

namespace zemra::viewer::test {

QString RowsText(const TZemra_ViewerInfo &AViewer)
{
    const RowTable &t = *AViewer.DataSets(0);
    QString r;
    for (int p = 0; p < t.rowCount(); ++p) {
        QStringList cells;
        auto cell = [&](int f) { cells << (t.isNull(p, f) ? QStringLiteral("-") : t.value(p, f).toString()); };
        for (int f : {iiId, iiParent, iiRowChildCount, iiLevel, iiType, iiOwner, iiName})
            cell(f);
        for (int d = 0; d < AViewer.Databases().Count(); ++d)
            cell(AViewer.RedirectField(d, iiEquality));
        r += cells.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return r;
}

int RowOf(const TZemra_ViewerInfo &AViewer, const QString &AName, int ALevel)
{
    const RowTable &t = *AViewer.DataSets(0);
    for (int p = 0; p < t.rowCount(); ++p)
        if (t.textValue(p, iiName) == AName && t.intValue(p, iiLevel) == ALevel)
            return p;
    return -1;
}

} // namespace zemra::viewer::test
