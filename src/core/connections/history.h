// In-memory history lists: rows of texts under a key, most recent first,
// kept for the life of the process, and the distinct values of one column
// with their age in days.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zemra::connections {

// One row: an ordered list of texts.
class THistoryItem
{
public:
    THistoryItem() = default;
    explicit THistoryItem(QStringList texts) : FItems(std::move(texts)) {}

    const QString &Items(int index) const { return FItems.at(index); }
    // An empty text past the last one.
    QString Text(int index) const { return index >= 0 && index < FItems.size() ? FItems.at(index) : QString(); }
    int Count() const { return int(FItems.size()); }
    const QStringList &Texts() const { return FItems; }

private:
    QStringList FItems;
};

class THistory
{
public:
    // Told of a row the user deletes; clearing CanDelete keeps the row.
    using DeleteHandler = std::function<void(THistoryItem *Item, bool &CanDelete)>;

    // Rows at most before a new one is inserted (a list holds one more).
    static constexpr int NoOfItemsInHistory = 100;
    static constexpr int NoOfItemsInGlobalHistory = 50;

    explicit THistory(QString key) : FKey(std::move(key)) {}

    const QString &Key() const { return FKey; }
    int Count() const { return int(FItems.size()); }
    THistoryItem *Items(int index) const { return FItems.at(size_t(index)).get(); }
    THistoryItem *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    THistoryItem *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

    void Add(std::unique_ptr<THistoryItem> item);
    void Insert(int index, std::unique_ptr<THistoryItem> item);
    // Removes and frees the row; false when it is not in this history.
    bool Remove(const THistoryItem *item);
    // Removes the row and hands it over; null when it is not here.
    std::unique_ptr<THistoryItem> Extract(const THistoryItem *item);
    int IndexOf(const THistoryItem *item) const;
    // Position of the first row with as many texts, each equal to the
    // trimmed text (letter case counted); -1 when none.
    int Exists(const QStringList &AStrings) const;
    void Move(int from, int to);

    const DeleteHandler &OnDelete() const { return FOnDelete; }
    void SetOnDelete(DeleteHandler handler) { FOnDelete = std::move(handler); }

    // The user deletes a row: OnDelete decides, then the row leaves the
    // history. True when it left.
    bool DeleteByUser(THistoryItem *item);

private:
    QString FKey;
    std::vector<std::unique_ptr<THistoryItem>> FItems;
    DeleteHandler FOnDelete;
};

// Every history of the process.
class THistoryRoot
{
public:
    int Count() const { return int(FItems.size()); }
    THistory *Items(int index) const { return FItems.at(size_t(index)).get(); }
    THistory *Find(const QString &key) const;
    THistory *Add(std::unique_ptr<THistory> history);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<THistory>> FItems;
};

// The one root, made on first use and freed at exit.
THistoryRoot &HistoryRoot();

// Adds a row at the front (an equal row only moves there); a row whose
// texts are all blank is not added. True when the history holds the row.
bool AddItemToHistory(const QString &AHistoryKey, const QStringList &AStrings);
bool HistoryHasData(const QString &AHistoryKey);
bool HistorySetOnDelete(const QString &AHistoryKey, THistory::DeleteHandler AOnDelete);
// Position of the history whose key equals the trimmed key, or -1.
int HistoryRootIndex(const QString &AHistoryKey);
THistory *HistoryOf(const QString &AHistoryKey);

// A distinct value of one column and its age in days.
struct THistoryValue
{
    QString Text;
    int Age = 0;
};

// Column numbers count a row-number column first: text i of a row is
// column i + 1, column 0 the row's number from 1. A column below 0 means
// none (filter and time only). False, leaving AList alone, when the
// history has no rows or a given column is not one of its columns.
// Values compare without regard to letter case; the first row wins. The
// age is 1000 without a time column; an empty or unreadable time counts
// as ten days old.
bool HistoryGetValues(const QString &AHistoryKey, const QString &AFilterColumnValue, int AFilterColumnIndex,
                      int AResultColumnIndex, QList<THistoryValue> &AList, int ATimeColumnIndex);

// The time form rows are written with: ISO 8601 with the offset.
QString HistoryTimeNow();
// The date of a time text: ISO 8601, or an older text in a common short
// date form (the system's first). Invalid when it can not be read.
QDate HistoryTimeDate(const QString &text);
// Whole days from the time's date to today; 10 for an empty or unreadable time.
int HistoryAgeInDays(const QString &timeText, const QDate &today);

} // namespace zemra::connections
