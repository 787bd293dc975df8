// The grid's item model over the viewer's master table.
#include "ui/grid/gridmodel.h"

#include "model/database.h"
#include "model/equality.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <algorithm>
#include <numeric>

namespace zemra::ui {

using namespace zemra::viewer;

namespace {

// The order in which a database's fields become columns.
constexpr int kColumnOrder[] = {iiSelected, iiId,        iiParent,    iiRowChildCount, iiType,
                                iiLevel,    iiName,      iiOwner,     iiEquality,      iiIsFactory,
                                iiIsUser,   iiWithData,  iiObject,    iiCreateSQL};

bool isCheckField(int kind)
{
    return kind == iiSelected || kind == iiIsFactory || kind == iiIsUser || kind == iiWithData;
}

bool isNumericField(int kind)
{
    return kind == iiId || kind == iiParent || kind == iiRowChildCount || kind == iiLevel || kind == iiEquality;
}

} // namespace

TZemra_GridModel::TZemra_GridModel(QObject *parent) : QAbstractItemModel(parent) {}

TZemra_GridModel::~TZemra_GridModel() = default;

const RowTable *TZemra_GridModel::table() const
{
    return m_viewer ? m_viewer->DataSets(0) : nullptr;
}

void TZemra_GridModel::setViewer(TZemra_ViewerInfo *viewer)
{
    if (RowTable *t = m_viewer ? m_viewer->DataSets(0) : nullptr)
        disconnect(t, nullptr, this, nullptr);
    m_viewer = viewer;
    rebuild();
}

void TZemra_GridModel::setDeveloperMode(bool on)
{
    if (m_developerMode == on)
        return;
    m_developerMode = on;
    rebuild();
}

void TZemra_GridModel::suspend()
{
    if (m_suspended)
        return;
    beginResetModel();
    m_suspended = true;
    m_root.clear();
    endResetModel();
}

QString TZemra_GridModel::BandCaption(const model::TZemra_Database *db)
{
    if (!db)
        return QString();
    const int v = db->ViewerIndex();
    QString c = QString::number(v) + QStringLiteral(" - ") + db->Server() + QLatin1Char('.');
    c = QLatin1Char('[') + c + db->NameFull() + QLatin1Char(']');
    if (v == 0)
        c = QStringLiteral("-Base- ") + c;
    c = QStringLiteral("DB ") + c;
    if (db->IsSnapShot())
        c += QStringLiteral("\r\n") + db->SnapShotName();
    return c;
}

void TZemra_GridModel::buildColumns()
{
    m_columns.clear();
    m_bands.clear();
    const RowTable *t = table();
    if (!t || !m_viewer || m_viewer->Databases().Count() == 0)
        return;
    m_columnOfField.assign(size_t(t->fieldCount()), -1);
    TZemra_GridBand shared;
    shared.caption = QStringLiteral("Base DB View");
    TZemra_GridColumn row;
    row.kind = TZemra_GridColumn::RowNumber;
    row.caption = QStringLiteral("Row");
    row.alignment = Qt::AlignRight | Qt::AlignVCenter;
    row.sortable = false;
    m_columns.push_back(row);
    std::vector<TZemra_GridColumn> sharedCols;
    std::vector<std::vector<TZemra_GridColumn>> dbCols(size_t(m_viewer->Databases().Count()));
    for (int d = 0; d < m_viewer->Databases().Count(); ++d) {
        for (int kind : kColumnOrder) {
            const int f = m_viewer->RedirectField(d, kind);
            if (f < 0 || f >= t->fieldCount())
                continue;
            const bool fixed = IsFixedField(kind);
            if (fixed && d > 0)
                continue; // shared fields are shown once
            const TItemDBInfosFieldDef &def = ItemDBInfosField(kind);
            bool visible = def.Visible;
            if (kind == iiName)
                visible = true;
            if (kind == iiEquality && d == 0)
                visible = false; // the base is not compared with itself
            if (m_developerMode)
                visible = true;
            if (!visible)
                continue;
            TZemra_GridColumn c;
            c.database = fixed ? -1 : d;
            c.fieldKind = kind;
            c.field = f;
            c.caption = ItemDBInfosCaption(kind);
            c.displayWidth = def.DisplayWidth;
            c.checkBox = isCheckField(kind);
            c.filterable = kind != iiParent && kind != iiRowChildCount && kind != iiLevel && kind != iiObject
                           && kind != iiCreateSQL;
            if (c.checkBox || kind == iiEquality)
                c.alignment = Qt::AlignCenter;
            else if (isNumericField(kind))
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            auto &list = fixed ? sharedCols : dbCols[size_t(d)];
            list.push_back(c);
            if (m_developerMode && kind == iiObject) {
                TZemra_GridColumn idx;
                idx.kind = TZemra_GridColumn::RecordIndex;
                idx.database = c.database;
                idx.caption = QStringLiteral("Index");
                idx.displayWidth = 12;
                idx.alignment = Qt::AlignCenter;
                idx.sortable = false;
                list.push_back(idx);
            }
        }
    }
    for (TZemra_GridColumn &c : sharedCols)
        m_columns.push_back(c);
    shared.firstColumn = 0;
    shared.columnCount = int(m_columns.size());
    m_bands.push_back(shared);
    for (int d = 0; d < int(dbCols.size()); ++d) {
        TZemra_GridBand b;
        b.caption = BandCaption(m_viewer->Databases().Database(d));
        b.database = d;
        b.firstColumn = int(m_columns.size());
        for (TZemra_GridColumn &c : dbCols[size_t(d)])
            m_columns.push_back(c);
        b.columnCount = int(m_columns.size()) - b.firstColumn;
        m_bands.push_back(b);
    }
    for (int c = 0; c < int(m_columns.size()); ++c)
        if (m_columns[size_t(c)].field >= 0)
            m_columnOfField[size_t(m_columns[size_t(c)].field)] = c;
}

void TZemra_GridModel::buildTree()
{
    const RowTable *t = table();
    const int n = t ? t->rowCount() : 0;
    m_parentPos.assign(size_t(n), -1);
    m_rowInParent.assign(size_t(n), 0);
    m_childStart.assign(size_t(n) + 1, 0);
    m_children.clear();
    m_rootAll.clear();
    if (n == 0)
        return;
    std::vector<int> counts(size_t(n), 0);
    for (int p = 0; p < n; ++p) {
        const qint64 pid = t->intValue(p, iiParent);
        const int pp = pid > 0 ? t->positionOfId(pid) : -1;
        // A row never hangs below itself or a later row; rows are kept in
        // Id order and a parent is always written first.
        m_parentPos[size_t(p)] = pp >= 0 && pp < p ? pp : -1;
        if (m_parentPos[size_t(p)] >= 0)
            ++counts[size_t(m_parentPos[size_t(p)])];
    }
    int sum = 0;
    for (int p = 0; p < n; ++p) {
        m_childStart[size_t(p)] = sum;
        sum += counts[size_t(p)];
    }
    m_childStart[size_t(n)] = sum;
    m_children.assign(size_t(sum), 0);
    std::vector<int> fill(m_childStart.begin(), m_childStart.end() - 1);
    for (int p = 0; p < n; ++p) {
        const int pp = m_parentPos[size_t(p)];
        if (pp < 0) {
            // Rows whose parent is missing show at the top, as level-1 rows do.
            if (t->intValue(p, iiParent) == 0)
                m_rootAll.push_back(p);
            continue;
        }
        m_children[size_t(fill[size_t(pp)]++)] = p;
    }
    for (int p = 0; p < n; ++p)
        for (int i = m_childStart[size_t(p)]; i < m_childStart[size_t(p) + 1]; ++i)
            m_rowInParent[size_t(m_children[size_t(i)])] = i - m_childStart[size_t(p)];
}

void TZemra_GridModel::rebuild()
{
    beginResetModel();
    if (RowTable *t = m_viewer ? m_viewer->DataSets(0) : nullptr) {
        disconnect(t, nullptr, this, nullptr);
        connect(t, &RowTable::rowsReset, this, &TZemra_GridModel::onRowsReset);
        connect(t, &RowTable::fieldsChanged, this, &TZemra_GridModel::onRowsReset);
        connect(t, &RowTable::rowAppended, this, &TZemra_GridModel::onRowsReset);
        connect(t, &RowTable::valueChanged, this, &TZemra_GridModel::onValueChanged);
    }
    // Filters follow their column by database and field kind.
    struct Kept
    {
        int database, fieldKind;
        TZemra_ColumnFilter filter;
    };
    std::vector<Kept> kept;
    for (size_t c = 0; c < m_filters.size() && c < m_columns.size(); ++c)
        if (m_filters[c].isActive())
            kept.push_back({m_columns[c].database, m_columns[c].fieldKind, m_filters[c]});
    // So does the sort, when it is by a field.
    const bool sorted = m_sortColumn >= 0 && m_sortColumn < int(m_columns.size())
                        && m_columns[size_t(m_sortColumn)].fieldKind >= 0;
    const int sortDatabase = sorted ? m_columns[size_t(m_sortColumn)].database : -1;
    const int sortFieldKind = sorted ? m_columns[size_t(m_sortColumn)].fieldKind : -1;
    buildColumns();
    buildTree();
    m_filters.assign(m_columns.size(), {});
    for (const Kept &k : kept) {
        const int c = k.fieldKind >= 0 ? columnOf(k.database, k.fieldKind) : -1;
        if (c >= 0)
            m_filters[size_t(c)] = k.filter;
    }
    m_sortColumn = -1;
    m_suspended = false;
    const RowTable *t = table();
    m_builtVersion = t ? t->structureVersion() : 0;
    m_builtFieldCount = t ? t->fieldCount() : -1;
    const int sortColumn = sorted ? columnOf(sortDatabase, sortFieldKind) : -1;
    if (sortColumn >= 0)
        sortRows(sortColumn, m_sortOrder);
    else
        applyFilter();
    endResetModel();
}

void TZemra_GridModel::onRowsReset()
{
    if (m_suspended)
        return;
    const RowTable *t = table();
    // Values alone changed (a mark set with the controls disabled): the
    // rows stay where they are.
    if (t && t->structureVersion() == m_builtVersion && t->fieldCount() == m_builtFieldCount) {
        refreshAll();
        return;
    }
    rebuild();
}

void TZemra_GridModel::onValueChanged(int pos, int)
{
    if (m_suspended)
        return;
    if (m_holds > 0) {
        m_heldChange = true;
        return;
    }
    refreshPosition(pos);
}

void TZemra_GridModel::holdUpdates()
{
    ++m_holds;
}

void TZemra_GridModel::releaseUpdates()
{
    if (m_holds == 0 || --m_holds > 0)
        return;
    if (m_heldChange) {
        m_heldChange = false;
        refreshAll();
    }
}

void TZemra_GridModel::refreshPosition(int pos)
{
    if (m_suspended || m_columns.empty())
        return;
    const QModelIndex first = indexOfPosition(pos, 0);
    if (first.isValid())
        emit dataChanged(first, first.siblingAtColumn(int(m_columns.size()) - 1));
}

void TZemra_GridModel::refreshAll()
{
    if (m_suspended || m_columns.empty())
        return;
    // Views repaint what they show; the top rows stand for the whole tree.
    if (!m_root.empty())
        emit dataChanged(index(0, 0), index(int(m_root.size()) - 1, int(m_columns.size()) - 1));
}

int TZemra_GridModel::bandOfColumn(int column) const
{
    for (int b = 0; b < int(m_bands.size()); ++b)
        if (column >= m_bands[size_t(b)].firstColumn
            && column < m_bands[size_t(b)].firstColumn + m_bands[size_t(b)].columnCount)
            return b;
    return -1;
}

int TZemra_GridModel::columnOf(int database, int fieldKind) const
{
    const int db = IsFixedField(fieldKind) ? -1 : database;
    for (int c = 0; c < int(m_columns.size()); ++c)
        if (m_columns[size_t(c)].kind == TZemra_GridColumn::Field && m_columns[size_t(c)].fieldKind == fieldKind
            && m_columns[size_t(c)].database == db)
            return c;
    return -1;
}

int TZemra_GridModel::frozenColumnCount() const
{
    int n = 0;
    for (const TZemra_GridBand &b : m_bands)
        if (b.database <= 0)
            n += b.columnCount;
    return n;
}

int TZemra_GridModel::positionOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? int(index.internalId()) : -1;
}

