// TZemra_BaseItem: structure, names, search and the small class-level helpers.
#include "model/baseitem.h"

#include "db/sqltext.h"
#include "model/auxiliaryinfo.h"
#include "model/database.h"
#include "model/table.h"

namespace zemra::model {

EZemra_Error::EZemra_Error(QString AMessage) : FMessage(std::move(AMessage)), FWhat(FMessage.toUtf8()) {}

bool TZemra_ItemClass::InheritsFrom(const TZemra_ItemClass *AClass) const
{
    for (const TZemra_ItemClass *c = this; c; c = c->FBase)
        if (c == AClass)
            return true;
    return false;
}

int TZemra_BaseItemDBInfos::FieldIdx(int AIndex) const
{
    const int i = AIndex - FirstFloatIndex;
    return i >= 0 && i < FloatIndexCount ? FFieldIdxs[size_t(i)] : -1;
}

void TZemra_BaseItemDBInfos::SetFieldIdx(int AIndex, int AValue)
{
    const int i = AIndex - FirstFloatIndex;
    if (i >= 0 && i < FloatIndexCount)
        FFieldIdxs[size_t(i)] = AValue;
}

int TZemra_BaseItemDBInfos::ViewCol(int AIndex) const
{
    const int i = AIndex - FirstFloatIndex;
    return i >= 0 && i < FloatIndexCount ? FViewCols[size_t(i)] : -1;
}

void TZemra_BaseItemDBInfos::SetViewCol(int AIndex, int AValue)
{
    const int i = AIndex - FirstFloatIndex;
    if (i >= 0 && i < FloatIndexCount)
        FViewCols[size_t(i)] = AValue;
}

static inline char16_t foldChar(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameText(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    const char16_t *a = reinterpret_cast<const char16_t *>(A.constData());
    const char16_t *b = reinterpret_cast<const char16_t *>(B.constData());
    for (qsizetype i = 0, n = A.size(); i < n; ++i)
        if (a[i] != b[i] && foldChar(a[i]) != foldChar(b[i]))
            return false;
    return true;
}

QString FoldText(const QString &A)
{
    QString r = A;
    char16_t *p = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0, n = r.size(); i < n; ++i)
        p[i] = foldChar(p[i]);
    return r;
}

int IndexOfName(const QString &AName, const QStringList &ANames)
{
    if (ANames.isEmpty())
        return -1;
    for (int i = 0; i < ANames.size(); ++i)
        if (SameText(ANames[i], AName))
            return i;
    return -2;
}

// The root class has no base; every other class is defined with ZEMRA_DEFINE_ITEM_CLASS.
static std::unique_ptr<TZemra_BaseItem> TZemra_BaseItem_New() { return std::make_unique<TZemra_BaseItem>(); }
const TZemra_ItemClass TZemra_BaseItem::StaticClass{"TZemra_BaseItem", nullptr, &TZemra_BaseItem_New};
const TZemra_ItemClass *TZemra_BaseItem::ClassType() const { return &StaticClass; }

ZEMRA_DEFINE_ITEM_CLASS(TZemra_Property, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Bank, TZemra_BaseItem)

TZemra_BaseItem::TZemra_BaseItem() = default;

TZemra_BaseItem::~TZemra_BaseItem()
{
    // Children first, then the item's own auxiliary information.
    FItems.clear();
    FAuxiliaryInfo.reset();
}

void TZemra_BaseItem::InitNameSchema(const QString &AName, const QString &ASchema)
{
    SetName(AName);
    FSchema = ASchema.trimmed().isEmpty() ? QStringLiteral("dbo") : ASchema;
}

// --- Structure --------------------------------------------------------------

TZemra_BaseItem *TZemra_BaseItem::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FItems[size_t(AIndex)].get();
}

bool TZemra_BaseItem::SetItems(int AIndex, std::unique_ptr<TZemra_BaseItem> AItem)
{
    if (AIndex < 0 || AIndex >= Count())
        return false;
    FItems[size_t(AIndex)] = std::move(AItem);
    return true;
}

