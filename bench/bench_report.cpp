// The HTML report and the folder export on generated trees: a base and ten
// current databases of N tables (10 columns, a primary key, one index and a
// check each); each current database changes, adds or drops a few percent
// of the tables, differently from the others. Prints the time to load the
// eleven trees into the viewer, to write the report and to write the base's
// export, and the report's size. Usage: bench_report [N [REPORT.html]].
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/indexes.h"
#include "model/table.h"
#include "report/folderexport.h"
#include "report/htmlreport.h"
#include "viewer/viewerinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zemra::model;
using namespace zemra::viewer;

namespace {

constexpr int kColumns = 10;
constexpr int kDatabases = 11;

TZemra_Column *column(TZemra_Table *t, int c) { return static_cast<TZemra_Column *>(t->Columns()->Items(c)); }

// Database d's version of table i: d 0 is the base; a current database
// widens a column of every 40th table (offset by d), drops every 97th and
// adds tables of its own.
void addTable(TZemra_Database &db, int i, int d)
{
    auto owned = TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("Table%1").arg(i), QStringLiteral("dbo"));
    TZemra_Table *t = owned.get();
    t->SetParent(&db);
    db.Add(std::move(owned));
    t->CreateEmptyGroups();
    const bool widened = d > 0 && (i + d) % 40 == 0;
    for (int c = 0; c < kColumns; ++c) {
        auto *col = t->Columns()->AddNew<TZemra_Column>(QStringLiteral("Col%1").arg(c));
        col->SetType(c == 0 ? s_dt_Int : s_dt_nVarChar);
        col->SetLen(c == 0 ? 4 : (widened && c == 3 ? 200 : 100));
        col->SetNullable(c != 0);
    }
    auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(QStringLiteral("PK_Table%1").arg(i), QStringLiteral("dbo"));
    pk->SetParent(t);
    pk->Columns().push_back(column(t, 0));
    t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    auto ix = TZemra_BaseItem::Create<TZemra_Index>(QStringLiteral("IX_Table%1").arg(i), QStringLiteral("dbo"));
    ix->SetParent(t->Indexs());
    ix->SetUnique(false);
    ix->SetClustered(false);
    ix->SetConstraint(false);
    ix->Columns().push_back(column(t, 1));
    t->Indexs()->Add(std::move(ix));
    auto ck = TZemra_BaseItem::Create<TZemra_ConstraintCheck>(QStringLiteral("CK_Table%1").arg(i), QStringLiteral("dbo"));
    ck->SetParent(t->ConstraintChecks());
    ck->SetSQL_Create(QStringLiteral("([Col1] <> N'')"));
    t->ConstraintChecks()->Add(std::move(ck));
}

std::unique_ptr<TZemra_SQLServer> generate(int n, int d)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(d == 0 ? QStringLiteral("Base") : QStringLiteral("Current%1").arg(d));
    db->SetServer(QStringLiteral("BENCH"));
    db->SetLastLevel(3);
    for (int i = 0; i < n; ++i)
        if (d == 0 || (i + 3 * d) % 97 != 0)
            addTable(*db, i, d);
    if (d > 0)
        for (int i = 0; i < n / 100; ++i)
            addTable(*db, n + d * n + i, d);
    return db;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir tmp;

    QElapsedTimer t;
    t.start();
    TZemra_ViewerInfo viewer;
    TZemra_Database *base = nullptr;
    for (int d = 0; d < kDatabases; ++d) {
        std::unique_ptr<TZemra_SQLServer> db = generate(n, d);
        TZemra_Database *raw = db.get();
        viewer.AddDatabase(std::move(db));
        if (d == 0) {
            base = raw;
            viewer.ReLoadBaseDatabase();
        } else {
            viewer.LoadDatabase(raw);
        }
    }
    const double load = ms(t);

    double best = 0;
    qint64 size = 0;
    zemra::report::HtmlReportFigures figures;
    for (int run = 0; run < 3; ++run) {
        // A second argument keeps the report there, to open it in a browser.
        QFile out(argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.filePath(QStringLiteral("report.html")));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QString error;
        t.restart();
        if (!zemra::report::WriteHtmlReport(viewer, out, {}, figures, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        out.close();
        const double took = ms(t);
        best = run == 0 ? took : std::min(best, took);
        size = out.size();
    }

    t.restart();
    zemra::report::ExportOutcome outcome;
    QString error;
    if (!zemra::report::WriteExport(tmp.filePath(QStringLiteral("export")), zemra::report::ExportFiles(*base), false,
                                    outcome, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double exported = ms(t);

    std::printf("databases %d, tables per database %d\n", kDatabases, n);
    std::printf("load into the viewer: %.0f ms\n", load);
    std::printf("report: %.0f ms (best of 3), %d objects, %d differing, %.1f MB\n", best, figures.Objects,
                figures.Differing, double(size) / 1e6);
    std::printf("export of the base: %.0f ms, %d files\n", exported, outcome.Written);
    return 0;
}
