// Line comparison against GNU diff: generated file pairs of 10^4, 10^5 and
// 10^6 lines with 0.1 %, 1 % and 10 % of the lines changed, inserted or
// deleted, a pair with no line in common, a pair of 200,000 and 28,000
// lines that share a few, and two empty files (the process start-up alone).
// For each pair: the time of the engine alone (in
// this process), of the whole `zemra-cli diff --stats` process against
// `diff`, of `zemra-cli diff --stats --minimal` against `diff --minimal`,
// their ratios, and the number of changed lines each reports.
//
// usage: bench_diff [--runs N] [--quick] [--dir DIR]
//   --runs N   N runs of each process, ours and GNU's alternating, medians
//              (default 5; at most 2 for the pairs of 10^6 lines); the
//              engine alone: best of N
//   --quick    only pairs up to 10^5 lines
//   --dir DIR  write the pairs into DIR and keep them (default: a temporary folder)
#include "compare/diff.h"
#include "compare/lineclasses.h"
#include "compare/textlines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace zemra::compare;

namespace {

// Lines in the manner of SQL scripts: a share of short lines that recur
// everywhere, the rest statements that are nearly always distinct.
class LineMaker
{
public:
    explicit LineMaker(uint64_t seed) : FRng(seed) {}

    QByteArray make()
    {
        static const char *const common[] = {"", "GO", "BEGIN", "END", "  )", "AS", "  (", "END;"};
        if (FRng() % 100 < 12)
            return common[FRng() % 8];
        char buf[160];
        const int n = std::snprintf(buf, sizeof buf,
                                    "  SELECT [Col%u], [Name%u] FROM [dbo].[T%u] WHERE [Id] = %u",
                                    unsigned(FRng() % 100000), unsigned(FRng() % 1000),
                                    unsigned(FRng() % 5000), unsigned(FRng() % 1000000));
        return QByteArray(buf, n);
    }
    uint64_t next() { return FRng(); }

private:
    std::mt19937_64 FRng;
};

bool writeLines(const QString &path, const std::vector<QByteArray> &lines)
{
    QByteArray all;
    qsizetype size = 0;
    for (const QByteArray &l : lines)
        size += l.size() + 1;
    all.reserve(size);
    for (const QByteArray &l : lines) {
        all += l;
        all += '\n';
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(all) == all.size();
}

struct Pair {
    QString name, file1, file2;
    int lines = 0;
};

// A pair of `lines` lines where each line of the first file is, with
// probability `share`, replaced, deleted or preceded by a new line in the
// second.
bool makePair(const QString &dir, int lines, double share, uint64_t seed, Pair &pair)
{
    LineMaker maker(seed);
    std::vector<QByteArray> a, b;
    a.reserve(size_t(lines));
    for (int i = 0; i < lines; ++i)
        a.push_back(maker.make());
    b.reserve(a.size() + a.size() / 10);
    const uint64_t threshold = uint64_t(share * 1e9);
    for (const QByteArray &l : a) {
        if (maker.next() % 1000000000 >= threshold) {
            b.push_back(l);
            continue;
        }
        switch (maker.next() % 3) {
        case 0: // changed
            b.push_back(maker.make());
            break;
        case 1: // deleted
            break;
        default: // inserted before
            b.push_back(maker.make());
            b.push_back(l);
        }
    }
    pair.file1 = dir + QStringLiteral("/%1-a.sql").arg(pair.name);
    pair.file2 = dir + QStringLiteral("/%1-b.sql").arg(pair.name);
    return writeLines(pair.file1, a) && writeLines(pair.file2, b);
}

bool makeDisjointPair(const QString &dir, int lines, Pair &pair)
{
    std::vector<QByteArray> a, b;
    for (int i = 0; i < lines; ++i) {
        a.push_back(QByteArray("first file line ") + QByteArray::number(i));
        b.push_back(QByteArray("second file line ") + QByteArray::number(i));
    }
    pair.file1 = dir + QStringLiteral("/%1-a.sql").arg(pair.name);
    pair.file2 = dir + QStringLiteral("/%1-b.sql").arg(pair.name);
    return writeLines(pair.file1, a) && writeLines(pair.file2, b);
}

// 200,000 lines against 28,000, of which one in three is a line taken from
// anywhere in the first file and the rest are new: very different texts
// that share some lines.
bool makeSharingPair(const QString &dir, Pair &pair)
{
    LineMaker maker(99);
    std::vector<QByteArray> a, b;
    for (int i = 0; i < 200000; ++i)
        a.push_back(maker.make());
    for (int i = 0; i < 28000; ++i)
        b.push_back(i % 3 == 0 ? a[size_t(maker.next() % a.size())] : maker.make());
    pair.file1 = dir + QStringLiteral("/%1-a.sql").arg(pair.name);
    pair.file2 = dir + QStringLiteral("/%1-b.sql").arg(pair.name);
    return writeLines(pair.file1, a) && writeLines(pair.file2, b);
}

// Wall time of one process run in milliseconds, its output discarded or
// kept; -1 when it could not run.
double runProcess(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    if (!output)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (output)
        *output = p.readAllStandardOutput();
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians of `runs` runs of two processes, alternating which goes first,
// so that a change in the machine's load falls on both; false when one
// could not run.
bool pairedMedians(int runs, const QString &programA, const QStringList &argsA, const QString &programB,
                   const QStringList &argsB, double &a, double &b)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        const bool aFirst = i % 2 == 0;
        const double first = aFirst ? runProcess(programA, argsA) : runProcess(programB, argsB);
        const double second = aFirst ? runProcess(programB, argsB) : runProcess(programA, argsA);
        if (first < 0 || second < 0)
            return false;
        ta.push_back(aFirst ? first : second);
        tb.push_back(aFirst ? second : first);
    }
    a = median(ta);
    b = median(tb);
    return true;
}

// In this process: reading both files and numbering their lines (the
// first run, into *load), then the engine alone on the line classes, best
// of `runs`.
double engineTime(const Pair &pair, int runs, int &changed, double *load)
{
    QElapsedTimer lt;
    lt.start();
    TTextLines t1, t2;
    QString error;
    if (!t1.Load(pair.file1, &error) || !t2.Load(pair.file2, &error))
        return -1;
    TLineClasses classes(false, false, std::max(t1.Count(), t2.Count()));
    std::vector<int32_t> c1(static_cast<size_t>(t1.Count())), c2(static_cast<size_t>(t2.Count()));
    classes.AddAll(t1, c1.data());
    classes.AddAll(t2, c2.data());
    *load = double(lt.nsecsElapsed()) / 1e6;
    TDiff diff;
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!diff.Execute(c1.data(), c2.data(), int(c1.size()), int(c2.size())))
            return -1;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    const TDiffStats &s = diff.DiffStats();
    changed = s.adds + s.deletes + 2 * s.modifies;
    return best;
}

