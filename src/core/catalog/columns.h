// Columns read from the catalog: the column query of one table and the
// rows-to-columns rules.
#pragma once

#include "catalog/reader.h"

namespace zemra::catalog {

// FetchAll reads the columns of the table that AParent (the Columns group)
// belongs to.
extern const TZemra_ClassReader ColumnReader;

// The column query of one table; with names, only those columns.
QString ColumnsSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames);

} // namespace zemra::catalog
