// The object grid over generated trees: N tables of 20 columns with a key,
// two indexes and a check each, a base and two references (a few percent
// of their objects changed, added or removed). Per N it times building the
// grid's model, opening the window, expanding every level-1 row and
// collapsing them, applying and clearing a filter, a bulk mark and sorting,
// and opening a plain tree view over a minimal model with as many rows.
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/indexes.h"
#include "model/table.h"
#include "model/userdatatype.h"
#include "ui/grid/gridmodel.h"
#include "ui/grid/objectgrid.h"
#include "ui/zemra_main.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace zemra::model;
using namespace zemra::ui;

namespace {

// Must stay above 5: column 0 is the key, columns 1 and 2 carry the indexes, and column 5 is the
// one that changes type in the references.
constexpr int kColumns = 20;

// The raw pointer is taken before the move, as AItem is empty afterwards. The parent is set before
// Add receives ownership; the pointer returned does not own the item.
template <class T>
T *adopt(TZemra_BaseItem *AParent, std::unique_ptr<T> AItem)
{
    T *r = AItem.get();
    r->SetParent(AParent);
    AParent->Add(std::move(AItem));
    return r;
}

// The number i both names the table and decides by its remainder whether it differs, so the same i
// and variant give the same table. Variant 0, the base, takes none of the changes.
void addTable(TZemra_BaseItem *db, int i, int variant)
{
    TZemra_Table *t =
        adopt(db, TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("Table%1").arg(i), QStringLiteral("dbo")));
    t->CreateEmptyGroups();
    for (int c = 0; c < kColumns; ++c) {
        auto *col = t->Columns()->AddNew<TZemra_Column>(QStringLiteral("Col%1").arg(c));
        // Variant 1 changes every table with i % 50 == 1 (1, 51, 101), variant 2 those with i % 60
        // == 1 (1, 61, 121), so Table1 differs from the base in both references.
        const bool changed = variant > 0 && i % (40 + variant * 10) == 1 && c == 5;
        col->SetType(c == 0 ? s_dt_Int : (changed ? s_dt_BigInt : s_dt_nVarChar));
        col->SetLen(c == 0 ? 4 : 100);
        col->SetNullable(c != 0);
    }
    // The cast holds because the loop above put nothing but TZemra_Column into this group.
    auto col = [t](int c) { return static_cast<TZemra_Column *>(t->Columns()->Items(c)); };
    // The key goes into a fixed slot of the table through SetItems, not into a group through Add,
    // so adopt does not fit and the parent is set by hand.
    auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(QStringLiteral("PK_Table%1").arg(i), QStringLiteral("dbo"));
    pk->SetParent(t);
    pk->Columns().push_back(col(0));
    t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    // Index k covers column k alone: IX_Table7_2 is on Col2.
    for (int k = 1; k <= 2; ++k) {
        auto *ix = adopt(t->Indexs(), TZemra_BaseItem::Create<TZemra_Index>(
                                          QStringLiteral("IX_Table%1_%2").arg(i).arg(k), QStringLiteral("dbo")));
        ix->SetUnique(false);
        ix->SetClustered(false);
        ix->SetConstraint(false);
        ix->Columns().push_back(col(k));
    }
    auto *ck = adopt(t->ConstraintChecks(), TZemra_BaseItem::Create<TZemra_ConstraintCheck>(
                                                QStringLiteral("CK_Table%1").arg(i), QStringLiteral("dbo")));
    // Tables 2, 52, 102 and so on get the same altered text in both references: there they differ
    // from the base but not from each other. These numbers are even and those with a changed
    // column odd, so no table has both changes.
    ck->SetSQL_Create(variant > 0 && i % 50 == 2 ? QStringLiteral("([Col1] <> N'-')") : QStringLiteral("([Col1] <> N'')"));
}