// adds + deletes + 2 x modifies from "matches N adds N deletes N modifies N".
int changedFromStats(const QByteArray &stats)
{
    const QList<QByteArray> w = stats.simplified().split(' ');
    if (w.size() != 8)
        return -1;
    return w[3].toInt() + w[5].toInt() + 2 * w[7].toInt();
}

// Lines GNU diff's normal output marks as deleted or added.
int changedFromGnu(const QByteArray &out)
{
    int n = 0;
    for (qsizetype i = 0; i < out.size();) {
        if (out[i] == '<' || out[i] == '>')
            ++n;
        const qsizetype e = out.indexOf('\n', i);
        if (e < 0)
            break;
        i = e + 1;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    bool quick = false;
    QString keepDir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--quick"))
            quick = true;
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            keepDir = args[++i];
    }
    const QString cli = QDir(app.applicationDirPath()).filePath(QStringLiteral("zemra-cli"));
    if (!QFile::exists(cli)) {
        std::fprintf(stderr, "bench_diff: %s not found (build the zemra-cli target)\n", qPrintable(cli));
        return 1;
    }
    QTemporaryDir temp;
    if (keepDir.isEmpty() && !temp.isValid()) {
        std::fprintf(stderr, "bench_diff: no temporary directory\n");
        return 1;
    }
    if (!keepDir.isEmpty() && !QDir().mkpath(keepDir)) {
        std::fprintf(stderr, "bench_diff: cannot create %s\n", qPrintable(keepDir));
        return 1;
    }
    const QString dirPath = keepDir.isEmpty() ? temp.path() : keepDir;

    std::vector<Pair> pairs;
    const int sizes[] = {10000, 100000, 1000000};
    const double shares[] = {0.001, 0.01, 0.1};
    uint64_t seed = 1;
    for (int n : sizes) {
        if (quick && n > 100000)
            continue;
        for (double s : shares) {
            Pair p;
            p.name = QStringLiteral("%1-lines-%2pct").arg(n).arg(s * 100);
            p.lines = n;
            if (!makePair(dirPath, n, s, seed++, p)) {
                std::fprintf(stderr, "bench_diff: cannot write %s\n", qPrintable(p.file1));
                return 1;
            }
            pairs.push_back(p);
        }
    }
    // Two empty files: what is left is starting and ending the process.
    Pair empty{QStringLiteral("empty"), {}, {}, 0};
    if (!makeDisjointPair(dirPath, 0, empty)) {
        std::fprintf(stderr, "bench_diff: cannot write %s\n", qPrintable(empty.file1));
        return 1;
    }
    pairs.insert(pairs.begin(), empty);
    Pair disjoint{QStringLiteral("20000-lines-disjoint"), {}, {}, 20000};
    if (!makeDisjointPair(dirPath, 20000, disjoint)) {
        std::fprintf(stderr, "bench_diff: cannot write %s\n", qPrintable(disjoint.file1));
        return 1;
    }
    pairs.push_back(disjoint);
    Pair sharing{QStringLiteral("200000-28000-sharing"), {}, {}, 200000};
    if (!makeSharingPair(dirPath, sharing)) {
        std::fprintf(stderr, "bench_diff: cannot write %s\n", qPrintable(sharing.file1));
        return 1;
    }
    pairs.push_back(sharing);

    std::printf("processes: medians of %d alternating runs (2 for 10^6 lines, 1 for the minimal runs of the sharing\n"
                "pair); engine: best of as many; times in ms;\n"
                "changed = adds + deletes + 2 x modifies (GNU: lines marked < or >)\n\n", runs);
    std::printf("engine: TDiff alone, in this process; zemra: the whole zemra-cli diff --stats process; gnu: the\n"
                "whole diff process; min: both with --minimal\n\n");
    std::printf("%-22s %9s %9s %9s %9s %7s %9s %9s | %9s %9s %9s %9s %9s\n", "pair", "read+hash", "engine", "zemra",
                "gnu", "ratio", "changed", "gnu chg", "zemra min", "gnu min", "ratio", "changed", "gnu chg");
    bool fastEnough = true, sameCount = true, allRan = true;
    for (const Pair &p : pairs) {
        const int n = p.lines >= 1000000 ? std::min(runs, 2) : runs;
        const int nMin = p.name == sharing.name ? 1 : n;
        int engineChanged = -1;
        double load = 0;
        const double engine = engineTime(p, n, engineChanged, &load);
        const QStringList ourArgs{QStringLiteral("diff"), QStringLiteral("--stats"), p.file1, p.file2};
        const QStringList gnuArgs{p.file1, p.file2};
        const QStringList ourMinArgs{QStringLiteral("diff"), QStringLiteral("--stats"), QStringLiteral("--minimal"),
                                     p.file1, p.file2};
        const QStringList gnuMinArgs{QStringLiteral("--minimal"), p.file1, p.file2};
        double ours = -1, gnu = -1, oursMin = -1, gnuMin = -1;
        const bool ran = pairedMedians(n, cli, ourArgs, QStringLiteral("diff"), gnuArgs, ours, gnu)
                         && pairedMedians(nMin, cli, ourMinArgs, QStringLiteral("diff"), gnuMinArgs, oursMin, gnuMin);
        QByteArray ourOut, gnuOut, ourMinOut, gnuMinOut;
        runProcess(cli, ourArgs, &ourOut);
        runProcess(QStringLiteral("diff"), gnuArgs, &gnuOut);
        runProcess(cli, ourMinArgs, &ourMinOut);
        runProcess(QStringLiteral("diff"), gnuMinArgs, &gnuMinOut);
        const int ourChanged = changedFromStats(ourOut), gnuChanged = changedFromGnu(gnuOut);
        const int ourMinChanged = changedFromStats(ourMinOut), gnuMinChanged = changedFromGnu(gnuMinOut);
        if (!ran || engine < 0 || ourChanged < 0 || ourMinChanged < 0) {
            allRan = false;
            std::printf("%-22s did not run\n", qPrintable(p.name));
            continue;
        }
        const bool fast = ours <= gnu;
        const bool same = ourMinChanged == gnuMinChanged && engineChanged == ourChanged;
        fastEnough = fastEnough && fast;
        sameCount = sameCount && same;
        std::printf("%-22s %9.1f %9.1f %9.1f %9.1f %7.2f %9d %9d | %9.1f %9.1f %9.2f %9d %9d%s%s\n",
                    qPrintable(p.name), load, engine, ours, gnu, ours / gnu, ourChanged, gnuChanged, oursMin, gnuMin,
                    oursMin / gnuMin, ourMinChanged, gnuMinChanged, fast ? "" : "  SLOWER",
                    same ? "" : "  DIFFERENT");
        std::fflush(stdout);
    }
    std::printf("\ngoal: zemra-cli diff no slower than GNU diff on every pair: %s\n",
                allRan && fastEnough ? "met" : "NOT met");
    std::printf("goal: with --minimal, changed lines equal to GNU diff --minimal's on every pair: %s\n",
                allRan && sameCount ? "met" : "NOT met");
    return 0;
}
