// Primary keys and indexes read from the catalog (sysindexes).
#pragma once

#include "catalog/reader.h"

namespace zemra::catalog {

// FetchAll reads the primary key of the table AParent, or the indexes of
// the table that AParent (the Indexs group) belongs to.
extern const TZemra_ClassReader PrimaryKeyReader;
extern const TZemra_ClassReader IndexReader;

// The index query common to both: every index of the table but statistics.
QString BaseIndexSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames);
// With the filter that keeps only the primary key, or everything else.
QString PrimaryKeySQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames);
QString IndexSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames);

} // namespace zemra::catalog
