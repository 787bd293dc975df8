// History lists and the distinct values of a column.
#include "connections/history.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace zemra::connections {

// Keeps rows of texts in keyed lists under one process-wide root, and draws the distinct values of
// a column from them. AddItemToHistory finds or makes the list for a key and puts the new or
// repeated row in front, so HistoryGetValues, walking from the front, meets the latest use of a
// value first. Lists own their rows and the root owns the lists; the plain pointers handed out
// hold only until the row or list is removed.
void THistory::Add(std::unique_ptr<THistoryItem> item) { FItems.push_back(std::move(item)); }

void THistory::Insert(int index, std::unique_ptr<THistoryItem> item)
{
    // Any index is accepted: a negative one inserts at the front, one past the end appends.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::move(item));
}

int THistory::IndexOf(const THistoryItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

std::unique_ptr<THistoryItem> THistory::Extract(const THistoryItem *item)
{
    const int i = IndexOf(item);
    if (i < 0)
        return nullptr;
    std::unique_ptr<THistoryItem> r = std::move(FItems[size_t(i)]);
    // The slot holds null after the move, so it must be erased before anyone reads the list again.
    FItems.erase(FItems.begin() + i);
    return r;
}

bool THistory::Remove(const THistoryItem *item) { return Extract(item) != nullptr; }

int THistory::Exists(const QStringList &AStrings) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        const THistoryItem &row = *FItems[i];
        if (row.Count() != AStrings.size())
            continue;
        bool same = true;
        // Only the given text is trimmed, not the row's. A row stored with outer blanks would
        // never match, which is why AddItemToHistory trims before it stores.
        for (int j = 0; j < row.Count() && same; ++j)
            same = row.Items(j) == AStrings[j].trimmed();
        if (same)
            return int(i);
    }
    return -1;
}

void THistory::Move(int from, int to)
{
    if (from == to || from < 0 || from >= Count())
        return;
    std::unique_ptr<THistoryItem> item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    // The target counts positions after the removal: in A, B, C, Move(0, 2) leaves B, C and puts A
    // at 2, giving B, C, A.
    Insert(to, std::move(item));
}

bool THistory::DeleteByUser(THistoryItem *item)
{
    if (IndexOf(item) < 0)
        return false;
    bool canDelete = true;
    if (FOnDelete)
        FOnDelete(item, canDelete);
    // The handler runs while the row is still in the list. Remove looks the row up again, so the
    // result is false if the handler has already taken it out.
    return canDelete && Remove(item);
}

THistory *THistoryRoot::Find(const QString &key) const
{
    const QString k = key.trimmed();
    for (const auto &h : FItems)
        if (h->Key() == k)
            return h.get();
    return nullptr;
}

THistory *THistoryRoot::Add(std::unique_ptr<THistory> history)
{
    FItems.push_back(std::move(history));
    return FItems.back().get();
}

THistoryRoot &HistoryRoot()
{
    static THistoryRoot root;
    return root;
}

int HistoryRootIndex(const QString &AHistoryKey)
{
    const QString k = AHistoryKey.trimmed();
    THistoryRoot &root = HistoryRoot();
    for (int i = 0; i < root.Count(); ++i)
        if (root.Items(i)->Key() == k)
            return i;
    return -1;
}

THistory *HistoryOf(const QString &AHistoryKey) { return HistoryRoot().Find(AHistoryKey); }

bool AddItemToHistory(const QString &AHistoryKey, const QStringList &AStrings)
{
    QStringList texts;
    texts.reserve(AStrings.size());
    bool allBlank = true;
    for (const QString &s : AStrings) {
        texts << s.trimmed();
        allBlank = allBlank && texts.back().isEmpty();
    }
    if (allBlank)
        return false;
    THistory *h = HistoryOf(AHistoryKey);
    if (!h) {
        // The key is stored trimmed because Find trims only the key it is asked for and then
        // compares exactly.
        h = HistoryRoot().Add(std::make_unique<THistory>(AHistoryKey.trimmed()));
        h->Add(std::make_unique<THistoryItem>(texts));
        return true;
    }
    const int at = h->Exists(texts);
    if (at >= 0) {
        h->Move(at, 0);
        return true;
    }
    // The test comes before the insertion: at 100 rows nothing is dropped and the list grows to
    // 101; from then on each new row pushes out the last. The list with the empty key settles at
    // 51 in the same way.
    const int limit = h->Key().isEmpty() ? THistory::NoOfItemsInGlobalHistory : THistory::NoOfItemsInHistory;
    if (h->Count() > limit)
        h->Remove(h->Last());
    h->Insert(0, std::make_unique<THistoryItem>(texts));
    return true;
}

