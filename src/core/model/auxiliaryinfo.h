// Auxiliary information of procedures that steer an update, its XML text
// as stored in snapshots, and the per-database list of such objects.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zemra::model {

class TZemra_BaseItem;
class TZemra_AuxiliaryInfoList;

enum class TZemra_AuxiliaryKind { DoInNewTran, DoNotUpdate, DoBeforeUpdate, DoAfterUpdate };

// The name prefixes of the four kinds, in the order they are tested.
inline const QString Zemra_AuxPrefix = QStringLiteral("spAux_");
inline const QString Zemra_AuxPrefix_DoInNewTran = QStringLiteral("spAux_DoInNewTran_");
inline const QString Zemra_AuxPrefix_DoNotUpdate = QStringLiteral("spAux_DoNotUpdate_");
inline const QString Zemra_AuxPrefix_DoBeforeUpdate = QStringLiteral("spAux_DoBeforeUpdate_");
inline const QString Zemra_AuxPrefix_DoAfterUpdate = QStringLiteral("spAux_DoAfterUpdate_");
inline const QString Zemra_AuxDetectionLine =
    QStringLiteral("-- Do Not Remove Or Change This Line -- This Is For Updater Detection");

class TZemra_AuxiliaryInfo
{
public:
    virtual ~TZemra_AuxiliaryInfo();
    TZemra_AuxiliaryInfo(const TZemra_AuxiliaryInfo &) = delete;
    TZemra_AuxiliaryInfo &operator=(const TZemra_AuxiliaryInfo &) = delete;

    // A new object of the kind, attached to no item.
    static std::unique_ptr<TZemra_AuxiliaryInfo> Create(TZemra_AuxiliaryKind AKind);

    virtual TZemra_AuxiliaryKind InfoType() const = 0;
    QString ClassName() const;
    bool IsDoInNewTran() const { return InfoType() == TZemra_AuxiliaryKind::DoInNewTran; }
    bool IsDoNotUpdate() const { return InfoType() == TZemra_AuxiliaryKind::DoNotUpdate; }
    bool HaveToCreate() const { return false; }

    // The procedure's item, which owns this object.
    TZemra_BaseItem *DB_Item() const { return FDB_Item; }
    int OrderNo() const { return FOrderNo; }
    void SetOrderNo(int AValue) { FOrderNo = AValue; }
    // The list this object is registered in, if any.
    TZemra_AuxiliaryInfoList *List() const { return FList; }

    // The attribute text of the fields (escaped).
    virtual QString GetToString_FixedFields() const;
    // Reads the fields from the XML text.
    virtual void SetFromString_FixedFields(const QString &AXml);
    // CR LF, two blanks, <A Class="..." fields>, CR LF, two blanks, </A>.
    QString GetToString() const;
    QString ToXml() const { return GetToString(); }
    QString ToString() const { return GetToString(); }

    // The object the XML text describes, attached to ADB_Item (and so
    // registered in its database's list); null when the text does not end
    // with the end tag. An unknown class raises
    // "TZemra_AuxiliaryInfo.CreateFromXML: Unknown Class!".
    static TZemra_AuxiliaryInfo *CreateFromXML(const QString &AXml, TZemra_BaseItem *ADB_Item);
    // The text after the first Key="" up to the next double quote; empty when absent.
    static QString KeyVal(const QString &Key, const QString &AXml);
    // The first non-blank line, trimmed, is the detection line (ignoring case).
    static bool HasDetectionPattern(const QString &AText);
    // The decimal digits from AStartPos (0-based); 0 without digits.
    static int FindOrderNo(const QString &AText, int AStartPos);

protected:
    TZemra_AuxiliaryInfo() = default;

private:
    friend class TZemra_BaseItem;
    friend class TZemra_AuxiliaryInfoList;
    TZemra_BaseItem *FDB_Item = nullptr;
    int FOrderNo = 0;
    TZemra_AuxiliaryInfoList *FList = nullptr;
};

// An object, or an object found in this and in the base database.
struct TZemra_AuxiliaryEntry
{
    QString Owner;
    QString Name;
    QString Column; // DoNotUpdate: empty for a whole object
    TZemra_BaseItem *Item = nullptr;
    TZemra_BaseItem *BaseItem = nullptr;
};

