// Equality between items of two trees: the common part of every test, the
// base rule over children, flags and create texts, and the group, column
// group, table, user-defined type and placeholder rules.
#include "model/equality.h"

#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/defaultrule.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/table.h"
#include "model/userdatatype.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#include <memory>
#include <optional>

namespace zemra::model {

QString Zemra_EqualityDesc(int AState)
{
    switch (AState) {
    case e_NotExists:
        return QStringLiteral("Not Exists");
    case e_DeletedFromBase:
        return QStringLiteral("Deleted From Base");
    case e_Equal:
        return QStringLiteral("Equal");
    case e_AddedToBase:
        return QStringLiteral("Added To Base");
    case e_IsNotEqual:
        return QStringLiteral("Is Not Equal");
    }
    return QString();
}

namespace {

// Reads a text as the sequence its lines re-joined with CR LF would give:
// characters with A to Z lowered, and one line end after every line.
class LineTokens
{
public:
    static constexpr int LineEnd = -1;
    static constexpr int End = -2;

    explicit LineTokens(const QString &AText)
        : FP(reinterpret_cast<const char16_t *>(AText.constData())), FEnd(FP + AText.size())
    {
        FFinal = !AText.isEmpty() && AText.back() != QLatin1Char('\r') && AText.back() != QLatin1Char('\n');
    }

    int Next()
    {
        if (FP == FEnd) {
            if (FFinal) {
                FFinal = false;
                return LineEnd;
            }
            return End;
        }
        const char16_t c = *FP++;
        if (c == u'\r') {
            if (FP != FEnd && *FP == u'\n')
                ++FP;
            return LineEnd;
        }
        if (c == u'\n')
            return LineEnd;
        return c >= u'A' && c <= u'Z' ? c + 32 : c;
    }

private:
    const char16_t *FP;
    const char16_t *FEnd;
    bool FFinal;
};

// The part every equality test starts with; false when it already decides
// that the items differ. When it holds, AExactNames (if given) tells
// whether the names are the same letter case included.
// A == B, settled without a character comparison when both are the very
// same copy (flags read from snapshots are).
bool SameString(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    return A.constData() == B.constData()
        || std::memcmp(A.constData(), B.constData(), size_t(A.size()) * sizeof(QChar)) == 0;
}

// SameName(A, B) without copies.
bool SameName(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    QString copyA, copyB;
    return SameString(A->NameRef(copyA), B->NameRef(copyB));
}

// SameText, with the exact match (the usual case) tried first.
bool SameFolded(const QString &A, const QString &B, bool &AExact)
{
    AExact = SameString(A, B);
    return AExact || SameText(A, B);
}

bool CommonPartHolds(const TZemra_BaseItem *A, const TZemra_BaseItem *B, bool *AExactNames = nullptr)
{
    if (!B || A->IsNull() || B->IsNull())
        return false;
    if (A->ItemType() != B->ItemType())
        return false;
    QString copyA, copyB;
    bool exactNames, exactSchemas;
    if (!SameFolded(A->NameRef(copyA), B->NameRef(copyB), exactNames)
        || !SameFolded(A->SchemaRef(copyA), B->SchemaRef(copyB), exactSchemas))
        return false;
    if (AExactNames)
        *AExactNames = exactNames;
    return true;
}

bool SameFlags(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    return SameString(A->IsFactory(), B->IsFactory()) && SameString(A->IsUser(), B->IsUser())
        && SameString(A->WithData(), B->WithData());
}

// FindItem(name, schema, class) over the children of a large item, without
// a search of all of them per look-up: the first child by folded name, and
// by folded name, schema and class.
class ChildIndex
{
public:
    explicit ChildIndex(const TZemra_BaseItem *AItem)
    {
        for (int i = 0; i < AItem->Count(); ++i) {
            const TZemra_BaseItem *c = AItem->Items(i);
            if (!c)
                continue;
            const QString name = FoldText(c->Name());
            if (!FByName.contains(name))
                FByName.insert(name, c);
            const Key key{name + QChar(0) + FoldText(c->Schema()), c->ItemType()};
            if (!FByKey.contains(key))
                FByKey.insert(key, c);
        }
    }

