// Bound default objects and rules; their definition text is SQL_Create.
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_Default : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    // The default with its own drop statement in front of ASQL_Create (sql_types.cpp).
    using TZemra_BaseItem::Create;
    static std::unique_ptr<TZemra_Default> Create(const QString &AName, const QString &ASchema,
                                                  const QString &ASQL_Create);
    QString GetSQL_Add() const override;
    QString GetSQL_Drop() const override;
    QString GetSQL_DropForUpdate() const override;
    QString GetSQL_AddForUpdate() const override;
};

class TZemra_Rule : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    // The rule with ASQL_Create as its definition (sql_types.cpp).
    using TZemra_BaseItem::Create;
    static std::unique_ptr<TZemra_Rule> Create(const QString &AName, const QString &ASchema,
                                               const QString &ASQL_Create);
    QString GetSQL_Add() const override;
    QString GetSQL_Drop() const override;
    QString GetSQL_DropForUpdate() const override;
    QString GetSQL_AddForUpdate() const override;
};

} // namespace zemra::model