std::unique_ptr<TZemra_BaseItem> TZemra_BaseItem::Take(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return std::move(FItems[size_t(AIndex)]);
}

std::unique_ptr<TZemra_BaseItem> TZemra_BaseItem::RemoveAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    auto r = std::move(FItems[size_t(AIndex)]);
    FItems.erase(FItems.begin() + AIndex);
    return r;
}

void TZemra_BaseItem::SetCount(int ACount) { FItems.resize(size_t(std::max(0, ACount))); }

int TZemra_BaseItem::IndexOfChild(const TZemra_BaseItem *AItem) const
{
    if (!AItem)
        return -1;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return int(i);
    return -1;
}

int TZemra_BaseItem::AddAt(std::unique_ptr<TZemra_BaseItem> AItem, int AIndex)
{
    if (AIndex == -1 || AIndex == Count()) {
        FItems.push_back(std::move(AItem));
        return Count() - 1;
    }
    FItems.insert(FItems.begin() + AIndex, std::move(AItem));
    return AIndex;
}

int TZemra_BaseItem::Add(TZemra_ItemList &&AItems)
{
    const int n = int(AItems.size());
    FItems.reserve(FItems.size() + AItems.size());
    for (auto &p : AItems)
        FItems.push_back(std::move(p));
    AItems.clear();
    return n;
}

TZemra_BaseItem *TZemra_BaseItem::AddChild(std::unique_ptr<TZemra_BaseItem> AItem)
{
    TZemra_BaseItem *r = AItem.get();
    if (r)
        r->SetParent(this);
    Add(std::move(AItem));
    return r;
}

void TZemra_BaseItem::SetParent(TZemra_BaseItem *Value)
{
    FParent = Value;
    // The class chain first: a failing dynamic_cast costs more.
    if (ClassType()->InheritsFrom(&TZemra_Database::StaticClass) && dynamic_cast<TZemra_Database *>(this))
        return;
    if (Value)
        if (TZemra_Database *db = Value->DataBase())
            FDbInfo = db->OwnDbInfo();
}

int TZemra_BaseItem::Index() const { return FParent ? FParent->IndexOfChild(this) : -1; }

int TZemra_BaseItem::Level() const
{
    int r = 0;
    for (const TZemra_BaseItem *p = FParent; p; p = p->FParent)
        ++r;
    return r;
}

// The class chain rules out most ancestors more cheaply than a failing
// dynamic_cast, which the readers of a tree would pay at every level.
template <class T>
static T *nearestOfClass(const TZemra_BaseItem *AItem)
{
    for (const TZemra_BaseItem *p = AItem; p; p = p->Parent())
        if (p->ClassType()->InheritsFrom(&T::StaticClass))
            if (auto *r = dynamic_cast<const T *>(p))
                return const_cast<T *>(r);
    return nullptr;
}

TZemra_Database *TZemra_BaseItem::DataBase() const { return nearestOfClass<TZemra_Database>(this); }

TZemra_Table *TZemra_BaseItem::GetTable() const { return nearestOfClass<TZemra_Table>(this); }

const TZemra_ItemClass *TZemra_BaseItem::GetItemType() const { return ClassType(); }

// --- Names ------------------------------------------------------------------

void TZemra_BaseItem::SetName(const QString &AValue) { FName = AValue; }

QString TZemra_BaseItem::GetNameFull() const
{
    const QString s = Schema(), n = Name();
    return !s.isEmpty() && !n.isEmpty() ? s + u'.' + n : n;
}

void TZemra_BaseItem::SetNameFull(const QString &AValue)
{
    QString n, s;
    NamePartsOf(AValue, n, s);
    FSchema = s;
    SetName(n);
}