    const TZemra_BaseItem *Find(const QString &AName, const QString &ASchema, const TZemra_ItemClass *AClass) const
    {
        const QString name = FoldText(AName);
        if (ASchema.isEmpty())
            return FByName.value(name);
        return FByKey.value(Key{name + QChar(0) + FoldText(ASchema), AClass});
    }

private:
    using Key = QPair<QString, const TZemra_ItemClass *>;
    QHash<QString, const TZemra_BaseItem *> FByName;
    QHash<Key, const TZemra_BaseItem *> FByKey;
};

// A hash of the name with A to Z lowered: names SameText finds equal hash
// alike.
size_t FoldedNameHash(const QString &AName)
{
    size_t h = 0xcbf29ce484222325ull;
    for (const QChar ch : AName) {
        const char16_t c = ch.unicode();
        h = (h ^ (c >= u'A' && c <= u'Z' ? c + 32 : c)) * 0x100000001b3ull;
    }
    return h;
}

// Whether FindItem(name, schema, class) would accept AChild.
bool HasKeyOf(const TZemra_BaseItem *AChild, const QString &AName, const QString &ASchema,
              const TZemra_ItemClass *AClass)
{
    QString copy;
    bool exact;
    if (!AChild || !SameFolded(AChild->NameRef(copy), AName, exact))
        return false;
    return ASchema.isEmpty()
        || (SameFolded(AChild->SchemaRef(copy), ASchema, exact) && (!AClass || AChild->ItemType() == AClass));
}

// Every position of A holds a child that B has (by name, schema and class)
// and that B's child finds equal to it.
bool ChildrenFoundEqual(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    if (A->Count() != B->Count())
        return false;
    // A search per child costs the square of the count on large groups.
    constexpr int kSearchLimit = 32;
    std::optional<ChildIndex> index;
    if (B->Count() >= kSearchLimit)
        index.emplace(B);
    // Children mostly stand in the same order on both sides. B's child at
    // A's position is then the one FindItem answers, unless an earlier
    // child of B has the key too: while every earlier position of B held
    // the key of A's child there, that takes two children of A with the
    // same folded name, which distinct name hashes rule out.
    bool aligned = !index;
    QVarLengthArray<size_t, kSearchLimit> hashes;
    for (int i = 0; i < A->Count(); ++i) {
        const TZemra_BaseItem *child = A->Items(i);
        if (!child)
            return false;
        QString nameCopy, schemaCopy;
        const QString &name = child->NameRef(nameCopy);
        const QString &schema = child->SchemaRef(schemaCopy);
        const TZemra_ItemClass *type = child->ItemType();
        const TZemra_BaseItem *found = nullptr;
        if (aligned) {
            const TZemra_BaseItem *same = B->Items(i);
            aligned = HasKeyOf(same, name, schema, type);
            if (aligned) {
                const size_t h = FoldedNameHash(name);
                if (std::find(hashes.begin(), hashes.end(), h) == hashes.end())
                    found = same;
                hashes.push_back(h);
            }
        }
        if (!found)
            found = index ? index->Find(name, schema, type) : B->FindItem(name, schema, type);
        if (!found || !found->IsEqualTo(child))
            return false;
    }
    return true;
}

// A present reference must equal B's; an absent one requires B's absent too.
bool SameReference(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    return A ? A->IsEqualTo(B) : B == nullptr;
}

// The answers kept while a cache scope is open, by pair of items: open
// addressing over a power-of-two array.
class TAnswers
{
public:
    // Null when the pair has no answer yet.
    const bool *Find(const void *A, const void *B) const
    {
        if (FEntries.empty())
            return nullptr;
        for (size_t i = Slot(A, B);; i = (i + 1) & FMask) {
            const Entry &e = FEntries[i];
            if (!e.A)
                return nullptr;
            if (e.A == A && e.B == B)
                return &e.Answer;
        }
    }

    // Forgets every answer; the room stays unless it grew large.
    void Clear()
    {
        if (FEntries.size() > 1024)
            FEntries = {};
        else
            std::fill(FEntries.begin(), FEntries.end(), Entry());
        FMask = FEntries.empty() ? 0 : FEntries.size() - 1;
        FUsed = 0;
        ParentA = ParentB = nullptr;
        SameTables = false;
    }