class TZemra_AuxiliaryInfo_DoInNewTran : public TZemra_AuxiliaryInfo
{
public:
    TZemra_AuxiliaryKind InfoType() const override { return TZemra_AuxiliaryKind::DoInNewTran; }
    int Count() const { return int(FEntries.size()); }
    const TZemra_AuxiliaryEntry &Entry(int i) const { return FEntries[size_t(i)]; }
    TZemra_AuxiliaryEntry &Entry(int i) { return FEntries[size_t(i)]; }
    // The index; an entry with the same owner and name (ignoring case) is not added twice.
    int Add(const QString &AOwner, const QString &AName);
    int Find(const QString &AOwner, const QString &AName) const;
    int Find(const TZemra_BaseItem *AItem) const;
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const QString &AXml) override;

private:
    std::vector<TZemra_AuxiliaryEntry> FEntries;
};

class TZemra_AuxiliaryInfo_DoNotUpdate : public TZemra_AuxiliaryInfo
{
public:
    TZemra_AuxiliaryKind InfoType() const override { return TZemra_AuxiliaryKind::DoNotUpdate; }
    int Count() const { return int(FEntries.size()); }
    const TZemra_AuxiliaryEntry &Entry(int i) const { return FEntries[size_t(i)]; }
    TZemra_AuxiliaryEntry &Entry(int i) { return FEntries[size_t(i)]; }
    int Add(const QString &AOwner, const QString &AName, const QString &AColumn);
    // Owner and name match ignoring case; an entry with a column also needs
    // AColumn to match, one without matches any column.
    int Find(const QString &AOwner, const QString &AName, const QString &AColumn) const;
    // A column by its schema, its table's name and its name; others by schema and name.
    int Find(const TZemra_BaseItem *AItem) const;
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const QString &AXml) override;

private:
    std::vector<TZemra_AuxiliaryEntry> FEntries;
};

class TZemra_AuxiliaryInfo_DoBeforeUpdate : public TZemra_AuxiliaryInfo
{
public:
    TZemra_AuxiliaryKind InfoType() const override { return TZemra_AuxiliaryKind::DoBeforeUpdate; }
};

class TZemra_AuxiliaryInfo_DoAfterUpdate : public TZemra_AuxiliaryInfo
{
public:
    TZemra_AuxiliaryKind InfoType() const override { return TZemra_AuxiliaryKind::DoAfterUpdate; }
    int Count() const { return int(FSQLs.size()); }
    const QString &SQL(int i) const { return FSQLs[i]; }
    int Add(const QString &ASQL);
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const QString &AXml) override;

private:
    QStringList FSQLs;
};

// One per database: the auxiliary objects in order. The objects belong to
// their items; the list only refers to them, and either side may go first.
class TZemra_AuxiliaryInfoList
{
public:
    TZemra_AuxiliaryInfoList() = default;
    ~TZemra_AuxiliaryInfoList();
    TZemra_AuxiliaryInfoList(const TZemra_AuxiliaryInfoList &) = delete;
    TZemra_AuxiliaryInfoList &operator=(const TZemra_AuxiliaryInfoList &) = delete;

    int Count() const { return int(FItems.size()); }
    TZemra_AuxiliaryInfo *Items(int AIndex) const;
    // Appends when not yet present; the index.
    int Add(TZemra_AuxiliaryInfo *AInfo);
    int Find(const TZemra_AuxiliaryInfo *AInfo) const;
    // Where AInfo belongs: before the first other member of its kind with a
    // greater order number, else the end.
    int FindPosByOrder(const TZemra_AuxiliaryInfo *AInfo) const;
    std::vector<TZemra_AuxiliaryInfo *> GetItemsByType(TZemra_AuxiliaryKind AKind) const;
    void Move(int CurrentIndex, int NewIndex);
    // The slot becomes empty.
    void Remove(int AIndex);
    void Remove(const TZemra_AuxiliaryInfo *AInfo);
    // Destroys every member (detaching it from its item).
    void FreeItems();

private:
    std::vector<TZemra_AuxiliaryInfo *> FItems;
};

} // namespace zemra::model