void TZemra_BaseItem::NamePartsOf(const QString &AFullName, QString &oName, QString &oSchema)
{
    const qsizetype p = AFullName.indexOf(u'.');
    if (p < 0) {
        oSchema.clear();
        oName = AFullName;
    } else {
        oSchema = AFullName.left(p);
        oName = AFullName.mid(p + 1);
    }
}

QString TZemra_BaseItem::NameBracket() const { return sql::BracketName(Name()); }

QString TZemra_BaseItem::GetNameFullBracket() const
{
    const QString s = Schema(), n = Name();
    return !s.isEmpty() && !n.isEmpty() ? sql::BracketName(s) + u'.' + sql::BracketName(n) : sql::BracketName(n);
}

QString TZemra_BaseItem::GetNameBy(const QString &AName, const QString &AOwner) const
{
    const QString n = AName.trimmed().isEmpty() ? Name() : AName;
    const QString s = AOwner.trimmed().isEmpty() ? Schema() : AOwner;
    return !s.isEmpty() && !n.isEmpty() ? sql::BracketName(s) + u'.' + sql::BracketName(n) : sql::BracketName(n);
}

QString TZemra_BaseItem::GetObjectTypeFieldValue() const
{
    const TZemra_ItemClass *c = ItemType();
    if (!c)
        return QString();
    const QString n = c->Name();
    return n.startsWith(QLatin1String("TZemra_")) ? n.mid(7) : n;
}

// --- Search -----------------------------------------------------------------

static TZemra_BaseItem *findByDsId(TZemra_BaseItem *AItem, int ADsId)
{
    if (AItem->DsId() == ADsId)
        return AItem;
    for (int i = 0; i < AItem->Count(); ++i)
        if (TZemra_BaseItem *c = AItem->Items(i))
            if (TZemra_BaseItem *r = findByDsId(c, ADsId))
                return r;
    return nullptr;
}

TZemra_BaseItem *TZemra_BaseItem::FindItem(int ADsId) const
{
    TZemra_Database *db = DataBase();
    return db ? findByDsId(db, ADsId) : nullptr;
}

TZemra_BaseItem *TZemra_BaseItem::FindItem(const QString &AItemName, const QString &AItemSchema,
                                           const TZemra_ItemClass *AItemType) const
{
    for (const auto &c : FItems) {
        if (!c || !SameText(c->Name(), AItemName))
            continue;
        if (!AItemSchema.isEmpty()) {
            if (!SameText(c->Schema(), AItemSchema))
                continue;
            if (AItemType && c->ItemType() != AItemType)
                continue;
        }
        return c.get();
    }
    return nullptr;
}

TZemra_BaseItem *TZemra_BaseItem::FindItem(const QString &AItemFullName, const TZemra_ItemClass *AItemType) const
{
    QString n, s;
    NamePartsOf(AItemFullName, n, s);
    return FindItem(n, s, AItemType);
}

int TZemra_BaseItem::IndexOf(const TZemra_BaseItem *AItem, const TZemra_BaseItemArray &AList)
{
    if (!AItem)
        return -1;
    for (size_t i = 0; i < AList.size(); ++i) {
        const TZemra_BaseItem *e = AList[i];
        if (e && e->ItemType() == AItem->ItemType() && SameText(e->Schema(), AItem->Schema())
            && SameText(e->Name(), AItem->Name()))
            return int(i);
    }
    return -1;
}

TZemra_BaseItemArray TZemra_BaseItem::GetChildsOf(const TZemra_BaseItem *AItem)
{
    TZemra_BaseItemArray r;
    if (!AItem)
        return r;
    for (int i = 0; i < AItem->Count(); ++i)
        if (TZemra_BaseItem *c = AItem->Items(i))
            r.push_back(c);
    return r;
}

static bool nameTaken(const TZemra_BaseItem *AInItem, const QString &AName, bool ADeep)
{
    for (int i = 0; i < AInItem->Count(); ++i) {
        const TZemra_BaseItem *c = AInItem->Items(i);
        if (!c)
            continue;
        if (SameText(c->Name(), AName))
            return true;
        if (ADeep && nameTaken(c, AName, true))
            return true;
    }
    return false;
}