std::unique_ptr<TZemra_SQLServer> generate(int n, int variant)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(variant == 0 ? QStringLiteral("Base") : QStringLiteral("Reference%1").arg(variant));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_Defaults>(db.get(), &TZemra_Default::StaticClass));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_Rules>(db.get(), &TZemra_Rule::StaticClass));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_UserDefinedDataTypes>(db.get(),
                                                                      &TZemra_UserDefinedDataType::StaticClass));
    // Variant 1 leaves out tables 4, 104, 204 and so on, variant 2 tables 5, 105, 205, so each
    // reference lacks different ones.
    for (int i = 0; i < n; ++i)
        if (!(variant > 0 && i % 100 == 3 + variant)) // one table in a hundred is gone
            addTable(db.get(), i, variant);
    // The numbers start at n + variant * n, beyond the base's: with n = 2000, variant 1 adds 4000
    // to 4019 and variant 2 adds 6000 to 6019. Below 100 tables the division gives 0 and nothing
    // is added.
    if (variant > 0)
        for (int i = 0; i < n / 100; ++i) // and as many are new
            addTable(db.get(), n + i + variant * n, variant);
    db->SetLastLevel();
    return db;
}

// A tree of the same shape whose cells all hold one text.
class MinimalModel : public QAbstractItemModel
{
public:
    MinimalModel(int top, int children, int columns) : FTop(top), FChildren(children), FColumns(columns) {}
    // The internal id tells the level: 0 is a top row, any other value is the parent's row plus 1.
    // A child of top row 7 carries 8, from which parent() gets row 7 back. The plus 1 keeps
    // children of row 0 apart from top rows.
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return row < FTop ? createIndex(row, column, quintptr(0)) : QModelIndex();
        return parent.internalId() == 0 && row < FChildren ? createIndex(row, column, quintptr(parent.row() + 1))
                                                           : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        return child.internalId() == 0 ? QModelIndex() : createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return FTop;
        // Only column 0 of a top row has children, as Qt's tree models do by convention; a child
        // has a non-zero id and so none.
        return parent.internalId() == 0 && parent.column() == 0 ? FChildren : 0;
    }
    int columnCount(const QModelIndex &) const override { return FColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Cell %1").arg(index.row())) : QVariant();
    }

private:
    int FTop, FChildren, FColumns;
};

// Runs the work once, in fractional milliseconds. Work left in the event queue is not counted,
// which is why the steps that touch a widget call settle inside the timed function.
double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Lays out and paints what the view shows now.
void settle(QWidget &w)
{
    // Pending events go first, so that delayed layout is done before grab renders the widget. The
    // picture is thrown away; only its cost matters.
    QCoreApplication::processEvents();
    w.grab();
}

struct Figures
{
    int rows = 0;
    double build = 0, open = 0, plainOpen = 0, expand = 0, collapse = 0, filter = 0, clear = 0, mark = 0, sort = 0;
};

