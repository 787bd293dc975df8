// The related-checker registry and the foreign-key checker procedure.
#include "update/relatedchecker.h"
#include "update/treeitems.h"

#include "model/database.h"
#include "model/foreignkey.h"

namespace zemra::update {

using namespace zemra::model;

namespace {

// Lines joined with CR LF, each ended by one.
QString Lines(std::initializer_list<const char *> ALines)
{
    QString r;
    for (const char *l : ALines)
        r += QLatin1String(l) + QLatin1String("\r\n");
    return r;
}

// The checker: names the tables and columns of a foreign key that are
// missing, or the missing key of the referenced table, in M; M is empty
// when the key can be created. One assignment per Select where the order
// matters: the server does not promise the order within one.
QString ForeignKeyCheckerSQL()
{
    // The procedure returns one row with the column M. Missing tables are reported first, and
    // columns are looked up only when M is still empty. Each column list gets a comma at its end
    // so that the loop also cuts off the last name, and KeyNo records the position. The last step
    // wants an index with as many columns as the key, matching by name and position: for the
    // referenced columns 'Id,Code', an index on (Id, Code) gives two matches of two and passes,
    // while one on (Code, Id) gives none and is reported.
    return Lines({
        "Create Procedure __Updater__ForeignKey_RelatedChecker @ColCheckTable SYSNAME, @ictCols nVarChar(4000), "
        "@IndexCheckTable SYSNAME, @cctCols nVarChar(4000)",
        "As",
        "begin",
        "  -- Exec __Updater__ForeignKey_RelatedChecker '[dbo].[Orders]', 'CustomerId', '[dbo].[Customers]', 'Id'",
        "  Set NoCount On",
        "  Declare @M nVarChar(4000), @S nVarChar(4000), @Part nVarChar(4000), @P Int, @No Int",
        "  Declare @Id Int, @Ti Int, @Name SYSNAME, @Table SYSNAME, @ColCount Int",
        "  Declare @Cols Table ([Id] Int Identity(1, 1) Primary Key, Ti Int, Name SYSNAME, KeyNo Int)",
        "  Select @M = ''",
        "",
        "  If @ColCheckTable Is Not NULL",
        "  begin",
        "    If Not Exists(Select * From sysobjects Where id = Object_Id(@ColCheckTable) And type = 'U')",
        "      Select @M = 'Table ' + @ColCheckTable",
        "    If @M = ''",
        "    begin",
        "      Select @S = IsNull(@ictCols, '') + ',', @No = 0, @P = CharIndex(',', IsNull(@ictCols, '') + ',')",
        "      While @P > 0",
        "      begin",
        "        Select @Part = LTrim(RTrim(Left(@S, @P - 1)))",
        "        Select @S = SubString(@S, @P + 1, 4000)",
        "        If @Part <> ''",
        "        begin",
        "          Select @No = @No + 1",
        "          Insert Into @Cols (Ti, Name, KeyNo) Values (1, @Part, @No)",
        "        end",
        "        Select @P = CharIndex(',', @S)",
        "      end",
        "    end",
        "  end",
        "",
        "  If @IndexCheckTable Is Not NULL",
        "  begin",
        "    If Not Exists(Select * From sysobjects Where id = Object_Id(@IndexCheckTable) And type = 'U')",
        "      Select @M = @M + Case When @M <> '' Then ' And' Else '' End + ' Table ' + @IndexCheckTable",
        "    If @M = ''",
        "    begin",
        "      Select @S = IsNull(@cctCols, '') + ',', @No = 0, @P = CharIndex(',', IsNull(@cctCols, '') + ',')",
        "      While @P > 0",
        "      begin",
        "        Select @Part = LTrim(RTrim(Left(@S, @P - 1)))",
        "        Select @S = SubString(@S, @P + 1, 4000)",
        "        If @Part <> ''",
        "        begin",
        "          Select @No = @No + 1",
        "          Insert Into @Cols (Ti, Name, KeyNo) Values (2, @Part, @No)",
        "        end",
        "        Select @P = CharIndex(',', @S)",
        "      end",
        "    end",
        "  end",
        "",
        "  If @M = ''",
        "  begin",
        "    Select @Id = Min([Id]) From @Cols",
        "    While @Id Is Not NULL",
        "    begin",
        "      Select @Ti = Ti, @Name = Name From @Cols Where [Id] = @Id",
        "      Select @Table = Case When @Ti = 1 Then @ColCheckTable Else @IndexCheckTable End",
        "      If Not Exists(Select * From syscolumns Where id = Object_Id(@Table) And name = @Name)",
        "        Select @M = @M + Case When @M <> '' Then ' And' Else '' End + ' Column ' + @Table + '.[' + @Name + ']'",
        "      Select @Id = Min([Id]) From @Cols Where [Id] > @Id",
        "    end",
        "  end",
        "",
        "  If @M = ''",
        "  begin",
        "    Select @ColCount = Count(*) From @Cols Where Ti = 1",
        "    If Not Exists(",
        "      Select k.indid",
        "      From sysindexkeys k",
        "        Join syscolumns c On c.id = k.id And c.colid = k.colid",
        "        Join @Cols x On x.Ti = 2 And x.KeyNo = k.keyno And x.Name = c.name",
        "      Where k.id = Object_Id(@IndexCheckTable)",
        "        And k.indid In (Select i.indid From sysindexes i",
        "                        Where i.id = k.id And i.indid Between 1 And 254",
        "                          And (Select Count(*) From sysindexkeys kk",
        "                               Where kk.id = i.id And kk.indid = i.indid) = @ColCount)",
        "      Group By k.indid",
        "      Having Count(*) = @ColCount)",
        "      Select @M = @M + ' Primary or Candidate keys in the referenced table ' + @IndexCheckTable",
        "  end",
        "",
        "  Select M = @M",
        "end",
        "GO",
    });
}

QString ForeignKeyCheckerDropSQL()
{
    // The existence test lets the script run when the procedure is not there, and the closing Go
    // ends the batch.
    return QStringLiteral("if exists( Select * From sysobjects where name = '__Updater__ForeignKey_RelatedChecker' )"
                          "\r\n  drop Procedure __Updater__ForeignKey_RelatedChecker\r\n\r\nGo\r\n\r\n");
}

// Runs ASQL and marks AKey as ACreated when it succeeded.
bool RunAndMark(TZemra_Database *ADatabase, const QString &AKey, const QString &ASQL, bool ACreated)
{
    if (!ADatabase)
        return false;
    // The mark changes only after the script has succeeded, so a failed create stays unmarked and
    // a failed drop stays marked. The entry has to be in the registry beforehand: with no entry
    // for AKey the script still runs, but nothing records it.
    const bool ok = ADatabase->DoSQL(ASQL);
    if (ok)
        if (TZemra_RelatedChecker_Item *item = RelatedCheckerOf(*ADatabase).Items(AKey))
            item->SetCreated(ACreated);
    return ok;
}

} // namespace

// --- Registry -----------------------------------------------------------

TZemra_RelatedChecker_Item::TZemra_RelatedChecker_Item(QString AKey, TZemra_RelatedCheckerProc ACreator,
                                                       TZemra_RelatedCheckerProc ARemover)
    : FKey(std::move(AKey)), FCreator(std::move(ACreator)), FRemover(std::move(ARemover))
{
}

// Keys are unique without regard to case. Adding a known key returns its position and keeps the
// creator and remover stored first; the new ones are dropped. With one entry under "A", adding "a"
// returns 0 and the count stays 1.
int TZemra_RelatedChecker::Add(const QString &AKey, TZemra_RelatedCheckerProc ACreator,
                               TZemra_RelatedCheckerProc ARemover)
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FItems[size_t(i)]->Key(), AKey))
            return i;
    // Held through pointers, so an item handed out by Items stays at its address when the vector
    // grows.
    FItems.push_back(std::make_unique<TZemra_RelatedChecker_Item>(AKey, std::move(ACreator), std::move(ARemover)));
    return Count() - 1;
}

