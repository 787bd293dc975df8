// Viewer load against snapshot reading: generated snapshots with N tables of
// 20 columns, a primary key, two indexes and a check each; the reference has
// a few percent of the objects changed, added or removed. Prints, per N, the
// time to read each snapshot and the time to load both into the viewer.
//
//   bench_viewer [N ...]                       (default 1000 5000 20000)
//   bench_viewer --files [--runs K] BASE REF... (snapshots on disk, for
//       example from bench_snapshot --keep: the viewer's load of the base
//       and every reference, reading not counted; medians of K runs)
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/indexes.h"
#include "model/snapshot.h"
#include "model/table.h"
#include "model/userdatatype.h"
#include "viewer/viewerinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace zemra::model;
using namespace zemra::viewer;

namespace {

// Must be at least 6: the reference's type change is made on Col5, and the indexes use Col1 and
// Col2.
constexpr int kColumns = 20;

// Takes the raw pointer before the move empties AItem, and sets the parent before handing
// ownership to AParent. The result is a borrowed pointer for filling the item in further.
template <class T>
T *adopt(TZemra_BaseItem *AParent, std::unique_ptr<T> AItem)
{
    T *r = AItem.get();
    r->SetParent(AParent);
    AParent->Add(std::move(AItem));
    return r;
}

// With reference set, i % 50 picks the change: 1 gives Col5 another type, 2 alters the check's
// text, 3 leaves out the second index. Table51 therefore gets a BigInt Col5. The tables generate()
// leaves out have i % 50 == 4, so no table is due for two kinds of difference.
void addTable(TZemra_BaseItem *db, int i, bool reference)
{
    TZemra_Table *t =
        adopt(db, TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("Table%1").arg(i), QStringLiteral("dbo")));
    // Comes before the first use of the Columns, Indexs and ConstraintChecks groups filled below.
    t->CreateEmptyGroups();
    for (int c = 0; c < kColumns; ++c) {
        auto *col = t->Columns()->AddNew<TZemra_Column>(QStringLiteral("Col%1").arg(c));
        const bool changed = reference && i % 50 == 1 && c == 5;
        // A changed column keeps its name, length 100 and nullability, so it differs from the base
        // in its type alone.
        col->SetType(c == 0 ? s_dt_Int : (changed ? s_dt_BigInt : s_dt_nVarChar));
        col->SetLen(c == 0 ? 4 : 100);
        col->SetNullable(c != 0);
    }
    // The unchecked cast holds because the loop above puts nothing but TZemra_Column items into
    // the group. Must be called after that loop, with an index below kColumns.
    auto col = [t](int c) { return static_cast<TZemra_Column *>(t->Columns()->Items(c)); };
    auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(QStringLiteral("PK_Table%1").arg(i), QStringLiteral("dbo"));
    pk->SetParent(t);
    pk->Columns().push_back(col(0));
    // The key goes into a fixed slot of the table instead of through Add(), which is why adopt()
    // is not used and its parent is set by hand.
    t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    for (int k = 1; k <= 2; ++k) {
        if (reference && i % 50 == 3 && k == 2)
            continue;
        auto *ix = adopt(t->Indexs(),
                         TZemra_BaseItem::Create<TZemra_Index>(QStringLiteral("IX_Table%1_%2").arg(i).arg(k),
                                                               QStringLiteral("dbo")));
        ix->SetUnique(false);
        ix->SetClustered(false);
        ix->SetConstraint(false);
        // Index k covers column k, so IX_Table7_2 is on Col2.
        ix->Columns().push_back(col(k));
    }
    auto *ck = adopt(t->ConstraintChecks(),
                     TZemra_BaseItem::Create<TZemra_ConstraintCheck>(QStringLiteral("CK_Table%1").arg(i),
                                                                     QStringLiteral("dbo")));
    ck->SetSQL_Create(reference && i % 50 == 2 ? QStringLiteral("([Col1] <> N'-')")
                                               : QStringLiteral("([Col1] <> N'')"));
}

