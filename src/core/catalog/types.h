// Bound defaults, rules and user-defined data types read from the catalog:
// their catalog queries and the rows-to-items rules.
#pragma once

#include "catalog/reader.h"

namespace zemra::catalog {

extern const TZemra_ClassReader DefaultReader;
extern const TZemra_ClassReader RuleReader;
extern const TZemra_ClassReader UserDefinedDataTypeReader;

QString DefaultsSQL(const QStringList &AItemNames, const QString &ASchema);
QString RulesSQL(const QStringList &AItemNames, const QString &ASchema);
QString UserDefinedDataTypesSQL(const QStringList &AItemNames, const QString &ASchema);

// The statement that reads a type's bindings and nullability; its one
// parameter is the type name.
inline const QString Zemra_HelpTypeSQL = QStringLiteral("Exec sp_MShelptype :TypeName, 'uddt'");

} // namespace zemra::catalog