QModelIndex TZemra_GridModel::indexOfPosition(int pos, int column) const
{
    if (m_suspended || pos < 0 || pos >= int(m_parentPos.size()) || column < 0 || column >= int(m_columns.size()))
        return {};
    const int pp = m_parentPos[size_t(pos)];
    int row = m_rowInParent[size_t(pos)];
    if (pp < 0) {
        // Level-1 rows: the place among those that pass the filter.
        if (row < 0 || row >= int(m_root.size()) || m_root[size_t(row)] != pos)
            return {};
    }
    return createIndex(row, column, quintptr(pos));
}

int TZemra_GridModel::levelOf(const QModelIndex &index) const
{
    const RowTable *t = table();
    const int pos = positionOf(index);
    return t && pos >= 0 ? int(t->intValue(pos, iiLevel)) : 0;
}

int TZemra_GridModel::childCountOfPosition(int pos) const
{
    if (pos < 0)
        return int(m_root.size());
    if (pos >= int(m_parentPos.size()))
        return 0;
    return m_childStart[size_t(pos) + 1] - m_childStart[size_t(pos)];
}

std::vector<int> TZemra_GridModel::childPositions(int pos) const
{
    if (pos < 0)
        return m_root;
    if (pos >= int(m_parentPos.size()))
        return {};
    return std::vector<int>(m_children.begin() + m_childStart[size_t(pos)],
                            m_children.begin() + m_childStart[size_t(pos) + 1]);
}

