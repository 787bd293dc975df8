// Equality between items of two trees: the five states an object of a
// current tree carries against the base, and the text rule for SQL texts.
#pragma once

#include <QString>

namespace zemra::model {

enum TZemra_Equality {
    e_NotExists = 0,
    e_DeletedFromBase = 1,
    e_Equal = 2,
    e_AddedToBase = 3,
    e_IsNotEqual = 4
};

// "Not Exists", "Deleted From Base", "Equal", "Added To Base", "Is Not Equal";
// empty for any other value.
QString Zemra_EqualityDesc(int AState);

// True when the two texts are equal line by line ignoring the letter case
// of A to Z: CR, LF and CR LF all end a line, and a final line end does not
// count. Blanks, tabs and empty lines do count.
bool IsSameSQLs(const QString &A, const QString &B);

class TZemra_BaseItem;

// True only when the create and after-create texts of the two items are
// the same without generating them: both are plain columns, plain primary
// keys or plain default constraints, of plain tables, and every value their
// texts are built from is identical (letter case included). False says nothing; SameSQLTexts
// then compares the texts.
bool IdenticalTextInputs(const TZemra_BaseItem *A, const TZemra_BaseItem *B);

// The text part of the base rule: SQL_Create and SQL_AfterCreate of the
// two items are the same by IsSameSQLs.
bool SameSQLTexts(const TZemra_BaseItem *A, const TZemra_BaseItem *B);

// While one of these lives, every equality answer is remembered per pair of
// items, so that a subtree compared for its parent's row is not compared
// again for its own row. Only for walks during which no tree changes.
// Scopes nest; the outermost one clears the answers when it ends.
class TZemra_EqualityCache
{
public:
    TZemra_EqualityCache();
    ~TZemra_EqualityCache();
    TZemra_EqualityCache(const TZemra_EqualityCache &) = delete;
    TZemra_EqualityCache &operator=(const TZemra_EqualityCache &) = delete;

private:
    bool FOwner;
};

} // namespace zemra::model