// Each call builds new trees and a new window, so runs share no state. Within a call the order
// matters: every step starts from what the one before left, such as collapsing after expanding and
// clearing after filtering. Generating the trees is not timed.
Figures measure(int n)
{
    Figures f;
    TZemra_Main w;
    w.setMaximizeOnFirstShow(false);
    w.resize(1280, 800);
    // The base goes in first, then references 1 and 2. A negative result ends the whole program
    // with status 1.
    for (int v = 0; v < 3; ++v)
        if (w.addDatabase(generate(n, v)) < 0)
            std::exit(1);
    TZemra_ObjectGrid *grid = w.grid();
    TZemra_GridModel *m = grid->gridModel();
    f.rows = w.viewerInfo()->DataSets(0)->rowCount();
    // Timed before the window is shown, so no painting is included.
    f.build = ms([&] { m->rebuild(); });
    f.open = ms([&] {
        w.show();
        settle(w);
    });
    f.expand = ms([&] {
        grid->setTopLevelExpanded(true);
        settle(w);
    });
    f.collapse = ms([&] {
        grid->setTopLevelExpanded(false);
        settle(w);
    });
    TZemra_ColumnFilter filter;
    filter.values = {QStringLiteral("Is Not Equal"), QStringLiteral("Added To Base")};
    const int equality = m->columnOf(1, zemra::viewer::iiEquality);
    f.filter = ms([&] {
        m->setColumnFilter(equality, filter);
        settle(w);
    });
    f.clear = ms([&] {
        m->clearFilters();
        settle(w);
    });
    // The focus is placed outside the clock, so it does not count towards the mark.
    grid->focusPosition(m->positionOf(m->index(0, 0)), false);
    grid->focusColumn(m->columnOf(1, zemra::viewer::iiSelected));
    f.mark = ms([&] {
        w.CheckAllRecords(cfUnSelect);
        settle(w);
    });
    const int name = m->columnOf(-1, zemra::viewer::iiName);
    f.sort = ms([&] {
        m->sort(name, Qt::DescendingOrder);
        settle(w);
    });
    // Hidden so that the event processing in the next settle does not paint this window on the
    // plain view's time.
    w.hide();

    // A plain tree view over a minimal model of the same shape.
    MinimalModel plain(m->rowCount(), 26, m->columnCount());
    QTreeView view;
    view.setUniformRowHeights(true);
    view.resize(1280, 800);
    // The view does not own the model; plain is declared before it and therefore outlives it.
    view.setModel(&plain);
    f.plainOpen = ms([&] {
        view.show();
        settle(view);
    });
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<int> sizes{2000, 8000, 32000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
    }
    constexpr int kRuns = 3;
    std::vector<Figures> best(sizes.size());
    std::printf("%7s %9s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "N", "rows", "build", "open", "plain", "expand",
                "collapse", "filter", "clear", "mark", "sort", "open/pl");
    for (size_t s = 0; s < sizes.size(); ++s) {
        Figures b;
        for (int run = 0; run < kRuns; ++run) {
            const Figures f = measure(sizes[s]);
            // The first run is stored as it is, since the figures start at 0 and a minimum with 0
            // would stay 0. The best is kept for each figure separately, so one printed row can
            // mix runs.
            auto keep = [run](double &a, double v) { a = run == 0 ? v : std::min(a, v); };
            b.rows = f.rows;
            keep(b.build, f.build);
            keep(b.open, f.open);
            keep(b.plainOpen, f.plainOpen);
            keep(b.expand, f.expand);
            keep(b.collapse, f.collapse);
            keep(b.filter, f.filter);
            keep(b.clear, f.clear);
            keep(b.mark, f.mark);
            keep(b.sort, f.sort);
        }
        best[s] = b;
        std::printf("%7d %9d %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.2f\n", sizes[s], b.rows, b.build,
                    b.open, b.plainOpen, b.expand, b.collapse, b.filter, b.clear, b.mark, b.sort,
                    b.open / std::max(0.001, b.plainOpen));
        std::fflush(stdout);
    }
    // Compares each size with the one before it; a single size prints nothing here.
    for (size_t s = 1; s < sizes.size(); ++s) {
        const Figures &a = best[s - 1], &b = best[s];
        auto r = [](double x, double y) { return y / std::max(0.001, x); };
        // From 2000 to 8000 tables the linear figure is 4.0: a step going from 50 to 200 ms shows
        // 4.00, while a quadratic one would come near 16.
        std::printf("%d / %d tables (linear %.1f): build %.2f open %.2f expand %.2f collapse %.2f filter %.2f "
                    "clear %.2f mark %.2f sort %.2f\n",
                    sizes[s], sizes[s - 1], double(sizes[s]) / sizes[s - 1], r(a.build, b.build), r(a.open, b.open),
                    r(a.expand, b.expand), r(a.collapse, b.collapse), r(a.filter, b.filter), r(a.clear, b.clear),
                    r(a.mark, b.mark), r(a.sort, b.sort));
    }
    std::printf("times in ms, best of %d runs; plain = a QTreeView over a minimal model of the same shape; "
                "open/pl = open / plain\n",
                kRuns);
    return 0;
}