model::TZemra_BaseItem *TZemra_GridModel::objectAtPosition(int pos, int database) const
{
    if (!m_viewer || pos < 0 || database < 0)
        return nullptr;
    return m_viewer->ObjectAt(pos, database);
}

model::TZemra_BaseItem *TZemra_GridModel::objectAt(const QModelIndex &index, int database) const
{
    return objectAtPosition(positionOf(index), database);
}

QString TZemra_GridModel::nameText(int pos) const
{
    const RowTable *t = table();
    QString name = t->textValue(pos, iiName);
    if (name.contains(QLatin1String("[]")))
        name.replace(QLatin1String("[]"), QStringLiteral("[ %1 ]").arg(t->intValue(pos, iiRowChildCount)));
    return name;
}

QString TZemra_GridModel::cellText(int pos, int column) const
{
    const RowTable *t = table();
    if (!t || column < 0 || column >= int(m_columns.size()) || pos < 0 || pos >= t->rowCount())
        return QString();
    const TZemra_GridColumn &c = m_columns[size_t(column)];
    switch (c.kind) {
    case TZemra_GridColumn::RowNumber:
        return QString::number(m_rowInParent[size_t(pos)] + 1)
               + QLatin1Char(' ');
    case TZemra_GridColumn::RecordIndex:
        return QStringLiteral("I-") + QString::number(pos);
    case TZemra_GridColumn::Field:
        break;
    }
    if (c.fieldKind == iiName)
        return nameText(pos);
    if (c.fieldKind == iiEquality)
        return t->isNull(pos, c.field) ? QString() : model::Zemra_EqualityDesc(int(t->intValue(pos, c.field)));
    if (c.checkBox && t->isNull(pos, c.field))
        return QStringLiteral("Gray");
    return t->textValue(pos, c.field);
}

