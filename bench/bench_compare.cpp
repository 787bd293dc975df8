// The compare panel's display against `zemra-cli diff --stats`: generated
// pairs of 10^3, 10^4 and 10^5 lines with 1 % of the lines changed,
// inserted or deleted. For each pair, in this process: the panel's
// display of the two texts as the window runs it (splitting into lines,
// comparing, filling the two list models; no painting: the panel is never
// shown); and the whole zemra-cli process on
// the same files, with the panel's rule (--ignore-case --ignore-blanks)
// and without options. Also the time per line, to show the growth.
//
// usage: bench_compare [--runs N] [--sizes 1000,10000,100000]
#include "compare/textcompare.h"
#include "ui/compare/comparelistmodel.h"
#include "ui/compare/comparelistview.h"
#include "ui/compare/comparepanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace zemra;

namespace {

// Lines in the manner of an object's SQL: keywords, bracketed names, some
// blank lines and indentation.
QString MakeLine(std::mt19937_64 &rng)
{
    static const char *const common[] = {"", "GO", "BEGIN", "END", "  )", "AS", "  (", "    SET NOCOUNT ON"};
    if (rng() % 100 < 12)
        return QString::fromLatin1(common[rng() % 8]);
    return QStringLiteral("    SELECT [Col%1], [Name%2] FROM [dbo].[T%3] WHERE [Id] = %4")
        .arg(rng() % 100000).arg(rng() % 1000).arg(rng() % 5000).arg(rng() % 1000000);
}

struct Pair {
    QString text1, text2, file1, file2;
    int lines = 0;
};

bool Write(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each line of the first text is, with probability 1 %, replaced, deleted
// or preceded by a new line in the second.
bool MakePair(const QString &dir, int lines, uint64_t seed, Pair &pair)
{
    std::mt19937_64 rng(seed);
    QStringList a, b;
    for (int i = 0; i < lines; ++i)
        a << MakeLine(rng);
    for (const QString &l : a) {
        if (rng() % 100 != 0) {
            b << l;
            continue;
        }
        switch (rng() % 3) {
        case 0: b << MakeLine(rng); break;
        case 1: break;
        default: b << MakeLine(rng) << l;
        }
    }
    pair.lines = lines;
    pair.text1 = a.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    pair.text2 = b.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    pair.file1 = dir + QStringLiteral("/%1-a.sql").arg(lines);
    pair.file2 = dir + QStringLiteral("/%1-b.sql").arg(lines);
    return Write(pair.file1, pair.text1) && Write(pair.file2, pair.text2);
}

double Ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The panel's display of the pair: lines, comparison, models. Best of runs.
double PanelTime(ui::ComparePanel &panel, const Pair &pair, int runs, QString *stats)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        panel.Clear();
        QElapsedTimer t;
        t.start();
        if (!panel.CompareTexts(pair.text1, pair.text2))
            return -1;
        const double ms = Ms(t);
        best = best < 0 ? ms : std::min(best, ms);
    }
    const ui::CompareListModel &m = *panel.currentList()->listModel();
    int own = 0, changed = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        own += m.lineValue(r) == 3;
        changed += m.lineValue(r) == 4;
    }
    *stats = QStringLiteral("rows %1 own %2 changed %3").arg(m.rowCount()).arg(own).arg(changed);
    return best;
}

double ProcessTime(const QString &program, const QStringList &args, int runs, QByteArray *out)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        const double ms = Ms(t);
        best = best < 0 ? ms : std::min(best, ms);
        *out = p.readAllStandardOutput().trimmed();
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    QList<int> sizes{1000, 10000, 100000};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &s : args[++i].split(u','))
                sizes << s.toInt();
        }
    }
    const QString cli = QDir(app.applicationDirPath()).filePath(QStringLiteral("zemra-cli"));
    QTemporaryDir dir;
    if (!QFile::exists(cli) || !dir.isValid()) {
        std::fprintf(stderr, "bench_compare: needs %s and a temporary folder\n", qPrintable(cli));
        return 1;
    }

    ui::ComparePanel panel;
    panel.resize(1200, 300);
    std::printf("best of %d runs; times in ms. panel: split + compare + model fill in this process (no painting);\n"
                "cli-rule: zemra-cli diff --stats --ignore-case --ignore-blanks (the panel's rule); cli: without options\n\n",
                runs);
    std::printf("%8s %9s %9s %9s %9s %9s %12s  %s\n", "lines", "panel", "cli-rule", "cli", "p/rule", "p/cli",
                "panel us/ln", "panel rows / cli stats");
    bool met = true;
    for (int n : sizes) {
        Pair pair;
        if (!MakePair(dir.path(), n, uint64_t(n), pair)) {
            std::fprintf(stderr, "bench_compare: cannot write the pair of %d lines\n", n);
            return 1;
        }
        QString stats;
        const double ours = PanelTime(panel, pair, runs, &stats);
        QByteArray ruleOut, plainOut;
        const double rule = ProcessTime(cli, {QStringLiteral("diff"), QStringLiteral("--stats"),
                                              QStringLiteral("--ignore-case"), QStringLiteral("--ignore-blanks"),
                                              pair.file1, pair.file2},
                                        runs, &ruleOut);
        const double plain =
            ProcessTime(cli, {QStringLiteral("diff"), QStringLiteral("--stats"), pair.file1, pair.file2}, runs, &plainOut);
        if (ours < 0 || rule < 0 || plain < 0) {
            std::printf("%8d did not run\n", n);
            met = false;
            continue;
        }
        met = met && ours <= 2 * rule;
        std::printf("%8d %9.2f %9.2f %9.2f %9.2f %9.2f %12.3f  %s / %s\n", n, ours, rule, plain, ours / rule,
                    ours / plain, ours * 1000 / n, qPrintable(stats), ruleOut.constData());
        std::fflush(stdout);
    }
    std::printf("\ngoal: panel display at most 2x zemra-cli diff --stats (same rule) at every size: %s\n",
                met ? "met" : "NOT met");
    return 0;
}
