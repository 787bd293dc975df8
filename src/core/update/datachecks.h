// Checks run on the database being updated before a unique key or index,
// or a foreign key, is created: unique data, the related tables, columns
// and keys of a foreign key, and existing rows that would break it. A
// failed check leaves a message block in the database's log.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_BaseIndex;
class TZemra_Database;
class TZemra_ForeignKey;
} // namespace zemra::model

namespace zemra::update {

// The messages of the checks.
inline const QString Zemra_DuplicateKeyMessage =
    QStringLiteral("CREATE UNIQUE INDEX terminated because a duplicate key was found for index");
inline const QString Zemra_ExistingDataMessage = QStringLiteral("There is some data that not exists in base table!");

// The query that tells whether K's columns hold duplicates (column C: 1 or 0).
QString IsDataUniqueSQL(const model::TZemra_BaseIndex &K);
// True for a key or index that is not unique, or whose data on ADataBase are unique.
bool IsDataUnique(const model::TZemra_BaseIndex &K, model::TZemra_Database &ADataBase);

// The call of the checker procedure for FK (column M: what is missing).
QString RelatedCheckerCallSQL(const model::TZemra_ForeignKey &FK);
// True when FK cannot be created on ADatabase because a table, a column or
// the referenced key is missing (or the checker could not be made); a
// message block says what. A server error still leaves the block, then
// propagates.
bool NotExistsRelatedsDB_Exists(const model::TZemra_ForeignKey &FK, model::TZemra_Database &ADatabase);
// The same check by class: a foreign key as above; any other constraint
// when its table is not a table of ADatabase (name, schema, kind); false
// for every other item.
bool NotExistsRelateds_Exists(const model::TZemra_BaseItem &AItem, model::TZemra_Database &ADatabase);

// The query that tells whether a referencing row with all key columns set
// lacks its referenced row (column Res: 1 or 0).
QString ErrorInExistingDataSQL(const model::TZemra_ForeignKey &FK);
// True, with a message block, when existing rows on ADatabase break FK.
bool ErrorInExistingData(const model::TZemra_ForeignKey &FK, model::TZemra_Database &ADatabase);

} // namespace zemra::update
