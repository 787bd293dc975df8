// Foreign keys read from the catalog (sp_MStablerefs), once per table.
#pragma once

#include "catalog/reader.h"

namespace zemra::catalog {

// FetchAll (AParent: the table) reads every foreign key in which the table
// takes part that the database item does not hold yet; the keys have the
// database item as parent. Count_FetchAllOfTable counts the rows.
extern const TZemra_ClassReader ForeignKeyReader;

// The query behind both: the listing or, with ACount, its row count ("Res").
QString ForeignKeysSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames,
                       bool ACount);

} // namespace zemra::catalog
