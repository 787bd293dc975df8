// The root of the schema item tree: TZemra_BaseItem with its names, flags,
// stored SQL texts, owned children and parent link; the class values that
// name item classes; the model's error type and load-progress events.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace zemra::model {

class TZemra_BaseItem;
class TZemra_Database;
class TZemra_Table;
class TZemra_AuxiliaryInfo;
class TZemra_AttNodes;

// The error raised by the object model; it carries only its message.
class EZemra_Error : public std::exception
{
public:
    explicit EZemra_Error(QString AMessage);
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

// A class value: one static descriptor per item class. Compared by address.
struct TZemra_ItemClass
{
    using Factory = std::unique_ptr<TZemra_BaseItem> (*)();

    const char *FName;             // e.g. "TZemra_Table"
    const TZemra_ItemClass *FBase; // null for TZemra_BaseItem
    Factory FCreate;

    QString Name() const { return QLatin1String(FName); }
    // True for this class and for every class derived from `AClass`.
    bool InheritsFrom(const TZemra_ItemClass *AClass) const;
    // A new item of this class with its class defaults.
    std::unique_ptr<TZemra_BaseItem> Create() const { return FCreate(); }
};

// Declares the class value of an item class; ZEMRA_DEFINE_ITEM_CLASS in the
// .cpp defines it.
#define ZEMRA_ITEM_CLASS                                              \
public:                                                               \
    static const ::zemra::model::TZemra_ItemClass StaticClass;        \
    const ::zemra::model::TZemra_ItemClass *ClassType() const override;

#define ZEMRA_DEFINE_ITEM_CLASS(Cls, Base)                                                    \
    static std::unique_ptr<::zemra::model::TZemra_BaseItem> Cls##_New()                       \
    {                                                                                         \
        return std::make_unique<Cls>();                                                       \
    }                                                                                         \
    const ::zemra::model::TZemra_ItemClass Cls::StaticClass{#Cls, &Base::StaticClass, &Cls##_New}; \
    const ::zemra::model::TZemra_ItemClass *Cls::ClassType() const { return &StaticClass; }

// The flag texts.
inline const QString Zemra_True = QStringLiteral("True");
inline const QString Zemra_False = QStringLiteral("False");

// The per-database viewer record shared by every item of one database.
// The two index sets hold one integer per viewer field index 7..13, all -1
// when created.
struct TZemra_BaseItemDBInfos
{
    static constexpr int FirstFloatIndex = 7;
    static constexpr int FloatIndexCount = 7;
    using TItemDBInfosFloatIndexes = std::array<int, FloatIndexCount>;

    TZemra_Database *FDatabase = nullptr;
    TItemDBInfosFloatIndexes FFieldIdxs{-1, -1, -1, -1, -1, -1, -1};
    TItemDBInfosFloatIndexes FViewCols{-1, -1, -1, -1, -1, -1, -1};

    // Read and write by viewer field index (7..13); out of range reads -1.
    int FieldIdx(int AIndex) const;
    void SetFieldIdx(int AIndex, int AValue);
    int ViewCol(int AIndex) const;
    void SetViewCol(int AIndex, int AValue);
};

// Load-progress events; empty by default.
using TZemra_FetchMembers_BeforeEvent = std::function<void(TZemra_BaseItem *Sender)>;
using TZemra_FetchMembers_AfterEvent = std::function<void(TZemra_BaseItem *Sender)>;
using TZemra_FetchMembers_BetweenProcessEvent =
    std::function<bool(const QString &ActionTitle, TZemra_BaseItem *Sender, const TZemra_ItemClass *AType,
                       const QString &ASchema, const QStringList &ANames, int AProcessedCount)>;

// A load-progress event of an item: empty until set, then called like the
// function it holds. Few items ever get one, so it takes one pointer.
template <class Fn>
class TZemra_ItemEvent
{
public:
    TZemra_ItemEvent &operator=(Fn AFn)
    {
        FFn = AFn ? std::make_unique<Fn>(std::move(AFn)) : nullptr;
        return *this;
    }
    TZemra_ItemEvent &operator=(std::nullptr_t)
    {
        FFn.reset();
        return *this;
    }
    explicit operator bool() const { return FFn != nullptr; }
    template <class... Args>
    decltype(auto) operator()(Args &&...AArgs) const
    {
        return (*FFn)(std::forward<Args>(AArgs)...);
    }

private:
    std::unique_ptr<Fn> FFn;
};

using TZemra_BaseItemArray = std::vector<TZemra_BaseItem *>;
using TZemra_ItemList = std::vector<std::unique_ptr<TZemra_BaseItem>>;
// Takes (some of) a text being written, so that it need not be held whole.
using TZemra_TextFlush = std::function<void(QString &AText)>;

// The stored SQL texts of an item, in declaration order.
enum class TZemra_SQLField { Create, AfterCreate, Drop, Add, BeforeDrop, AfterAdd };

// Name comparison of the tree: letter case of A to Z ignored, every other
// character compared exactly.
bool SameText(const QString &A, const QString &B);
// The name with A to Z lowered (the key under which SameText names match).
QString FoldText(const QString &A);

// -1 for an empty list, the position of the first entry equal to AName
// ignoring case, -2 when the list holds no such entry.
int IndexOfName(const QString &AName, const QStringList &ANames);

class TZemra_BaseItem
{
public:
    static const TZemra_ItemClass StaticClass;
    virtual const TZemra_ItemClass *ClassType() const;

    TZemra_BaseItem();
    virtual ~TZemra_BaseItem();
    TZemra_BaseItem(const TZemra_BaseItem &) = delete;
    TZemra_BaseItem &operator=(const TZemra_BaseItem &) = delete;

    // A new item of class T with AName as name and ASchema as schema, or
    // "dbo" when ASchema is blank.
    template <class T>
    static std::unique_ptr<T> Create(const QString &AName, const QString &ASchema)
    {
        auto r = std::make_unique<T>();
        r->InitNameSchema(AName, ASchema);
        return r;
    }

    QString ClassName() const { return ClassType()->Name(); }

    // --- Structure -------------------------------------------------------
    int Count() const { return int(FItems.size()); }
    TZemra_BaseItem *Items(int AIndex) const;        // null for an empty position or out of range
    virtual TZemra_BaseItem *GetItems(int AIndex) const { return Items(AIndex); }
    // Replaces the child at AIndex (the old one is destroyed); false out of range.
    virtual bool SetItems(int AIndex, std::unique_ptr<TZemra_BaseItem> AItem);
    // Takes the child out of its position, which stays as an empty position.
    std::unique_ptr<TZemra_BaseItem> Take(int AIndex);
    // Takes the child out and removes its position.
    std::unique_ptr<TZemra_BaseItem> RemoveAt(int AIndex);
    // Grows with empty positions or drops trailing ones.
    void SetCount(int ACount);
    // The position of the child, -1 when it is none of them.
    int IndexOfChild(const TZemra_BaseItem *AItem) const;

    // Inserts AItem at AIndex (-1 appends), shifting later children up.
    // Returns the position, or -1 when AIndex < -1 or AIndex > Count; then
    // AItem is left with the caller. The child's parent is not set.
    template <class T>
    int Add(std::unique_ptr<T> &&AItem, int AIndex = -1)
    {
        if (AIndex < -1 || AIndex > Count())
            return -1;
        return AddAt(std::unique_ptr<TZemra_BaseItem>(AItem.release()), AIndex);
    }
    int Add(std::nullptr_t, int AIndex = -1) { return Add(std::unique_ptr<TZemra_BaseItem>(), AIndex); }
    // Appends every element in order; returns their number.
    int Add(TZemra_ItemList &&AItems);
    // A new child of class T: parent set to this item, appended.
    template <class T, class... Args>
    T *AddNew(Args &&...AArgs)
    {
        auto p = std::make_unique<T>(std::forward<Args>(AArgs)...);
        T *r = p.get();
        r->SetParent(this);
        Add(std::move(p));
        return r;
    }
    // Sets the parent and appends.
    TZemra_BaseItem *AddChild(std::unique_ptr<TZemra_BaseItem> AItem);

    TZemra_BaseItem *Parent() const { return FParent; }
    // Unless the item is a database, also takes the DbInfo of the parent's database.
    virtual void SetParent(TZemra_BaseItem *Value);
    int Index() const;             // position among the parent's children; -1 without
    int Level() const;             // number of ancestors
    TZemra_Database *DataBase() const;
    TZemra_Table *Table() const { return GetTable(); }
    virtual TZemra_Table *GetTable() const;
    const TZemra_ItemClass *ItemType() const { return GetItemType(); }
    virtual const TZemra_ItemClass *GetItemType() const;
    bool IsNull() const { return GetIsNull(); }
    virtual bool GetIsNull() const { return false; }
    bool Exists() const { return GetExists(); }
    virtual bool GetExists() const { return false; }
    int MembersCount() const { return GetMembersCount(); }
    virtual int GetMembersCount() const { return 0; }

    // --- Names -----------------------------------------------------------
    QString Name() const { return GetName(); }
    // An override also sets FComputedName (FComputedSchema for GetSchema).
    virtual QString GetName() const { return FName; }
    virtual void SetName(const QString &AValue);
    QString Schema() const { return GetSchema(); }
    virtual QString GetSchema() const { return FSchema; }
    // Name() and Schema() without a copy: the stored text, or the computed
    // one put into AStore by the classes that compute it.
    const QString &NameRef(QString &AStore) const { return FComputedName ? (AStore = GetName()) : FName; }
    const QString &SchemaRef(QString &AStore) const { return FComputedSchema ? (AStore = GetSchema()) : FSchema; }
    void SetSchema(const QString &AValue) { FSchema = AValue; }
    QString NameFull() const { return GetNameFull(); }
    virtual QString GetNameFull() const;
    // Splits at the first "." into schema and name; without "." the schema is empty.
    void SetNameFull(const QString &AValue);
    QString NameBracket() const; // [Name], "]" doubled
    QString NameFullBracket() const { return GetNameFullBracket(); }
    virtual QString GetNameFullBracket() const;
    QString ViewName() const { return GetViewName(); }
    virtual QString GetViewName() const { return Name(); }
    // As NameFullBracket with AName and AOwner in place of name and schema when not blank.
    QString GetNameBy(const QString &AName, const QString &AOwner) const;
    static void NamePartsOf(const QString &AFullName, QString &oName, QString &oSchema);
    QString ObjectTypeFieldValue() const { return GetObjectTypeFieldValue(); }
    virtual QString GetObjectTypeFieldValue() const;

    // --- Search ----------------------------------------------------------
    // The first item of this item's database tree (depth first) with DsId ADsId.
    virtual TZemra_BaseItem *FindItem(int ADsId) const;
    // The first direct child named AItemName (ignoring case); when AItemSchema
    // is not empty its schema must match too, and then, when AItemType is
    // given, its ItemType must be AItemType.
    virtual TZemra_BaseItem *FindItem(const QString &AItemName, const QString &AItemSchema,
                                      const TZemra_ItemClass *AItemType) const;
    virtual TZemra_BaseItem *FindItem(const QString &AItemFullName, const TZemra_ItemClass *AItemType) const;
    static int IndexOf(const TZemra_BaseItem *AItem, const TZemra_BaseItemArray &AList);
    static TZemra_BaseItemArray GetChildsOf(const TZemra_BaseItem *AItem);
    // A name no item below AInItem has: ABaseName ("Temp" when empty), else
    // ABaseName followed by the next ALastIndex. With ACheckChilds every
    // candidate is tested against the whole subtree.
    static QString GetNewTempName(const TZemra_BaseItem *AInItem, int &ALastIndex, const QString &ABaseName,
                                  bool ACheckChilds);
    // Joined with "," without blanks; with AddQoutes each as a quoted literal.
    static QString ArrToStr(const QStringList &AItems, bool AddQoutes);

    // --- Flags and viewer bookkeeping -----------------------------------
    const QString &Selected() const { return FSelected; }
    void SetSelected(const QString &AValue) { FSelected = AValue; }
    const QString &IsFactory() const { return FIsFactory; }
    void SetIsFactory(const QString &AValue) { FIsFactory = AValue; }
    const QString &IsUser() const { return FIsUser; }
    void SetIsUser(const QString &AValue) { FIsUser = AValue; }
    const QString &WithData() const { return FWithData; }
    void SetWithData(const QString &AValue) { FWithData = AValue; }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool AValue) { FFiltered = AValue; }
    // Sets Filtered on the item and every non-empty descendant; an item
    // whose DsId is not positive always gets false.
    void SetAllFilteredTo(bool AValue);
    int DsId() const { return FDsId; }
    void SetDsId(int AValue) { FDsId = AValue; }
    int InfoIndex() const { return FInfoIndex; }
    void SetInfoIndex(int AValue) { FInfoIndex = AValue; }
    TZemra_BaseItemDBInfos *DbInfo() const { return FDbInfo; }
    int MembersFetchedCount() const { return FMembersFetchedCount; }
    void SetMembersFetchedCount(int AValue) { FMembersFetchedCount = AValue; }

    // --- Auxiliary information ------------------------------------------
    bool IsAuxiliary() const { return FAuxiliaryInfo != nullptr; }
    TZemra_AuxiliaryInfo *AuxiliaryInfo() const { return FAuxiliaryInfo.get(); }
    // The item owns its auxiliary information; it is registered in the
    // list of the item's database (when there is one). Null removes it.
    void SetAuxiliaryInfo(std::unique_ptr<TZemra_AuxiliaryInfo> AInfo);
    bool Auxiliary_DoInNewTran() const { return FAuxiliary_DoInNewTran; }
    void SetAuxiliary_DoInNewTran(bool AValue) { FAuxiliary_DoInNewTran = AValue; }
    bool Auxiliary_DoNotUpdate() const { return FAuxiliary_DoNotUpdate; }
    void SetAuxiliary_DoNotUpdate(bool AValue) { FAuxiliary_DoNotUpdate = AValue; }

    // --- Stored SQL texts and their readers -----------------------------
    const QString &StoredSQL(TZemra_SQLField AField) const;
    void SetStoredSQL(TZemra_SQLField AField, const QString &AValue);
    void SetSQL_Create(const QString &AValue) { FSQL_Create = AValue; }
    void SetSQL_AfterCreate(const QString &AValue) { FSQL_AfterCreate = AValue; }
    void SetSQL_Drop(const QString &AValue) { FSQL_Drop = AValue; }
    void SetSQL_Add(const QString &AValue) { FSQL_Add = AValue; }
    void SetSQL_BeforeDrop(const QString &AValue) { FSQL_BeforeDrop = AValue; }
    void SetSQL_AfterAdd(const QString &AValue) { FSQL_AfterAdd = AValue; }
    QString SQL_Add() const { return GetSQL_Add(); }
    QString SQL_Drop() const { return GetSQL_Drop(); }
    QString SQL_Create() const { return GetSQL_Create(); }
    QString SQL_AfterAdd() const { return GetSQL_AfterAdd(); }
    QString SQL_BeforeDrop() const { return GetSQL_BeforeDrop(); }
    QString SQL_AfterCreate() const { return GetSQL_AfterCreate(); }
    QString SQL_DropForUpdate() const { return GetSQL_DropForUpdate(); }
    QString SQL_AddForUpdate() const { return GetSQL_AddForUpdate(); }
    // The base readers return the stored field of the same name.
    virtual QString GetSQL_Add() const { return FSQL_Add; }
    virtual QString GetSQL_Drop() const { return FSQL_Drop; }
    virtual QString GetSQL_Create() const { return FSQL_Create; }
    virtual QString GetSQL_AfterAdd() const { return FSQL_AfterAdd; }
    virtual QString GetSQL_BeforeDrop() const { return FSQL_BeforeDrop; }
    virtual QString GetSQL_AfterCreate() const { return FSQL_AfterCreate; }
    virtual QString GetSQL_DropForUpdate() const { return GetSQL_Drop(); }
    virtual QString GetSQL_AddForUpdate() const { return GetSQL_Add(); }
    // Appends CR LF and ASQL to AResult when ASQL is not blank.
    virtual void AddLine(QString &AResult, const QString &ASQL) const;

    // --- Equality (equality.cpp) -----------------------------------------
    virtual bool IsEqualTo(const TZemra_BaseItem *AItem) const;

    // --- Load progress ---------------------------------------------------
    bool Process_Terminated() const { return FProcess_Terminated; }
    void Process_Terminate() { FProcess_Terminated = true; }
    TZemra_ItemEvent<TZemra_FetchMembers_BeforeEvent> FFetchMembers_Before;
    TZemra_ItemEvent<TZemra_FetchMembers_AfterEvent> FFetchMembers_After;
    TZemra_ItemEvent<TZemra_FetchMembers_BetweenProcessEvent> FFetchMembers_BetweenProcess;
    void DoFetchMembers_Before();
    void DoFetchMembers_After();
    bool DoFetchMembers_BetweenProcess(TZemra_BaseItem *Sender, const TZemra_ItemClass *AType,
                                       const QString &ASchema, const QStringList &ANames, int AProcessedCount);

    // --- Snapshot text (snapshot.cpp) -----------------------------------
    // The element text of the item and its subtree; empty for a filtered item.
    QString ToString() const;
    // Declaration, "<Fields>", ToString, "</Fields>".
    QStringList XML() const;
    // UTF-16 little-endian with a byte-order mark, lines joined by CR LF,
    // final CR LF. Raises EZemra_Error when the device cannot be written.
    void SaveToStream(QIODevice &AStream) const;
    // Replaces the file only once the whole text is written.
    void SaveToFile(const QString &AFileName) const;
    // The class's attribute text, base first (escaped, see AddAttToText).
    virtual QString GetToString_FixedFields() const;
    // Reads the class's attributes, base first.
    virtual void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes);
    // Builds the children: one position per child node.
    virtual void SetFromString_Items(const TZemra_AttNodes &AttNodes);

protected:
    // Name and schema as Create(AName, ASchema) sets them.
    void InitNameSchema(const QString &AName, const QString &ASchema);
    virtual int AddAt(std::unique_ptr<TZemra_BaseItem> AItem, int AIndex);
    // Appends the element text to AOut; AFlush, if given, may take the text
    // gathered so far after each child.
    void WriteElement(QString &AOut, const TZemra_TextFlush &AFlush) const;

