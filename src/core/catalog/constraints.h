// Default and check constraints read from the catalog.
#pragma once

#include "catalog/reader.h"

namespace zemra::catalog {

// FetchAll reads the constraints of the table that AParent (its group) belongs to.
extern const TZemra_ClassReader ConstraintDefaultReader;
extern const TZemra_ClassReader ConstraintCheckReader;

QString ConstraintDefaultsSQL(const QString &ATableName, const QString &ATableSchema,
                              const QStringList &AItemNames);
QString ConstraintChecksSQL(const QString &ATableName, const QString &ATableSchema,
                            const QStringList &AItemNames);

// The default expression of a stored definition: pairs of parentheses
// that enclose the whole trimmed text are removed; when there are none the
// text is returned as it stands. So ((0)) gives 0 and (1)+(2) stays.
QString DefaultExpression(const QString &AFetchedSQL);

} // namespace zemra::catalog
