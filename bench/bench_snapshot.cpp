// bench_snapshot: snapshot reading and writing against pugixml on the same
// files, in the same run. Generated snapshots of N tables with 10 to 20
// columns, a key, an index, a check and a default each, N/10 procedures of
// 60 lines and N/10 views of 30 lines, every item with its create text.
//
//   bench_snapshot [--runs K] [--keep DIR] [--compare N] [N ...]
//   (defaults: 5 runs, N = 1000 10000; --keep leaves the files in DIR;
//   --compare N: only the comparison of a base and ten references of N
//   tables in the viewer, against eleven pugixml parses of the same files)
//
// Per N and run, in alternating order: pugixml reading the file into a
// buffer and parsing it, against LoadFromFile; pugixml's parse and UTF-16LE
// save, against LoadFromFile and SaveToFile. Prints medians, their ratios,
// the peak memory of each step over the memory in use before it, and the
// page faults of the reads (memory the allocator had to take fresh from the
// system, which costs time of its own).
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/indexes.h"
#include "model/snapshot.h"
#include "model/table.h"
#include "model/textitems.h"
#include "viewer/viewerinfo.h"
#include "viewer/rowtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace zemra::model;
using namespace zemra::viewer;

namespace {

template <class T>
T *adopt(TZemra_BaseItem *AParent, std::unique_ptr<T> AItem)
{
    T *r = AItem.get();
    r->SetParent(AParent);
    AParent->Add(std::move(AItem));
    return r;
}

// The item's create text stored as a catalog read would store it.
void storeText(TZemra_BaseItem *AItem) { AItem->SetSQL_Create(AItem->GetSQL_Create()); }

// AVariant 0 is the base; a reference changes a column in one table in
// fifty and leaves out one in a hundred, each reference other ones.
void addTable(TZemra_BaseItem *db, int i, int AVariant = 0)
{
    TZemra_Table *t =
        adopt(db, TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("Table%1").arg(i), QStringLiteral("dbo")));
    t->CreateEmptyGroups();
    const int columns = 10 + i % 11;
    for (int c = 0; c < columns; ++c) {
        auto *col = t->Columns()->AddNew<TZemra_Column>(QStringLiteral("Column%1").arg(c));
        const bool changed = AVariant > 0 && (i + AVariant) % 50 == 0 && c == 5;
        col->SetType(c == 0 ? s_dt_Int : changed ? s_dt_BigInt : (c % 3 ? s_dt_nVarChar : s_dt_DateTime));
        col->SetLen(c == 0 ? 4 : 100);
        col->SetNullable(c != 0);
        storeText(col);
    }
    auto col = [t](int c) { return static_cast<TZemra_Column *>(t->Columns()->Items(c)); };
    auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(QStringLiteral("PK_Table%1").arg(i), QStringLiteral("dbo"));
    pk->SetParent(t);
    pk->Columns().push_back(col(0));
    storeText(pk.get());
    t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    auto *ix = adopt(t->Indexs(), TZemra_BaseItem::Create<TZemra_Index>(QStringLiteral("IX_Table%1").arg(i),
                                                                        QStringLiteral("dbo")));
    ix->Columns().push_back(col(1));
    ix->Columns().push_back(col(2));
    storeText(ix);
    auto *ck = adopt(t->ConstraintChecks(), TZemra_BaseItem::Create<TZemra_ConstraintCheck>(
                                                QStringLiteral("CK_Table%1").arg(i), QStringLiteral("dbo")));
    ck->SetSQL_Create(QStringLiteral("([Column1] <> N'')"));
    auto *df = adopt(t->ConstraintDefaults(), TZemra_BaseItem::Create<TZemra_ConstraintDefault>(
                                                  QStringLiteral("DF_Table%1").arg(i), QStringLiteral("dbo")));
    df->SetColumn(col(3));
    df->SetSQL_Create(QStringLiteral("(getdate())"));
    storeText(t);
}

QString lines(const QString &AHead, int ACount, int ASeed)
{
    QString r = AHead + QLatin1String("\r\nAS\r\n");
    for (int l = 2; l < ACount; ++l)
        r += QStringLiteral("  SELECT [Column%1], [Column%2] FROM [dbo].[Table%3] WHERE [Column0] > %4\r\n")
                 .arg(l % 7)
                 .arg(l % 5 + 1)
                 .arg(ASeed)
                 .arg(l);
    return r;
}