    TZemra_ItemList FItems;
    QString FName;
    QString FSchema;
    // Whether GetName / GetSchema compute the text instead of giving FName /
    // FSchema; kept beside them, where equality reads.
    bool FComputedName = false;
    bool FComputedSchema = false;
    QString FIsFactory = Zemra_True;
    QString FIsUser = Zemra_False;
    QString FWithData = Zemra_False;
    QString FSQL_Create;
    QString FSQL_AfterCreate;
    QString FSQL_Drop;
    QString FSQL_Add;
    QString FSQL_BeforeDrop;
    QString FSQL_AfterAdd;
    TZemra_BaseItem *FParent = nullptr;
    TZemra_BaseItemDBInfos *FDbInfo = nullptr;
    int FDsId = 0;
    QString FSelected = Zemra_True;
    bool FFiltered = false;
    bool FProcess_Terminated = false;
    int FMembersFetchedCount = 0;
    int FInfoIndex = -1;
    std::unique_ptr<TZemra_AuxiliaryInfo> FAuxiliaryInfo;
    bool FAuxiliary_DoInNewTran = false;
    bool FAuxiliary_DoNotUpdate = false;
};

// Properties add nothing to the base class; Bank is an unused registered class.
class TZemra_Property : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
};

class TZemra_Bank : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
};

} // namespace zemra::model
