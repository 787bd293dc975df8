// Related checkers: server procedures that the update creates on first use
// to check objects before it creates them, kept in a registry per database
// by key so that each is created at most once and removed exactly when it
// was created. Also the per-class key and statements of the checkers.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
} // namespace zemra::model

namespace zemra::update {

// Creates or removes a checker procedure on a database.
using TZemra_RelatedCheckerProc = std::function<bool(model::TZemra_Database *ADatabase)>;

class TZemra_RelatedChecker_Item
{
public:
    TZemra_RelatedChecker_Item(QString AKey, TZemra_RelatedCheckerProc ACreator, TZemra_RelatedCheckerProc ARemover);
    const QString &Key() const { return FKey; }
    bool Created() const { return FCreated; }
    void SetCreated(bool AValue) { FCreated = AValue; }
    const TZemra_RelatedCheckerProc &Creator() const { return FCreator; }
    const TZemra_RelatedCheckerProc &Remover() const { return FRemover; }

private:
    QString FKey;
    bool FCreated = false;
    TZemra_RelatedCheckerProc FCreator;
    TZemra_RelatedCheckerProc FRemover;
};

class TZemra_RelatedChecker
{
public:
    // The index of the item with that key (ignoring case); a new item, not
    // created, is appended when there is none.
    int Add(const QString &AKey, TZemra_RelatedCheckerProc ACreator, TZemra_RelatedCheckerProc ARemover);
    int Count() const { return int(FItems.size()); }
    // By position; null out of range.
    TZemra_RelatedChecker_Item *Items(int AIdx) const;
    // By key (ignoring case), or by position when the text is an integer; null when none.
    TZemra_RelatedChecker_Item *Items(const QString &AIdx) const;
    // False when there is no such item.
    bool Created(const QString &AKey) const;

private:
    std::vector<std::unique_ptr<TZemra_RelatedChecker_Item>> FItems;
};

// The database's registry, made on first use.
TZemra_RelatedChecker &RelatedCheckerOf(model::TZemra_Database &ADatabase);

// The key of the item's checker: "ForeignKey_RelatedChecker" for a
// foreign key, "BaseItem_RelatedCheckerKey" for every other item.
QString GetRelatedCheckerKey(const model::TZemra_BaseItem &AItem);
// The statements that create and drop the item's checker; empty for an
// item without one.
QString RelatedChecker_CreateSQL(const model::TZemra_BaseItem &AItem);
QString RelatedChecker_DropSQL(const model::TZemra_BaseItem &AItem);
// Whether the item's checker exists on the database.
bool RelatedCheckerCreated(const model::TZemra_BaseItem &AItem, model::TZemra_Database &ADatabase);
// True when the checker already exists; otherwise registers it, runs its
// create statement as a script and, when that succeeded, marks it created.
bool RelatedChecker_Create(const model::TZemra_BaseItem &AItem, model::TZemra_Database &ADatabase);
// False when the checker does not exist; otherwise runs its drop statement
// and, when that succeeded, marks it not created.
bool RelatedChecker_Remove(const model::TZemra_BaseItem &AItem, model::TZemra_Database &ADatabase);
// Calls the remover of every checker of the database that is created.
void RemoveCreatedRelatedCheckers(model::TZemra_Database &ADatabase);

// The name of the foreign-key checker procedure.
inline const QString Zemra_ForeignKeyCheckerName = QStringLiteral("__Updater__ForeignKey_RelatedChecker");

} // namespace zemra::update