TZemra_RelatedChecker_Item *TZemra_RelatedChecker::Items(int AIdx) const
{
    // A position out of range gives null, not an exception, so callers have to test the result.
    return AIdx >= 0 && AIdx < Count() ? FItems[size_t(AIdx)].get() : nullptr;
}

TZemra_RelatedChecker_Item *TZemra_RelatedChecker::Items(const QString &AIdx) const
{
    // A text that reads as a number is taken as a position, even if an entry has that text as its
    // key: " 2 " gives the third item or null. Other texts are compared with the keys without
    // regard to case. A key that is to be found by name must therefore not be a plain number.
    bool isNumber = false;
    const int n = AIdx.trimmed().toInt(&isNumber);
    if (isNumber)
        return Items(n);
    for (const auto &item : FItems)
        if (SameText(item->Key(), AIdx))
            return item.get();
    return nullptr;
}

// Compares the text with the keys only and does not read numbers as positions, unlike Items. An
// unknown key counts as not created.
bool TZemra_RelatedChecker::Created(const QString &AKey) const
{
    for (const auto &item : FItems)
        if (SameText(item->Key(), AKey))
            return item->Created();
    return false;
}

TZemra_RelatedChecker &RelatedCheckerOf(TZemra_Database &ADatabase)
{
    // Taken by reference, so the registry made on first use is stored in the database object and
    // later calls find the same one with its marks.
    std::shared_ptr<TZemra_RelatedChecker> &slot = ADatabase.RelatedCheckerSlot();
    if (!slot)
        slot = std::make_shared<TZemra_RelatedChecker>();
    return *slot;
}

