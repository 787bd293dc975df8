// The item side of the viewer: how an item finds, creates and writes its
// row, and how placeholders are made for databases that lack an object.
// These are operations of the item classes; groups answer differently
// from other items, which the functions decide by the item's class.
#pragma once

#include "model/baseitem.h"
#include "viewer/rowtable.h"

namespace zemra::viewer {

// A group (TZemra_BaseItems or a subclass).
bool IsGroup(const model::TZemra_BaseItem *AItem);
// A group with at least one member; any other item answers true.
bool HasMembers(const model::TZemra_BaseItem *AItem);
// The Type value of a group class (Columns, Indexs, ...), letter case ignored.
bool IsGroupTypeValue(QStringView AType);

// The hash of the key under which a row is found: parent row id, type,
// owner and name, letter case of A to Z ignored; a group row is keyed
// without its name.
size_t RowKeyHash(qint64 AParentId, QStringView AType, QStringView AOwner, QStringView AName);
// Whether row ARow of ADs has that key.
bool RowHasKey(const RowTable &ADs, int ARow, qint64 AParentId, QStringView AType, QStringView AOwner,
               QStringView AName);
// A hash of the text with A to Z lowered, mixed into ASeed.
size_t FoldedHash(QStringView AText, size_t ASeed);

// The position of the item's row in ADs (-1 when none): a row under the
// parent's row with the item's type, schema and name. AGuess: a position
// tried first.
int FindAsChildItemIn(const model::TZemra_BaseItem *AItem, const RowTable &ADs, int AGuess = -1);
// The same for an item without a parent: type, schema and name only.
int FindItemIn(const model::TZemra_BaseItem *AItem, const RowTable &ADs);

// Writes the item's flags and object reference into its database's fields
// of the current row of ADataSet (table 0 when null), creating the row
// first when needed. False when the table is closed, the item has no
// viewer, or the item is a group without members. The caller posts.
bool SetTo(model::TZemra_BaseItem *AItem, RowTable *ADataSet = nullptr);
// Finds or creates the item's row and writes its fields and equality state;
// answers the row id, 0 without a viewer record, -1 for a group without
// members. The cursor of the table ends on the row.
int AddItemTo(RowTable *ADs, model::TZemra_BaseItem *AItem);

class TZemra_ViewerInfo;

// Writes the rows of one database's items into one table of its viewer,
// as SetTo and AddItemTo do: the fields are resolved once, and the values
// of a row go in with one write instead of an edit per field. The walks
// keep one for a whole tree.
class ItemRowWriter
{
public:
    ItemRowWriter(TZemra_ViewerInfo &AViewer, const model::TZemra_Database &ADatabase, RowTable &ATable);

    // AddItemTo for an item (of another database: AddItemTo itself).
    int Add(model::TZemra_BaseItem *AItem);
    // The base walk's row: SetTo, then the parent row id and the child
    // count. The row id; 0 when SetTo would write nothing.
    int AddBase(model::TZemra_BaseItem *AItem, qint64 AParentId);

private:
    // SetTo's fields of the database.
    void AppendItemFields(const model::TZemra_BaseItem *AItem);
    void AppendIdentity(const model::TZemra_BaseItem *AItem);
    // Writes FValues to the row (a new one for -1) and moves the cursor there.
    int WriteRow(int APos);

    TZemra_ViewerInfo &FViewer;
    const model::TZemra_Database &FDatabase;
    RowTable &FTable;
    int FParent, FChildCount, FType, FName, FOwner, FLevel;
    int FSelected, FObject, FIsFactory, FIsUser, FWithData, FEquality, FBaseObject;
    // The item's object reference in a row's field; null for none.
    model::TZemra_BaseItem *ObjectIn(int APos, int AField) const;

    RowTable::RowCells FValues;
    QString FNameText, FOwnerText;
    // The position of the row written last.
    int FLastPos = -1;
};
// The state a current item gets when its database is loaded: ARowFound
// tells whether its row already existed, ABaseItem is the base's object in
// that row (null for none).
int LoadEqualityState(bool ARowFound, const model::TZemra_BaseItem *ABaseItem,
                      const model::TZemra_BaseItem *AItem);

// TZemra_Null's class operation: for every database shown that has no
// entry in the item's index record, the counterpart that database's parent
// already has, or else a new placeholder under that parent. Answers the
// base's entry of the record.
model::TZemra_BaseItem *AddToDB(model::TZemra_BaseItem *AItem);

} // namespace zemra::viewer