    void Insert(const void *A, const void *B, bool AAnswer)
    {
        if ((FUsed + 1) * 2 > FEntries.size())
            Grow();
        size_t i = Slot(A, B);
        while (FEntries[i].A && !(FEntries[i].A == A && FEntries[i].B == B))
            i = (i + 1) & FMask;
        if (!FEntries[i].A)
            ++FUsed;
        FEntries[i] = {A, B, AAnswer};
    }

    // The tables of the last two parents whose children SameTables asked about.
    const void *ParentA = nullptr;
    const void *ParentB = nullptr;
    bool SameTables = false;

private:
    struct Entry
    {
        const void *A = nullptr;
        const void *B = nullptr;
        bool Answer = false;
    };

    size_t Slot(const void *A, const void *B) const
    {
        const quint64 h = (quint64(quintptr(A)) * 0x9E3779B97F4A7C15ull) ^ (quint64(quintptr(B)) * 0xC2B2AE3D27D4EB4Full);
        return size_t(h ^ (h >> 29)) & FMask;
    }

    void Grow()
    {
        std::vector<Entry> old;
        old.swap(FEntries);
        FEntries.assign(old.empty() ? 64 : old.size() * 2, Entry());
        FMask = FEntries.size() - 1;
        FUsed = 0;
        for (const Entry &e : old)
            if (e.A)
                Insert(e.A, e.B, e.Answer);
    }