// For n = 1000 the reference lacks Table4, Table104 up to Table904 and gains Table1000 to
// Table1009, so both sides hold 1000 tables. The new numbers start at n, past the base's last
// table, so their names cannot match one there.
std::unique_ptr<TZemra_SQLServer> generate(int n, bool reference)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(reference ? QStringLiteral("Reference") : QStringLiteral("Base"));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_Defaults>(db.get(), &TZemra_Default::StaticClass));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_Rules>(db.get(), &TZemra_Rule::StaticClass));
    db->Add(TZemra_BaseItems::CreateGroup<TZemra_UserDefinedDataTypes>(db.get(),
                                                                      &TZemra_UserDefinedDataType::StaticClass));
    for (int i = 0; i < n; ++i)
        if (!(reference && i % 100 == 4)) // one table in a hundred is gone
            addTable(db.get(), i, reference);
    if (reference)
        for (int i = 0; i < n / 100; ++i) // and as many are new
            addTable(db.get(), n + i, true);
    db->SetLastLevel();
    return db;
}

// Processor time of this thread in milliseconds: less disturbed than the
// wall clock by other work on a busy machine.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // 1 s and 500,000,000 ns give 1500 ms. Only the difference of two readings is used.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Counts the item itself plus everything below it, so a leaf gives 1. Null entries are skipped and
// not counted.
int countItems(const TZemra_BaseItem *AItem)
{
    int n = 1;
    for (int i = 0; i < AItem->Count(); ++i)
        if (const TZemra_BaseItem *c = AItem->Items(i))
            n += countItems(c);
    return n;
}

// ms receives the time of LoadFromFile alone; the type check comes after the clock is read. A null
// root also ends in the error exit, since dynamic_cast of null gives null.
std::unique_ptr<TZemra_Database> read(const QString &file, double &ms)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<TZemra_BaseItem> root = LoadFromFile(file);
    ms = double(t.nsecsElapsed()) / 1e6;
    auto *db = dynamic_cast<TZemra_Database *>(root.get());
    if (!db) {
        std::fprintf(stderr, "%s holds no database\n", qPrintable(file));
        std::exit(1);
    }
    // Ownership moves to the derived pointer only once the cast has succeeded; releasing root also
    // keeps the tree from being deleted twice.
    root.release();
    return std::unique_ptr<TZemra_Database>(db);
}

