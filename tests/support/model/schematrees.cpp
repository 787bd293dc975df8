/*
 * Builds small schema trees in memory for tests. NewDatabase makes the root, which the caller
 * owns, and the other functions hang objects below it. A tree grows from the top down: the
 * database first, then a table, then the columns, constraints and indexes that need that table.
 * Most items go through Adopt, which moves ownership into the parent and returns a plain pointer
 * for further setup.
 */
#include "model/schematrees.h"

namespace zemra::testsupport {

using namespace zemra::model;

std::unique_ptr<TZemra_SQLServer> NewDatabase(const QString &AName)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(AName);
    // The order of these groups counts: AddType reaches the type group as Items(2), so a group put
    // in ahead of it would send types to the wrong place.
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
    // The functions below add straight into the table's groups, so these are made before the table
    // is handed out.
    t->CreateEmptyGroups();
    return t;
}

TZemra_Table *AddTable(TZemra_BaseItem *ADatabase, const QString &AName, const QStringList &AColumns,
                       const QString &APrimaryKey)
{
    TZemra_Table *t = AddTable(ADatabase, AName);
    for (const QString &c : AColumns)
        t->Columns()->AddNew<TZemra_Column>(c)->SetType(s_dt_Int);
    if (!APrimaryKey.isEmpty()) {
        auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(APrimaryKey, QStringLiteral("dbo"));
        // The key is put into its fixed slot with SetItems instead of being appended by Adopt, so
        // its parent is set by hand.
        pk->SetParent(t);
        // Only the first column joins the key: columns a and b give a key on a alone. If the cast
        // yields null, the key stays without columns.
        if (auto *first = dynamic_cast<TZemra_Column *>(t->Columns()->Items(0)))
            pk->Columns().push_back(first);
        t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    }
    return t;
}

TZemra_Column *AddColumn(TZemra_Table *ATable, const QString &AName, TZemra_DataType AType, int ALen, bool ANotNull)
{
    TZemra_Column *c = ATable->Columns()->AddNew<TZemra_Column>(AName);
    c->SetType(AType);
    c->SetLen(ALen);
    // The flag is inverted here: ANotNull true stores nullable false.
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
    // The prefixes cross between tables and columns: AFrom goes to F_Table but its columns to
    // P_Columns, and ATo goes to P_Table but its columns to F_Columns.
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

TZemra_UserDefinedDataType *AddType(TZemra_BaseItem *ADatabase, const QString &AName, TZemra_DataType AType,
                                    int ALen, const QString &ASQL)
{
    // The type goes into the third group, so ADatabase must have its leading groups laid out as
    // NewDatabase does.
    auto *t = Adopt(ADatabase->Items(2), TZemra_BaseItem::Create<TZemra_UserDefinedDataType>(AName, QStringLiteral("dbo")));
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

} // namespace zemra::testsupport