bool HistoryHasData(const QString &AHistoryKey)
{
    const THistory *h = HistoryOf(AHistoryKey);
    return h && h->Count() > 0;
}

bool HistorySetOnDelete(const QString &AHistoryKey, THistory::DeleteHandler AOnDelete)
{
    THistory *h = HistoryOf(AHistoryKey);
    if (!h)
        return false;
    h->SetOnDelete(std::move(AOnDelete));
    return true;
}

QString HistoryTimeNow()
{
    // Giving the time a fixed offset makes the ISO form end in one, such as "+02:00"; a plain
    // local time would be written without it.
    return QDateTime::currentDateTime().toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc()).toString(
        Qt::ISODate);
}

QDate HistoryTimeDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    // The date is the one written in the text, in its own offset, not converted to local time.
    if (iso.isValid())
        return iso.date();
    // Older rows hold the date in the writer's short format, then a blank
    // and the time.
    static const QRegularExpression timeOfDay(QStringLiteral("[\\sT]+\\d{1,2}:\\d{2}.*$"));
    // "31.12.2010 14:05:00" becomes "31.12.2010".
    const QString datePart = QString(t).remove(timeOfDay).trimmed();
    QDate d = QDate::fromString(datePart, Qt::ISODate);
    if (d.isValid())
        return d;
    QStringList formats{QLocale::system().dateFormat(QLocale::ShortFormat), QLocale().dateFormat(QLocale::ShortFormat)};
    formats << QStringLiteral("dd.MM.yyyy") << QStringLiteral("d.M.yyyy") << QStringLiteral("dd/MM/yyyy")
            << QStringLiteral("MM/dd/yyyy") << QStringLiteral("M/d/yyyy") << QStringLiteral("d/M/yyyy")
            << QStringLiteral("yyyy/MM/dd") << QStringLiteral("dd-MM-yyyy") << QStringLiteral("yyyy.MM.dd");
    // The first format that fits wins, so order settles ambiguous dates. Unless a locale format
    // takes it earlier, "03/04/2010" is 3 April because day-first stands before month-first, while
    // "12/31/2010" fails there and falls through to "MM/dd/yyyy".
    for (const QString &f : formats) {
        d = QDate::fromString(datePart, f);
        // With a two-digit year format "05" is read as 1905 and becomes 2005; "72" stays 1972.
        if (d.isValid()) {
            // Two-digit years read as 19xx.
            if (d.year() < 1950 && f.count(u'y') == 2)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

int HistoryAgeInDays(const QString &timeText, const QDate &today)
{
    const QDate d = HistoryTimeDate(timeText);
    if (!d.isValid())
        return 10;
    // A date after today gives a negative age.
    return int(d.daysTo(today));
}

bool HistoryGetValues(const QString &AHistoryKey, const QString &AFilterColumnValue, int AFilterColumnIndex,
                      int AResultColumnIndex, QList<THistoryValue> &AList, int ATimeColumnIndex)
{
    const THistory *h = HistoryOf(AHistoryKey);
    if (!h || h->Count() == 0)
        return false;
    int texts = 0;
    // Rows may differ in length; the longest one sets which columns exist, and shorter rows read
    // as empty there.
    for (int i = 0; i < h->Count(); ++i)
        texts = std::max(texts, h->Items(i)->Count());
    // The upper bound is included because column 0 is the row number: eight texts give columns 0
    // to 8.
    const auto isColumn = [texts](int c) { return c >= 0 && c <= texts; };
    if ((AFilterColumnIndex >= 0 && !isColumn(AFilterColumnIndex)) || !isColumn(AResultColumnIndex)
        || (ATimeColumnIndex >= 0 && !isColumn(ATimeColumnIndex)))
        return false;
    const auto cell = [h](int row, int column) {
        return column == 0 ? QString::number(row + 1) : h->Items(row)->Text(column - 1);
    };
    const QDate today = QDate::currentDate();
    QSet<QString> seen;
    // Values the caller already has in the list count as seen, so results of several calls can be
    // gathered in one list without duplicates.
    for (const THistoryValue &v : AList)
        seen.insert(v.Text.toCaseFolded());
    for (int row = 0; row < h->Count(); ++row) {
        if (AFilterColumnIndex >= 0
            && cell(row, AFilterColumnIndex).compare(AFilterColumnValue, Qt::CaseInsensitive) != 0)
            continue;
        const int age = ATimeColumnIndex >= 0 ? HistoryAgeInDays(cell(row, ATimeColumnIndex), today) : 1000;
        const QString text = cell(row, AResultColumnIndex);
        if (seen.contains(text.toCaseFolded()))
            continue;
        seen.insert(text.toCaseFolded());
        AList << THistoryValue{text, age};
    }
    // True even when the filter matched no row and nothing was added.
    return true;
}

} // namespace zemra::connections