// --- Filter ---------------------------------------------------------------------

bool TZemra_GridModel::passes(int pos) const
{
    for (size_t c = 0; c < m_filters.size(); ++c) {
        const TZemra_ColumnFilter &f = m_filters[c];
        if (!f.isActive())
            continue;
        const QString text = cellText(pos, int(c));
        if (!f.values.isEmpty() && !f.values.contains(text))
            return false;
        if (!f.text.isEmpty() && !text.contains(f.text, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void TZemra_GridModel::applyFilter()
{
    m_root.clear();
    m_root.reserve(m_rootAll.size());
    m_hiddenEqual = 0;
    const bool any = isFiltered();
    for (int p : m_rootAll) {
        if (any && !passes(p))
            continue;
        if (m_differencesOnly && isEqualEverywhere(p)) {
            ++m_hiddenEqual;
            continue;
        }
        m_root.push_back(p);
    }
    // Level-1 rows not shown keep -1 so that no index names them.
    for (int p : m_rootAll)
        m_rowInParent[size_t(p)] = -1;
    for (int i = 0; i < int(m_root.size()); ++i)
        m_rowInParent[size_t(m_root[size_t(i)])] = i;
}

bool TZemra_GridModel::isEqualEverywhere(int pos) const
{
    const RowTable *t = table();
    const int count = m_viewer ? m_viewer->Databases().Count() : 0;
    if (!t || count < 2 || pos < 0 || pos >= t->rowCount())
        return false;
    for (int d = 1; d < count; ++d) {
        const int f = m_viewer->RedirectField(d, iiEquality);
        if (f < 0 || t->isNull(pos, f) || t->intValue(pos, f) != model::e_Equal)
            return false;
    }
    return true;
}

void TZemra_GridModel::setDifferencesOnly(bool on)
{
    if (on == m_differencesOnly)
        return;
    if (m_suspended) {
        m_differencesOnly = on;
        return;
    }
    changeLayout([&] {
        m_differencesOnly = on;
        applyFilter();
    });
}

std::array<int, 5> TZemra_GridModel::stateCounts(int database) const
{
    std::array<int, 5> r{};
    const RowTable *t = table();
    const int f = t && m_viewer && database >= 0 && database < m_viewer->Databases().Count()
                      ? m_viewer->RedirectField(database, iiEquality)
                      : -1;
    if (f < 0)
        return r;
    for (int p : m_rootAll) {
        const qint64 s = t->isNull(p, f) ? -1 : t->intValue(p, f);
        if (s >= 0 && s < 5)
            ++r[size_t(s)];
    }
    return r;
}

bool TZemra_GridModel::isDifferenceState(int state)
{
    return state == model::e_DeletedFromBase || state == model::e_AddedToBase || state == model::e_IsNotEqual;
}

std::vector<int> TZemra_GridModel::displayOrder() const
{
    std::vector<int> order;
    order.reserve(m_parentPos.size());
    std::vector<int> stack(m_root.rbegin(), m_root.rend());
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        order.push_back(p);
        for (int i = m_childStart[size_t(p) + 1] - 1; i >= m_childStart[size_t(p)]; --i)
            stack.push_back(m_children[size_t(i)]);
    }
    return order;
}

int TZemra_GridModel::nextDifference(int fromPos, int database, bool forward) const
{
    const RowTable *t = table();
    const int f = !m_suspended && t && m_viewer && database >= 0 && database < m_viewer->Databases().Count()
                      ? m_viewer->RedirectField(database, iiEquality)
                      : -1;
    if (f < 0)
        return -1;
    const std::vector<int> order = displayOrder();
    const int n = int(order.size());
    int at = -1;
    if (fromPos >= 0)
        at = int(std::find(order.begin(), order.end(), fromPos) - order.begin());
    if (at >= n)
        at = -1;
    const int step = forward ? 1 : -1;
    int i = at < 0 ? (forward ? 0 : n - 1) : at + step;
    for (; i >= 0 && i < n; i += step) {
        const int p = order[size_t(i)];
        if (!t->isNull(p, f) && isDifferenceState(int(t->intValue(p, f))))
            return p;
    }
    return -1;
}

void TZemra_GridModel::changeLayout(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<int> positions;
    positions.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        positions.push_back(positionOf(i));
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << indexOfPosition(positions[size_t(i)], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TZemra_GridModel::setColumnFilter(int column, const TZemra_ColumnFilter &filter)
{
    if (m_suspended || column < 0 || column >= int(m_filters.size()))
        return;
    changeLayout([&] {
        m_filters[size_t(column)] = filter;
        applyFilter();
    });
}

TZemra_ColumnFilter TZemra_GridModel::columnFilter(int column) const
{
    return column >= 0 && column < int(m_filters.size()) ? m_filters[size_t(column)] : TZemra_ColumnFilter();
}

bool TZemra_GridModel::isColumnFiltered(int column) const
{
    return columnFilter(column).isActive();
}

bool TZemra_GridModel::isFiltered() const
{
    return std::any_of(m_filters.begin(), m_filters.end(), [](const TZemra_ColumnFilter &f) { return f.isActive(); });
}

void TZemra_GridModel::clearFilters()
{
    if (!isFiltered())
        return;
    changeLayout([&] {
        for (TZemra_ColumnFilter &f : m_filters)
            f = {};
        applyFilter();
    });
}

QStringList TZemra_GridModel::distinctValues(int column) const
{
    QSet<QString> seen;
    for (int p : m_rootAll)
        seen.insert(cellText(p, column));
    QStringList r(seen.begin(), seen.end());
    std::sort(r.begin(), r.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return r;
}

// --- Sorting --------------------------------------------------------------------

void TZemra_GridModel::sortRange(std::vector<int>::iterator first, std::vector<int>::iterator last, int,
                                 Qt::SortOrder order, const std::vector<QString> &texts,
                                 const std::vector<qint64> &numbers, bool numeric) const
{
    // Ties keep the load order (positions are in Id order).
    std::sort(first, last, [&](int a, int b) {
        int c = 0;
        if (numeric)
            c = numbers[size_t(a)] < numbers[size_t(b)] ? -1 : (numbers[size_t(a)] > numbers[size_t(b)] ? 1 : 0);
        else
            c = texts[size_t(a)].compare(texts[size_t(b)]);
        if (order == Qt::DescendingOrder)
            c = -c;
        return c != 0 ? c < 0 : a < b;
    });
}

void TZemra_GridModel::sort(int column, Qt::SortOrder order)
{
    if (m_suspended || !table())
        return;
    changeLayout([&] { sortRows(column, order); });
}

void TZemra_GridModel::sortRows(int column, Qt::SortOrder order)
{
    const RowTable *t = table();
    if (!t)
        return;
    const bool unsort = column < 0 || column >= int(m_columns.size()) || !m_columns[size_t(column)].sortable;
    const int n = t->rowCount();
    std::vector<QString> texts;
    std::vector<qint64> numbers;
    bool numeric = false;
    if (unsort) {
        numeric = true;
        numbers.resize(size_t(n));
        std::iota(numbers.begin(), numbers.end(), 0);
        order = Qt::AscendingOrder;
        m_sortColumn = -1;
    } else {
        const TZemra_GridColumn &c = m_columns[size_t(column)];
        numeric = c.kind == TZemra_GridColumn::Field && isNumericField(c.fieldKind);
        if (numeric) {
            numbers.resize(size_t(n));
            for (int p = 0; p < n; ++p)
                numbers[size_t(p)] = t->isNull(p, c.field) ? -1 : t->intValue(p, c.field);
        } else {
            // Folded once, so that the sort compares plain texts.
            texts.resize(size_t(n));
            for (int p = 0; p < n; ++p)
                texts[size_t(p)] = cellText(p, column).toCaseFolded();
        }
        m_sortColumn = column;
    }
    m_sortOrder = order;
    sortRange(m_rootAll.begin(), m_rootAll.end(), column, order, texts, numbers, numeric);
    for (int p = 0; p < n; ++p) {
        auto b = m_children.begin() + m_childStart[size_t(p)];
        auto e = m_children.begin() + m_childStart[size_t(p) + 1];
        if (e - b > 1) {
            sortRange(b, e, column, order, texts, numbers, numeric);
            for (auto it = b; it != e; ++it)
                m_rowInParent[size_t(*it)] = int(it - b);
        }
    }
    applyFilter();
}

// --- QAbstractItemModel ---------------------------------------------------------

QModelIndex TZemra_GridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_suspended || row < 0 || column < 0 || column >= int(m_columns.size()))
        return {};
    if (!parent.isValid()) {
        if (row >= int(m_root.size()))
            return {};
        return createIndex(row, column, quintptr(m_root[size_t(row)]));
    }
    if (parent.model() != this)
        return {};
    const int pp = int(parent.internalId());
    if (pp < 0 || pp >= int(m_parentPos.size()) || row >= childCountOfPosition(pp))
        return {};
    return createIndex(row, column, quintptr(m_children[size_t(m_childStart[size_t(pp)] + row)]));
}

QModelIndex TZemra_GridModel::parent(const QModelIndex &child) const
{
    const int pos = positionOf(child);
    if (m_suspended || pos < 0 || pos >= int(m_parentPos.size()))
        return {};
    const int pp = m_parentPos[size_t(pos)];
    return pp < 0 ? QModelIndex() : indexOfPosition(pp, 0);
}

int TZemra_GridModel::rowCount(const QModelIndex &parent) const
{
    if (m_suspended)
        return 0;
    if (!parent.isValid())
        return int(m_root.size());
    if (parent.column() != 0)
        return 0;
    return childCountOfPosition(positionOf(parent));
}

int TZemra_GridModel::columnCount(const QModelIndex &) const
{
    return m_suspended ? 0 : int(m_columns.size());
}

bool TZemra_GridModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QColor TZemra_GridModel::LevelColor(int level)
{
    switch (level) {
    case 1:
        return QColor(0xF9, 0xFF, 0xEA);
    case 2:
        return QColor(0xEE, 0xFF, 0xBF);
    case 3:
        return QColor(0xE2, 0xFF, 0x95);
    default:
        return QColor(0xD7, 0xFF, 0x6A);
    }
}

QColor TZemra_GridModel::BandColor(int band, int database)
{
    if (database == 0)
        return QColor(0xFF, 0xFF, 0xCA);
    return band % 2 ? QColor(0xFF, 0xFB, 0xF0) : QColor(0xFF, 0xF3, 0xD5);
}

QVariant TZemra_GridModel::data(const QModelIndex &index, int role) const
{
    const RowTable *t = table();
    const int pos = positionOf(index);
    if (m_suspended || !t || pos < 0 || pos >= t->rowCount() || index.column() >= int(m_columns.size()))
        return {};
    const TZemra_GridColumn &c = m_columns[size_t(index.column())];
    // A database that lacks the object shows its equality image and, for a
    // current database whose base has the object, its "Is Fact" box.
    auto blank = [&] {
        if (c.database < 0 || c.kind == TZemra_GridColumn::RecordIndex)
            return false;
        if (!t->isNull(pos, m_viewer->RedirectField(c.database, iiObject)))
            return false;
        if (c.fieldKind == iiEquality)
            return false;
        if (c.fieldKind == iiIsFactory && c.database > 0
            && !t->isNull(pos, m_viewer->RedirectField(0, iiObject)))
            return false;
        return true;
    };
    switch (role) {
    case Qt::DisplayRole:
        if (c.checkBox || c.fieldKind == iiEquality || blank())
            return {};
        return cellText(pos, index.column());
    case Qt::CheckStateRole: {
        if (!c.checkBox || blank())
            return {};
        if (t->isNull(pos, c.field))
            return Qt::PartiallyChecked;
        const QString v = t->textValue(pos, c.field);
        if (v == QLatin1String("True"))
            return Qt::Checked;
        if (v == QLatin1String("False"))
            return Qt::Unchecked;
        return Qt::PartiallyChecked;
    }
    case EqualityRole:
        if (c.fieldKind != iiEquality || t->isNull(pos, c.field))
            return {};
        return int(t->intValue(pos, c.field));
    case Qt::ToolTipRole:
        if (c.fieldKind == iiEquality && !t->isNull(pos, c.field))
            return model::Zemra_EqualityDesc(int(t->intValue(pos, c.field)));
        if (c.fieldKind == iiName || c.fieldKind == iiType)
            return cellText(pos, index.column());
        return {};
    case Qt::TextAlignmentRole:
        return int(c.alignment);
    case Qt::BackgroundRole: {
        const int band = bandOfColumn(index.column());
        if (c.database < 0)
            return LevelColor(int(t->intValue(pos, iiLevel)));
        return BandColor(band, c.database);
    }
    case LevelRole:
        return int(t->intValue(pos, iiLevel));
    case PositionRole:
        return pos;
    case BlankRole:
        return blank();
    case FilterTextRole:
        return cellText(pos, index.column());
    default:
        return {};
    }
}

QVariant TZemra_GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    const TZemra_GridColumn &c = m_columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return c.caption;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole) {
        const int b = bandOfColumn(section);
        return b >= 0 ? m_bands[size_t(b)].caption + QStringLiteral(": ") + c.caption : c.caption;
    }
    return {};
}

Qt::ItemFlags TZemra_GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Marks are set by clicks that the grid handles; there is no editor.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace zemra::ui