// Works on a copy, so the caller's order stays. With an even count it takes the upper middle
// value: the third of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The viewer's load of snapshot files: every run reads them again (not
// timed), then loads the first as the base and the others as references.
int filesBench(const std::vector<QString> &AFiles, int ARuns)
{
    std::vector<double> wall, cpu, baseWall;
    int rows = 0;
    for (int run = 0; run < ARuns; ++run) {
        std::vector<std::unique_ptr<TZemra_Database>> dbs;
        double ignored = 0;
        // All files are read before the clock starts, which keeps reading out of the figures.
        for (const QString &f : AFiles)
            dbs.push_back(read(f, ignored));
        TZemra_ViewerInfo viewer;
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        double afterBase = 0;
        for (size_t i = 0; i < dbs.size(); ++i) {
            // Taken before the move, which leaves dbs[i] null; LoadDatabase still needs the
            // pointer.
            TZemra_Database *db = dbs[i].get();
            viewer.AddDatabase(std::move(dbs[i]));
            if (!(i == 0 ? viewer.ReLoadBaseDatabase() : viewer.LoadDatabase(db)))
                return 1;
            // Time since the start, so the base's share is contained in the wall time recorded
            // below.
            if (i == 0)
                afterBase = double(t.nsecsElapsed()) / 1e6;
        }
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        // Covers this thread only; work done on other threads would show in the wall time but not
        // here.
        cpu.push_back(threadCpuMs() - cpu0);
        baseWall.push_back(afterBase);
        rows = viewer.DataSets(0)->rowCount();
    }
    std::printf("viewer load of %zu snapshots (%d rows), medians of %d runs: %.1f ms wall (base %.1f ms), %.1f ms "
                "processor\n",
                AFiles.size(), rows, ARuns, median(wall), median(baseWall), median(cpu));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--files") {
        int runs = 5;
        std::vector<QString> files;
        for (int i = 2; i < argc; ++i) {
            // The remaining arguments keep their order, which matters because the first file
            // becomes the base. A count of 0 or one that is not a number becomes 1 run.
            if (std::string(argv[i]) == "--runs" && i + 1 < argc)
                runs = std::max(1, std::atoi(argv[++i]));
            else
                files.push_back(QString::fromLocal8Bit(argv[i]));
        }
        if (files.empty()) {
            std::fprintf(stderr, "usage: bench_viewer --files [--runs K] BASE REF...\n");
            return 2;
        }
        return filesBench(files, runs);
    }
    QTemporaryDir dir;
    // Other sizes may be given as arguments (for profiling one size).
    std::vector<int> sizes{1000, 5000, 20000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
    }
    constexpr int kRuns = 5;
    // Kept per size for the growth lines printed after the loop.
    std::vector<double> viewerMs(sizes.size()), viewerCpuMs(sizes.size());
    std::printf("%8s %10s %10s %10s %10s %12s %12s %10s %12s\n", "N", "base items", "rows", "MB base", "read base",
                "read ref", "viewer both", "ratio", "viewer cpu");
    for (size_t s = 0; s < sizes.size(); ++s) {
        const int n = sizes[s];
        const QString baseFile = dir.filePath(QStringLiteral("base%1.zmx").arg(n));
        const QString refFile = dir.filePath(QStringLiteral("ref%1.zmx").arg(n));
        // The generated tree is a temporary freed at the end of the statement, so it takes no
        // memory during the timed runs.
        generate(n, false)->SaveToFile(baseFile);
        generate(n, true)->SaveToFile(refFile);

        // The best of several runs: the machine may be busy with other work.
        double readBase = 1e300, readRef = 1e300, load = 1e300, loadCpu = 1e300;
        int rows = 0, items = 0;
        for (int run = 0; run < kRuns; ++run) {
            double rb = 0, rr = 0;
            auto base = read(baseFile, rb);
            auto ref = read(refFile, rr);
            TZemra_Database *refDb = ref.get();
            // Has to happen before base is moved into the viewer, and stays outside the timed
            // part.
            items = countItems(base.get());
            TZemra_ViewerInfo viewer;
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            viewer.AddDatabase(std::move(base));
            if (!viewer.ReLoadBaseDatabase())
                return 1;
            viewer.AddDatabase(std::move(ref));
            if (!viewer.LoadDatabase(refDb))
                return 1;
            const double ms = double(t.nsecsElapsed()) / 1e6;
            const double cpu = threadCpuMs() - cpu0;
            // Read after both clocks have been taken, so it adds nothing to the load time.
            rows = viewer.DataSets(0)->rowCount();
            // Each minimum is taken on its own, so the figures of one printed row may come from
            // different runs.
            readBase = std::min(readBase, rb);
            readRef = std::min(readRef, rr);
            load = std::min(load, ms);
            loadCpu = std::min(loadCpu, cpu);
        }
        viewerMs[s] = load;
        viewerCpuMs[s] = loadCpu;
        // A load of 30 ms against reads of 20 and 20 ms gives a ratio of 0.75.
        std::printf("%8d %10d %10d %10.1f %10.1f %12.1f %12.1f %10.2f %12.1f\n", n, items, rows,
                    double(QFileInfo(baseFile).size()) / 1e6, readBase, readRef, viewerMs[s],
                    viewerMs[s] / (readBase + readRef), viewerCpuMs[s]);
        std::fflush(stdout);
    }
    // Compares each size with the one before it, so a single size prints nothing. From 1000 to
    // 5000 tables the linear figure is 5.00; a larger time ratio means the load grows faster than
    // the number of tables.
    for (size_t s = 1; s < sizes.size(); ++s)
        std::printf("viewer time %d / %d tables: %.2f, processor time %.2f (linear: %.2f)\n", sizes[s],
                    sizes[s - 1], viewerMs[s] / viewerMs[s - 1], viewerCpuMs[s] / viewerCpuMs[s - 1],
                    double(sizes[s]) / sizes[s - 1]);
    std::printf("times in ms, best of %d runs; ratio = viewer load of both / reading both snapshots (wall "
                "clock); viewer cpu = processor time of the load\n",
                kRuns);
    return 0;
}
