// The class-level catalog operations of the item classes: for each class
// that is read from a live database, how its catalog query is built, how
// many rows it answers and how its rows become items. The model knows
// nothing of the catalog; the readers are found through ReaderOf.
#pragma once

#include "model/baseitem.h"

#include <QString>
#include <QStringList>

namespace zemra::catalog {

using model::TZemra_BaseItem;
using model::TZemra_ItemClass;
using model::TZemra_ItemList;

struct TZemra_ClassReader
{
    const TZemra_ItemClass *Class = nullptr;

    // Builds the items named in AItemNames (all when empty) with AParent as
    // their parent, in catalog order; they are not added to AParent.
    TZemra_ItemList (*FetchAll)(const QStringList &AItemNames, TZemra_BaseItem *AParent) = nullptr;
    // The catalog query of the class.
    QString (*SQL_FetchAll)(const QStringList &AItemNames, const QString &ASchema) = nullptr;
    // The number of rows of the catalog query, run on AParent's database.
    int (*Count_FetchAll)(const QStringList &AItemNames, TZemra_BaseItem *AParent, const QString &ASchema) = nullptr;

    // The table forms of the classes read per table (columns, keys,
    // constraints, indexes).
    QString (*SQL_FetchAllOfTable)(const QString &ATableName, const QString &ATableSchema,
                                   const QStringList &AItemNames) = nullptr;
    int (*Count_FetchAllOfTable)(const QString &ATableName, const QStringList &AItemNames,
                                 TZemra_BaseItem *AParent, const QString &ASchema) = nullptr;
};

// The reader of a class, or null when the class is not read from a catalog
// (the base answers an empty array, an empty text and 0).
const TZemra_ClassReader *ReaderOf(const TZemra_ItemClass *AClass);

} // namespace zemra::catalog