QString TZemra_BaseItem::GetNewTempName(const TZemra_BaseItem *AInItem, int &ALastIndex, const QString &ABaseName,
                                        bool ACheckChilds)
{
    const QString base = ABaseName.isEmpty() ? QStringLiteral("Temp") : ABaseName;
    QString candidate = base;
    if (!AInItem)
        return candidate;
    // Every candidate is tested against the whole subtree when asked, so
    // that the name is free in the tree and not only among direct children.
    while (nameTaken(AInItem, candidate, ACheckChilds)) {
        ++ALastIndex;
        candidate = base + QString::number(ALastIndex);
    }
    return candidate;
}

QString TZemra_BaseItem::ArrToStr(const QStringList &AItems, bool AddQoutes)
{
    QString r;
    for (int i = 0; i < AItems.size(); ++i) {
        if (i > 0)
            r += u',';
        r += AddQoutes ? sql::QuotedLiteral(AItems[i]) : AItems[i];
    }
    return r;
}

// --- Flags, auxiliary information, progress --------------------------------

void TZemra_BaseItem::SetAllFilteredTo(bool AValue)
{
    FFiltered = FDsId > 0 ? AValue : false;
    for (auto &c : FItems)
        if (c)
            c->SetAllFilteredTo(AValue);
}

void TZemra_BaseItem::SetAuxiliaryInfo(std::unique_ptr<TZemra_AuxiliaryInfo> AInfo)
{
    FAuxiliaryInfo = std::move(AInfo); // the old one unregisters itself
    if (!FAuxiliaryInfo)
        return;
    if (FAuxiliaryInfo->FList)
        FAuxiliaryInfo->FList->Remove(FAuxiliaryInfo.get());
    FAuxiliaryInfo->FDB_Item = this;
    if (TZemra_Database *db = DataBase())
        db->AuxiliaryInfoList().Add(FAuxiliaryInfo.get());
}

const QString &TZemra_BaseItem::StoredSQL(TZemra_SQLField AField) const
{
    switch (AField) {
    case TZemra_SQLField::Create: return FSQL_Create;
    case TZemra_SQLField::AfterCreate: return FSQL_AfterCreate;
    case TZemra_SQLField::Drop: return FSQL_Drop;
    case TZemra_SQLField::Add: return FSQL_Add;
    case TZemra_SQLField::BeforeDrop: return FSQL_BeforeDrop;
    case TZemra_SQLField::AfterAdd: return FSQL_AfterAdd;
    }
    return FSQL_Create;
}

void TZemra_BaseItem::SetStoredSQL(TZemra_SQLField AField, const QString &AValue)
{
    const_cast<QString &>(StoredSQL(AField)) = AValue;
}

void TZemra_BaseItem::AddLine(QString &AResult, const QString &ASQL) const
{
    if (!ASQL.trimmed().isEmpty())
        AResult += QLatin1String("\r\n") + ASQL;
}

void TZemra_BaseItem::DoFetchMembers_Before()
{
    if (FFetchMembers_Before)
        FFetchMembers_Before(this);
}

void TZemra_BaseItem::DoFetchMembers_After()
{
    if (FFetchMembers_After)
        FFetchMembers_After(this);
}

bool TZemra_BaseItem::DoFetchMembers_BetweenProcess(TZemra_BaseItem *Sender, const TZemra_ItemClass *AType,
                                                    const QString &ASchema, const QStringList &ANames,
                                                    int AProcessedCount)
{
    if (FProcess_Terminated)
        return true;
    if (FFetchMembers_BetweenProcess)
        return FFetchMembers_BetweenProcess(QString(), Sender, AType, ASchema, ANames, AProcessedCount);
    return false;
}

} // namespace zemra::model