std::unique_ptr<TZemra_SQLServer> generate(int n, int AVariant = 0)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(QStringLiteral("Bench"));
    for (int i = 0; i < n; ++i)
        if (AVariant == 0 || (i + AVariant) % 100 != 7)
            addTable(db.get(), i, AVariant);
    if (AVariant > 0)
        for (int i = 0; i < n / 100; ++i)
            addTable(db.get(), n * AVariant + i, AVariant);
    for (int i = 0; i < n / 10; ++i) {
        auto *p = adopt(db.get(), TZemra_BaseItem::Create<TZemra_Procedure>(QStringLiteral("spProc%1").arg(i),
                                                                            QStringLiteral("dbo")));
        p->SetSQL_Create(lines(QStringLiteral("CREATE PROCEDURE [dbo].[spProc%1]").arg(i), 60, i));
        auto *v = adopt(db.get(), TZemra_BaseItem::Create<TZemra_View>(QStringLiteral("vView%1").arg(i),
                                                                       QStringLiteral("dbo")));
        v->SetSQL_Create(lines(QStringLiteral("CREATE VIEW [dbo].[vView%1]").arg(i), 30, i));
    }
    db->SetLastLevel();
    return db;
}

// --- Memory: the peak over the memory in use when a step starts ------------

long statusKb(const char *AKey)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string key = std::string(AKey) + ":";
    while (std::getline(f, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// AStep's peak memory above the memory in use when it starts, in MB,
// measured in a child process after ASetUp, so that neither the other steps
// nor memory the allocator keeps from them blur it.
template <class SetUp, class Fn>
double peakMB(SetUp ASetUp, Fn AStep)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto state = ASetUp();
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // VmHWM back to the current size
        const long start = statusKb("VmRSS");
        AStep(state);
        const double mb = double(statusKb("VmHWM") - start) / 1024.0;
        if (write(fds[1], &mb, sizeof mb) != sizeof mb)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double mb = -1;
    if (read(fds[0], &mb, sizeof mb) != sizeof mb)
        mb = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return mb;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Page faults of this process so far that the kernel met with fresh pages.
double minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// --- The steps --------------------------------------------------------------

double pugiRead(const QString &AFile, std::unique_ptr<pugi::xml_document> &ADoc)
{
    QElapsedTimer t;
    t.start();
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        std::exit(1);
    const QByteArray bytes = f.readAll();
    ADoc = std::make_unique<pugi::xml_document>();
    if (!ADoc->load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf16_le))
        std::exit(1);
    return ms(t);
}

double pugiSave(pugi::xml_document &ADoc, const QString &AFile)
{
    QElapsedTimer t;
    t.start();
    if (!ADoc.save_file(qPrintable(AFile), "  ", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le))
        std::exit(1);
    return ms(t);
}

double zemraRead(const QString &AFile, std::unique_ptr<TZemra_BaseItem> &ARoot)
{
    QElapsedTimer t;
    t.start();
    ARoot = LoadFromFile(AFile);
    if (!ARoot)
        std::exit(1);
    return ms(t);
}

double zemraSave(const TZemra_BaseItem &ARoot, const QString &AFile)
{
    QElapsedTimer t;
    t.start();
    ARoot.SaveToFile(AFile);
    return ms(t);
}

template <class T>
double dropMs(std::unique_ptr<T> &AOwner)
{
    QElapsedTimer t;
    t.start();
    AOwner.reset();
    return ms(t);
}

// The eleven files read by pugixml, all documents kept as the trees are.
double pugiReadAll(const std::vector<QString> &AFiles)
{
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<pugi::xml_document>> docs(AFiles.size());
    for (size_t i = 0; i < AFiles.size(); ++i)
        pugiRead(AFiles[i], docs[i]);
    return ms(t);
}

// The eleven files read and loaded into the viewer, the first as the base;
// AReadMs: the part spent reading.
double zemraCompare(const std::vector<QString> &AFiles, double &AReadMs, int &ARows)
{
    QElapsedTimer t;
    t.start();
    AReadMs = 0;
    TZemra_ViewerInfo viewer;
    for (size_t i = 0; i < AFiles.size(); ++i) {
        std::unique_ptr<TZemra_BaseItem> root;
        AReadMs += zemraRead(AFiles[i], root);
        auto *db = dynamic_cast<TZemra_Database *>(root.get());
        if (!db)
            std::exit(1);
        root.release();
        viewer.AddDatabase(std::unique_ptr<TZemra_Database>(db));
        if (!(i == 0 ? viewer.ReLoadBaseDatabase() : viewer.LoadDatabase(db)))
            std::exit(1);
    }
    ARows = viewer.DataSets(0)->rowCount();
    return ms(t);
}

int compareBench(int n, int runs, const QDir &dir)
{
    std::vector<QString> files;
    for (int v = 0; v <= 10; ++v) {
        files.push_back(dir.filePath(QStringLiteral("compare%1-%2.zmx").arg(n).arg(v)));
        generate(n, v)->SaveToFile(files.back());
    }
    std::vector<double> pugi, zemra, read, ratio, readRatio, viewerRatio;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        double p = 0, z = 0, r = 0;
        if (run % 2) {
            z = zemraCompare(files, r, rows);
            p = pugiReadAll(files);
        } else {
            p = pugiReadAll(files);
            z = zemraCompare(files, r, rows);
        }
        pugi.push_back(p);
        zemra.push_back(z);
        read.push_back(r);
        ratio.push_back(z / p);
        readRatio.push_back(r / p);
        viewerRatio.push_back((z - r) / p);
    }
    std::printf("compare of a base and 10 references of %d tables (%d rows), medians of %d paired runs:\n", n, rows,
                runs);
    std::printf("  eleven pugixml parses %.1f ms; zemra %.1f ms (reading %.1f ms, viewer %.1f ms); ratio %.2f "
                "(reading %.2f, viewer %.2f; medians of the pairs' ratios)\n",
                median(pugi), median(zemra), median(read), median(zemra) - median(read), median(ratio),
                median(readRatio), median(viewerRatio));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    std::vector<int> sizes;
    QString keep;
    int compareTables = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (std::string(argv[i]) == "--compare" && i + 1 < argc)
            compareTables = std::atoi(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 10000};
    QTemporaryDir tmp;
    const QDir dir(keep.isEmpty() ? tmp.path() : keep);
    if (compareTables > 0)
        return compareBench(compareTables, runs, dir);
    std::printf("medians of %d paired runs; times in ms, memory in MB: the peak of the step over the memory in use before it\n",
                runs);
    std::printf("%7s %8s | %9s %9s %6s | %8s %8s %6s | %9s %9s %6s | %8s %6s | %8s %8s | %8s %9s\n", "N", "file MB",
                "pugi read", "zemra", "ratio", "pugi MB", "zemra MB", "ratio", "pugi rsv", "zemra", "ratio",
                "write MB", "/file", "drop doc", "drop tree", "pugi flt", "zemra flt");
    for (const int n : sizes) {
        const QString file = dir.filePath(QStringLiteral("bench%1.zmx").arg(n));
        const QString out = dir.filePath(QStringLiteral("out%1.zmx").arg(n));
        generate(n)->SaveToFile(file);
        const double fileMB = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
        std::vector<double> pr, zr, pw, zw, dd, dt, pf, zf, readRatio, resaveRatio;
        for (int run = 0; run < runs; ++run) {
            double pRead = 0, pSave = 0, zRead = 0, zSave = 0, dropDoc = 0, dropTree = 0, pFaults = 0, zFaults = 0;
            auto pugiPair = [&] {
                std::unique_ptr<pugi::xml_document> doc;
                pFaults = minorFaults();
                pRead = pugiRead(file, doc);
                pFaults = minorFaults() - pFaults;
                pSave = pugiSave(*doc, out);
                dropDoc = dropMs(doc);
            };
            auto zemraPair = [&] {
                std::unique_ptr<TZemra_BaseItem> root;
                zFaults = minorFaults();
                zRead = zemraRead(file, root);
                zFaults = minorFaults() - zFaults;
                zSave = zemraSave(*root, out);
                dropTree = dropMs(root);
            };
            if (run % 2) {
                zemraPair();
                pugiPair();
            } else {
                pugiPair();
                zemraPair();
            }
            // The two halves of a pair ran under about the same load.
            readRatio.push_back(zRead / pRead);
            resaveRatio.push_back((zRead + zSave) / (pRead + pSave));
            pr.push_back(pRead);
            zr.push_back(zRead);
            pw.push_back(pRead + pSave);
            zw.push_back(zRead + zSave);
            dd.push_back(dropDoc);
            dt.push_back(dropTree);
            pf.push_back(pFaults / 1000);
            zf.push_back(zFaults / 1000);
        }
        auto nothing = [] { return 0; };
        const double pm = peakMB(nothing, [&](int) {
            std::unique_ptr<pugi::xml_document> doc;
            pugiRead(file, doc);
        });
        const double zm = peakMB(nothing, [&](int) {
            std::unique_ptr<TZemra_BaseItem> root;
            zemraRead(file, root);
        });
        const double wm = peakMB(
            [&] {
                std::unique_ptr<TZemra_BaseItem> root;
                zemraRead(file, root);
                return std::shared_ptr<TZemra_BaseItem>(std::move(root));
            },
            [&](const std::shared_ptr<TZemra_BaseItem> &root) { zemraSave(*root, out); });
        std::printf("%7d %8.1f | %9.1f %9.1f %6.2f | %8.1f %8.1f %6.2f | %9.1f %9.1f %6.2f | %8.1f %6.2f | %8.1f %8.1f | %8.1f %9.1f\n",
                    n, fileMB, median(pr), median(zr), median(readRatio), pm, zm, zm / pm, median(pw),
                    median(zw), median(resaveRatio), wm, wm / fileMB, median(dd), median(dt), median(pf), median(zf));
        std::fflush(stdout);
    }
    std::printf("read: file to tree (pugixml: file to document); resave: read and save; write MB: peak of the "
                "save alone; drop: freeing the document or tree; flt: thousands of page faults of the read (fresh "
                "memory); time ratios: medians of the pairs' ratios\n");
    return 0;
}