    std::vector<Entry> FEntries;
    size_t FMask = 0;
    size_t FUsed = 0;
};
// The answers of the open cache scope; null while none is open.
TAnswers *g_Answers = nullptr;

// The answer for (A, B), computed once while a cache scope is open. Rules
// that look only at the two items themselves answer the same both ways
// when neither has children, so the answer is kept for (B, A) too: the
// walk asks a column of the base about the current one for the table's row
// and the other way round for the column's own row.
template <class Fn>
bool Cached(const TZemra_BaseItem *A, const TZemra_BaseItem *B, bool ASymmetricLeaf, Fn compute)
{
    if (!g_Answers || !B)
        return compute();
    if (const bool *known = g_Answers->Find(A, B))
        return *known;
    const bool r = compute();
    g_Answers->Insert(A, B, r);
    if (ASymmetricLeaf && A->Count() == 0 && B->Count() == 0)
        g_Answers->Insert(B, A, r);
    return r;
}

bool GroupEqual(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    return CommonPartHolds(A, B) && ChildrenFoundEqual(A, B);
}

} // namespace

TZemra_EqualityCache::TZemra_EqualityCache() : FOwner(!g_Answers)
{
    // One table serves every scope in turn: a walk opens one per object.
    static TAnswers answers;
    if (FOwner)
        g_Answers = &answers;
}

TZemra_EqualityCache::~TZemra_EqualityCache()
{
    if (FOwner) {
        g_Answers->Clear();
        g_Answers = nullptr;
    }
}

bool IsSameSQLs(const QString &A, const QString &B)
{
    // Most texts compared are identical: one memory comparison settles them.
    if (A.size() == B.size() && A == B)
        return true;
    LineTokens a(A), b(B);
    for (;;) {
        const int x = a.Next();
        if (x != b.Next())
            return false;
        if (x == LineTokens::End)
            return true;
    }
}

namespace {

// Same item of the exact class AClass with identical name and schema, or
// both absent: a name written from it into a text is then the same.
bool SameNamed(const TZemra_BaseItem *A, const TZemra_BaseItem *B, const TZemra_ItemClass *AClass)
{
    if (!A || !B)
        return !A && !B;
    QString copyA, copyB;
    return A->ClassType() == AClass && B->ClassType() == AClass && SameString(A->NameRef(copyA), B->NameRef(copyB))
        && SameString(A->SchemaRef(copyA), B->SchemaRef(copyB));
}

// SameNamed over the tables of two columns, keys or default constraints.
// Their tables are their parents' (none of them is a table), and while
// answers are kept the trees do not change: the last two parents' answer
// serves their other children.
bool SameTables(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    const TZemra_BaseItem *pa = A->Parent();
    const TZemra_BaseItem *pb = B->Parent();
    if (g_Answers && pa && pb && g_Answers->ParentA == pa && g_Answers->ParentB == pb)
        return g_Answers->SameTables;
    const bool r = SameNamed(A->Table(), B->Table(), &TZemra_Table::StaticClass);
    if (g_Answers && pa && pb) {
        g_Answers->ParentA = pa;
        g_Answers->ParentB = pb;
        g_Answers->SameTables = r;
    }
    return r;
}

// Every value TZemra_Column::GetSQL_AddBase (without a new type) and
// GetSQL_AfterAdd read: the column's name, its table's bracketed full name,
// the type text (formula, user type name or own type), identity, collation,
// nullability, row guid, and the bound rule's and default's full names.
// Keep this list in step with those functions (sql_tables.cpp).
// AExactNames: whether the names are the same (the caller has them).
bool SameColumnInputs(const TZemra_Column *A, const TZemra_Column *B, bool AExactNames)
{
    if (!AExactNames || !SameString(A->Formula(), B->Formula()) || A->Type() != B->Type() || A->Len() != B->Len()
        || A->Scale() != B->Scale() || A->IdentitySeed() != B->IdentitySeed()
        || A->IdentityIncrement() != B->IdentityIncrement() || A->NotForReplication() != B->NotForReplication()
        || A->Nullable() != B->Nullable() || A->IsRowGuid() != B->IsRowGuid() || !SameString(A->Collation(), B->Collation()))
        return false;
    const TZemra_UserDefinedDataType *ua = A->UDDataType();
    const TZemra_UserDefinedDataType *ub = B->UDDataType();
    if ((ua == nullptr) != (ub == nullptr) || (ua && !SameName(ua, ub)))
        return false;
    return SameNamed(A->Rule(), B->Rule(), &TZemra_Rule::StaticClass)
        && SameNamed(A->Default(), B->Default(), &TZemra_Default::StaticClass)
        && SameTables(A, B);
}

// Every value TZemra_PrimaryKey::GetSQL_Create reads: the key's name, its
// table's bracketed full name, clustering, the key columns' names, the
// descending marks and the fill factor. Keep in step with that function
// (sql_keys.cpp). Its after-create text is the stored one.
bool SamePrimaryKeyInputs(const TZemra_PrimaryKey *A, const TZemra_PrimaryKey *B, bool AExactNames)
{
    if (!AExactNames || A->Clustered() != B->Clustered() || A->FillFact() != B->FillFact()
        || A->Desc() != B->Desc() || A->Columns().size() != B->Columns().size())
        return false;
    for (size_t k = 0; k < A->Columns().size(); ++k) {
        const TZemra_Column *ca = A->Columns()[k];
        const TZemra_Column *cb = B->Columns()[k];
        if ((ca == nullptr) != (cb == nullptr) || (ca && !SameName(ca, cb)))
            return false;
    }
    return SameTables(A, B) && SameString(A->SQL_AfterCreate(), B->SQL_AfterCreate());
}

// Every value TZemra_ConstraintDefault::GetSQL_Create reads: the
// constraint's name, its table's bracketed full name, the stored default
// expression and the column's name. Keep in step with that function
// (sql_keys.cpp). Its after-create text is the stored one.
bool SameConstraintDefaultInputs(const TZemra_ConstraintDefault *A, const TZemra_ConstraintDefault *B,
                                 bool AExactNames)
{
    const TZemra_Column *ca = A->Column();
    const TZemra_Column *cb = B->Column();
    if (!AExactNames || A->StoredSQL(TZemra_SQLField::Create) != B->StoredSQL(TZemra_SQLField::Create)
        || (ca == nullptr) != (cb == nullptr) || (ca && !SameName(ca, cb)))
        return false;
    return SameTables(A, B) && SameString(A->SQL_AfterCreate(), B->SQL_AfterCreate());
}

} // namespace

namespace {

// IdenticalTextInputs when AExactNames tells whether the names are the same.
bool IdenticalInputs(const TZemra_BaseItem *A, const TZemra_BaseItem *B, bool AExactNames)
{
    // Only the exact classes: a subclass may write its texts otherwise.
    const TZemra_ItemClass *cls = A->ClassType();
    if (cls != B->ClassType())
        return false;
    if (cls == &TZemra_Column::StaticClass)
        return SameColumnInputs(static_cast<const TZemra_Column *>(A), static_cast<const TZemra_Column *>(B),
                                AExactNames);
    if (cls == &TZemra_PrimaryKey::StaticClass)
        return SamePrimaryKeyInputs(static_cast<const TZemra_PrimaryKey *>(A),
                                    static_cast<const TZemra_PrimaryKey *>(B), AExactNames);
    if (cls == &TZemra_ConstraintDefault::StaticClass)
        return SameConstraintDefaultInputs(static_cast<const TZemra_ConstraintDefault *>(A),
                                           static_cast<const TZemra_ConstraintDefault *>(B), AExactNames);
    return false;
}

bool SameTexts(const TZemra_BaseItem *A, const TZemra_BaseItem *B, bool AExactNames)
{
    return IdenticalInputs(A, B, AExactNames)
        || (IsSameSQLs(A->SQL_Create(), B->SQL_Create()) && IsSameSQLs(A->SQL_AfterCreate(), B->SQL_AfterCreate()));
}

} // namespace

bool IdenticalTextInputs(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    return A && B && IdenticalInputs(A, B, SameName(A, B));
}

bool SameSQLTexts(const TZemra_BaseItem *A, const TZemra_BaseItem *B)
{
    return SameTexts(A, B, SameName(A, B));
}

bool TZemra_BaseItem::IsEqualTo(const TZemra_BaseItem *AItem) const
{
    if (AItem == this)
        return true;
    return Cached(this, AItem, true, [&] {
        bool exactNames = false;
        return CommonPartHolds(this, AItem, &exactNames) && ChildrenFoundEqual(this, AItem)
            && SameFlags(this, AItem) && SameTexts(this, AItem, exactNames);
    });
}

bool TZemra_Null::IsEqualTo(const TZemra_BaseItem *) const
{
    return false;
}

bool TZemra_BaseItems::IsEqualTo(const TZemra_BaseItem *AItem) const
{
    if (AItem == this)
        return true;
    return Cached(this, AItem, true, [&] { return GroupEqual(this, AItem); });
}

bool TZemra_Columns::IsEqualTo(const TZemra_BaseItem *AItem) const
{
    if (AItem == this)
        return true;
    return Cached(this, AItem, false, [&] {
        if (!GroupEqual(this, AItem))
            return false;
        // A changed default constraint shows as a change of the columns.
        const TZemra_Table *ta = Table();
        const TZemra_Table *tb = AItem->Table();
        if (!ta || !tb)
            return !ta && !tb;
        const TZemra_ConstraintDefaults *da = ta->ConstraintDefaults();
        const TZemra_ConstraintDefaults *db = tb->ConstraintDefaults();
        return da ? da->IsEqualTo(db) : db == nullptr;
    });
}

bool TZemra_Table::IsEqualTo(const TZemra_BaseItem *AItem) const
{
    if (AItem == this)
        return true;
    return Cached(this, AItem, false, [&] {
        if (!CommonPartHolds(this, AItem) || !SameFlags(this, AItem) || Count() != AItem->Count())
            return false;
        // The positions are fixed by meaning, so they are compared by position.
        for (int i = 0; i < Count(); ++i) {
            const TZemra_BaseItem *a = Items(i);
            const TZemra_BaseItem *b = AItem->Items(i);
            if (a ? !a->IsEqualTo(b) : b != nullptr)
                return false;
        }
        return true;
    });
}

bool TZemra_UserDefinedDataType::IsEqualTo(const TZemra_BaseItem *AItem) const
{
    if (AItem == this)
        return true;
    return Cached(this, AItem, true, [&] {
        if (!CommonPartHolds(this, AItem) || !SameFlags(this, AItem) || Count() != AItem->Count())
            return false;
        const auto *b = dynamic_cast<const TZemra_UserDefinedDataType *>(AItem);
        if (!b)
            return false;
        if (FDataType != b->FDataType || FDataLen != b->FDataLen || FDataScale != b->FDataScale
            || FAllowNull != b->FAllowNull)
            return false;
        return SameReference(FDefault, b->FDefault) && SameReference(FRule, b->FRule);
    });
}

} // namespace zemra::model