// --- Per-item checkers ----------------------------------------------------

QString GetRelatedCheckerKey(const TZemra_BaseItem &AItem)
{
    // All foreign keys share one key, so one checker procedure serves them all and is created once
    // per database. Every other kind of item falls under the second key.
    return IsForeignKey(AItem) ? QStringLiteral("ForeignKey_RelatedChecker")
                               : QStringLiteral("BaseItem_RelatedCheckerKey");
}

QString RelatedChecker_CreateSQL(const TZemra_BaseItem &AItem)
{
    // Only foreign keys have a checker; for any other item the text is empty.
    return IsForeignKey(AItem) ? ForeignKeyCheckerSQL() : QString();
}

QString RelatedChecker_DropSQL(const TZemra_BaseItem &AItem)
{
    return IsForeignKey(AItem) ? ForeignKeyCheckerDropSQL() : QString();
}

bool RelatedCheckerCreated(const TZemra_BaseItem &AItem, TZemra_Database &ADatabase)
{
    // Answers from the registry's mark and does not ask the server, so a procedure created or
    // dropped by other means goes unnoticed.
    return RelatedCheckerOf(ADatabase).Created(GetRelatedCheckerKey(AItem));
}

bool RelatedChecker_Create(const TZemra_BaseItem &AItem, TZemra_Database &ADatabase)
{
    const QString key = GetRelatedCheckerKey(AItem);
    TZemra_RelatedChecker &registry = RelatedCheckerOf(ADatabase);
    // The first foreign key creates the procedure; the ones after it return here without running a
    // script.
    if (registry.Created(key))
        return true;
    // The creator and remover keep the statements, not the item: the
    // registry outlives the trees the checked items belong to.
    const QString create = RelatedChecker_CreateSQL(AItem);
    const QString drop = RelatedChecker_DropSQL(AItem);
    // The entry has to exist before the script runs, because RunAndMark sets its mark on it. After
    // an earlier failure or a removal the entry is still there, and Add leaves it as it is.
    registry.Add(
        key, [key, create](TZemra_Database *D) { return RunAndMark(D, key, create, true); },
        [key, drop](TZemra_Database *D) { return RunAndMark(D, key, drop, false); });
    // When this fails the entry stays unmarked, so the next call tries again and
    // RemoveCreatedRelatedCheckers passes it over.
    return RunAndMark(&ADatabase, key, create, true);
}

bool RelatedChecker_Remove(const TZemra_BaseItem &AItem, TZemra_Database &ADatabase)
{
    const QString key = GetRelatedCheckerKey(AItem);
    // False therefore means either that nothing was marked as created or that the drop script
    // stopped.
    if (!RelatedCheckerOf(ADatabase).Created(key))
        return false;
    // Success clears the mark but leaves the entry in the registry, so a later
    // RelatedChecker_Create runs the create script again.
    return RunAndMark(&ADatabase, key, RelatedChecker_DropSQL(AItem), false);
}

void RemoveCreatedRelatedCheckers(TZemra_Database &ADatabase)
{
    TZemra_RelatedChecker &registry = RelatedCheckerOf(ADatabase);
    // The removers stored by RelatedChecker_Create change only an entry's mark and not the list,
    // so walking it by position holds while they run.
    for (int i = 0; i < registry.Count(); ++i) {
        TZemra_RelatedChecker_Item *item = registry.Items(i);
        // Entries not marked as created, or without a remover, are passed over. The remover's
        // result is not looked at: a drop that returns false leaves its entry marked, and the loop
        // goes on to the next one.
        if (item->Created() && item->Remover())
            item->Remover()(&ADatabase);
    }
}

} // namespace zemra::update
