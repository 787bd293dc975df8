// bench_load: reads a generated database of many tables through the load
// driver, against the fake server with a simulated round trip per
// statement, and prints how many statements the load sends, how many rows
// it reads and how long counting and reading take.
//
//   bench_load [--tables N] [--columns N] [--delay-us N]
//   (defaults: 5000 tables of 20 columns, 1000 microseconds a statement)

// The fixture's generator and server answers, shared with the catalog tests.
#include "../tests/catalog/support/catalogfixture.cpp"

#include "catalog/driver.h"
#include "model/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace zemra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int tables = 5000, columns = 20, delayUs = 1000;
    const QStringList args = app.arguments().mid(1);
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
        else {
            std::fprintf(stderr, "usage: bench_load [--tables N] [--columns N] [--delay-us N]\n");
            return 2;
        }
    }
    if (args.size() % 2) {
        std::fprintf(stderr, "usage: bench_load [--tables N] [--columns N] [--delay-us N]\n");
        return 2;
    }

    QElapsedTimer setup;
    setup.start();
    const testsupport::CatalogFixture fixture = testsupport::CatalogFixture::Generated(tables, columns);
    db::FakeServer server;
    std::atomic<qint64> rows{0};
    fixture.Install(server, &rows);
    server.SetRoundTripDelay(delayUs);
    const qint64 setupMs = setup.elapsed();

    auto d = model::TZemra_SQLServer::CreateFromConnectionString(fixture.ConnectionString());
    QElapsedTimer t;
    t.start();
    int count = 0;
    try {
        count = catalog::MembersCount(*d);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: count failed: %s\n", e.what());
        return 1;
    }
    const qint64 countMs = t.elapsed();
    const qsizetype countStatements = server.Statements().size();
    const qint64 countRows = rows;
    t.restart();
    try {
        catalog::FetchMembers(*d);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: load failed: %s\n", e.what());
        return 1;
    }
    const qint64 loadMs = t.elapsed();
    const qsizetype loadStatements = server.Statements().size() - countStatements;

    std::printf("database: %d tables of %d columns, %d us a statement (fixture set-up %lld ms)\n", tables, columns,
                delayUs, static_cast<long long>(setupMs));
    std::printf("count:    %lld statements, %lld rows, %lld ms, MembersCount %d\n",
                static_cast<long long>(countStatements), static_cast<long long>(countRows),
                static_cast<long long>(countMs), count);
    std::printf("load:     %lld statements, %lld rows, %lld ms, %d items fetched, %d children\n",
                static_cast<long long>(loadStatements), static_cast<long long>(rows - countRows),
                static_cast<long long>(loadMs), d->MembersFetchedCount(), d->Count());
    if (loadStatements > 0)
        std::printf("          %.3f ms a statement, of which %.3f ms simulated round trip\n",
                    double(loadMs) / double(loadStatements), delayUs / 1000.0);
    return 0;
}
