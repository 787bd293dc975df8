// Small schema trees built in code for the update tests.
#include "support/trees.h"

#include "model/defaultrule.h"
#include "model/userdatatype.h"

#include <QDir>
#include <QFile>

namespace zemra::update::test {

using namespace zemra::model;

namespace {

template <class T>
T *Adopt(TZemra_BaseItem *AParent, std::unique_ptr<T> AItem)
{
    T *r = AItem.get();
    r->SetParent(AParent);
    AParent->Add(std::move(AItem));
    return r;
}

} // namespace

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

TZemra_Table *AddTable(TZemra_BaseItem *ADatabase, const QString &AName)
{
    TZemra_Table *t = Adopt(ADatabase, TZemra_BaseItem::Create<TZemra_Table>(AName, QStringLiteral("dbo")));
    t->CreateEmptyGroups();
    return t;
}

TZemra_Column *AddColumn(TZemra_Table *ATable, const QString &AName, TZemra_DataType AType, int ALen, bool ANotNull)
{
    TZemra_Column *c = ATable->Columns()->AddNew<TZemra_Column>(AName);
    c->SetType(AType);
    c->SetLen(ALen);
    c->SetNullable(!ANotNull);
    return c;
}

TZemra_ConstraintDefault *AddDefault(TZemra_Table *ATable, const QString &AName, TZemra_Column *AColumn,
                                     const QString &AExpression)
{
    auto d = TZemra_BaseItem::Create<TZemra_ConstraintDefault>(AName, QStringLiteral("dbo"));
    d->SetColumn(AColumn);
    d->SetSQL_Create(AExpression);
    return Adopt(ATable->ConstraintDefaults(), std::move(d));
}

TZemra_ConstraintCheck *AddCheck(TZemra_Table *ATable, const QString &AName, const QString &ASQL)
{
    auto c = TZemra_BaseItem::Create<TZemra_ConstraintCheck>(AName, QStringLiteral("dbo"));
    c->SetSQL_Create(ASQL);
    return Adopt(ATable->ConstraintChecks(), std::move(c));
}

TZemra_Index *AddIndex(TZemra_Table *ATable, const QString &AName, const TZemra_ColumnArray &AColumns,
                       const QString &ASQL)
{
    auto i = TZemra_BaseItem::Create<TZemra_Index>(AName, QStringLiteral("dbo"));
    i->SetColumns(AColumns);
    i->SetSQL_Create(ASQL);
    return Adopt(ATable->Indexs(), std::move(i));
}

TZemra_ForeignKey *AddForeignKey(TZemra_BaseItem *ADatabase, const QString &AName, TZemra_Table *AFrom,
                                 const TZemra_ColumnArray &AColumns, TZemra_Table *ATo,
                                 const TZemra_ColumnArray &ARefColumns, const QString &ASQL)
{
    auto fk = TZemra_BaseItem::Create<TZemra_ForeignKey>(AName, QStringLiteral("dbo"));
    fk->SetF_Table(AFrom);
    fk->P_Columns() = AColumns;
    fk->SetP_Table(ATo);
    fk->F_Columns() = ARefColumns;
    fk->SetSQL_Create(ASQL);
    return Adopt(ADatabase, std::move(fk));
}

TZemra_Procedure *AddProcedure(TZemra_BaseItem *ADatabase, const QString &AName, const QString &ASQL)
{
    TZemra_Procedure *p = Adopt(ADatabase, TZemra_BaseItem::Create<TZemra_Procedure>(AName, QStringLiteral("dbo")));
    p->SetSQL_Create(ASQL);
    return p;
}

QString TreeText(const TZemra_BaseItem &AItem) { return AItem.ToString(); }

QString ReadGolden(const QString &AName)
{
    QFile f(QStringLiteral(ZEMRA_TEST_DATA "/") + AName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(AName);
    QString t = QString::fromUtf8(f.readAll());
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\n', QLatin1String("\r\n"));
    return t;
}

void WriteActual(const QString &AName, const QString &AText)
{
    QFile f(QDir::temp().filePath(QStringLiteral("zemra-update-") + AName));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(AText.toUtf8());
}

} // namespace zemra::update::test
