// bench_load: reads a generated database of many tables through the load
// driver, against the fake server with a simulated round trip per
// statement, and prints how many statements the load sends, how many rows
// it reads and how long counting and reading take.
//
//   bench_load [--tables N] [--columns N] [--delay-us N] [--scale K [--runs R]]
//   (defaults: 5000 tables of 20 columns, 1000 microseconds a statement;
//   --scale: R paired loads of N and K N tables and the ratio of their times)

// The fixture's generator and server answers, shared with the catalog tests.
#include "../tests/catalog/support/catalogfixture.cpp"

#include "catalog/driver.h"
#include "model/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zemra;

namespace {

struct LoadFigures
{
    qint64 SetupMs = 0, CountMs = 0, LoadMs = 0;
    qsizetype CountStatements = 0, LoadStatements = 0;
    qint64 CountRows = 0, LoadRows = 0;
    int Count = 0, Fetched = 0, Children = 0;
};

// One count and load of a generated database; false (with a message) when either fails.
bool loadOnce(int ATables, int AColumns, int ADelayUs, LoadFigures &AOut)
{
    QElapsedTimer setup;
    setup.start();
    const testsupport::CatalogFixture fixture = testsupport::CatalogFixture::Generated(ATables, AColumns);
    db::FakeServer server;
    std::atomic<qint64> rows{0};
    fixture.Install(server, &rows);
    server.SetRoundTripDelay(ADelayUs);
    AOut.SetupMs = setup.elapsed();

    auto d = model::TZemra_SQLServer::CreateFromConnectionString(fixture.ConnectionString());
    QElapsedTimer t;
    t.start();
    try {
        AOut.Count = catalog::MembersCount(*d);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: count failed: %s\n", e.what());
        return false;
    }
    AOut.CountMs = t.elapsed();
    AOut.CountStatements = server.Statements().size();
    AOut.CountRows = rows;
    t.restart();
    try {
        catalog::FetchMembers(*d);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: load failed: %s\n", e.what());
        return false;
    }
    AOut.LoadMs = t.elapsed();
    AOut.LoadStatements = server.Statements().size() - AOut.CountStatements;
    AOut.LoadRows = rows - AOut.CountRows;
    AOut.Fetched = d->MembersFetchedCount();
    AOut.Children = d->Count();
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char kUsage[] = "usage: bench_load [--tables N] [--columns N] [--delay-us N] [--scale K [--runs R]]\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int tables = 5000, columns = 20, delayUs = 1000, scale = 0, runs = 3;
    const QStringList args = app.arguments().mid(1);
    if (args.size() % 2) {
        std::fprintf(stderr, kUsage);
        return 2;
    }
    for (int i = 0; i + 1 < args.size(); i += 2) {
        bool ok = false;
        const int v = args[i + 1].toInt(&ok);
        if (!ok || v < 0) {
            std::fprintf(stderr, "bench_load: bad value for %s\n", qPrintable(args[i]));
            return 2;
        }
        if (args[i] == QLatin1String("--tables"))
            tables = v;
        else if (args[i] == QLatin1String("--columns"))
            columns = std::max(v, 7); // the generator's key and index columns
        else if (args[i] == QLatin1String("--delay-us"))
            delayUs = v;
        else if (args[i] == QLatin1String("--scale"))
            scale = v;
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(v, 1);
        else {
            std::fprintf(stderr, kUsage);
            return 2;
        }
    }

    if (scale > 1) {
        // Paired runs of N and K N tables: the ratio of the load times shows
        // how the load grows (K for a linear one).
        std::vector<double> small, large, ratios;
        for (int r = 0; r < runs; ++r) {
            LoadFigures a, b;
            if (!loadOnce(tables, columns, delayUs, a) || !loadOnce(tables * scale, columns, delayUs, b))
                return 1;
            small.push_back(double(a.LoadMs));
            large.push_back(double(b.LoadMs));
            ratios.push_back(double(b.LoadMs) / double(std::max<qint64>(a.LoadMs, 1)));
            std::printf("run %d: %d tables %lld ms (%lld statements), %d tables %lld ms (%lld statements)\n", r + 1,
                        tables, static_cast<long long>(a.LoadMs), static_cast<long long>(a.LoadStatements),
                        tables * scale, static_cast<long long>(b.LoadMs), static_cast<long long>(b.LoadStatements));
            std::fflush(stdout);
        }
        std::printf("median load: %d tables %.0f ms, %d tables %.0f ms; median ratio %.2f (linear: %d)\n", tables,
                    median(small), tables * scale, median(large), median(ratios), scale);
        return 0;
    }

    LoadFigures f;
    if (!loadOnce(tables, columns, delayUs, f))
        return 1;
    std::printf("database: %d tables of %d columns, %d us a statement (fixture set-up %lld ms)\n", tables, columns,
                delayUs, static_cast<long long>(f.SetupMs));
    std::printf("count:    %lld statements, %lld rows, %lld ms, MembersCount %d\n",
                static_cast<long long>(f.CountStatements), static_cast<long long>(f.CountRows),
                static_cast<long long>(f.CountMs), f.Count);
    std::printf("load:     %lld statements, %lld rows, %lld ms, %d items fetched, %d children\n",
                static_cast<long long>(f.LoadStatements), static_cast<long long>(f.LoadRows),
                static_cast<long long>(f.LoadMs), f.Fetched, f.Children);
    if (f.LoadStatements > 0)
        std::printf("          %.3f ms a statement, of which %.3f ms simulated round trip\n",
                    double(f.LoadMs) / double(f.LoadStatements), delayUs / 1000.0);
    return 0;
}
