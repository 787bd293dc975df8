// zemra-cli diff: compares two text files line by line.
#include "commands.h"
#include "output.h"

#include "compare/diff.h"
#include "compare/lineclasses.h"
#include "compare/textlines.h"
#include "db/dberror.h"

#include <QStringEncoder>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace zemra::cli {

namespace {

using namespace zemra::compare;

// Exit codes as diff has them.
enum { DiffSame = 0, DiffDiffer = 1, DiffTrouble = 2 };

// Returns DiffTrouble, because the usual failure code could be mistaken for "the files differ".
int fail(const QString &message)
{
    QTextStream(stderr) << "zemra-cli diff: " << message << Qt::endl;
    return DiffTrouble;
}

// Buffered UTF-8 output to standard output.
class Out
{
public:
    // The buffer has room for kSize + kSlack bytes, 1048576 + 65536. It starts uninitialised; just
    // the first FLen bytes are ever written out.
    Out() : FBuf(new char[kSize + kSlack]) {}

    void text(QStringView s)
    {
        // A UTF-16 unit needs at most three bytes in UTF-8, so up to 21845 units fit in kSlack. A
        // longer text goes out directly, after a flush that keeps the order.
        if (s.size() > kSlack / 3) {
            flush();
            const QByteArray big = s.toUtf8();
            write(big.constData(), big.size());
            return;
        }
        room(s.size() * 3);
        // appendToBuffer returns the end of what it wrote, so the difference is the new fill
        // length, often less than the reserved three bytes a unit.
        FLen = FEncode.appendToBuffer(FBuf.get() + FLen, s) - FBuf.get();
    }
    // ASCII text goes out as it is.
    void text(QLatin1StringView s)
    {
        if (s.size() > kSlack) {
            flush();
            write(s.data(), s.size());
            return;
        }
        room(s.size());
        std::memcpy(FBuf.get() + FLen, s.data(), size_t(s.size()));
        FLen += s.size();
    }
    void line(const TTextLines &t, qsizetype index)
    {
        // Narrow lines take the overload that copies bytes without encoding; wide ones are
        // encoded. The index counts from 0.
        if (t.IsNarrow())
            text(t.Narrow(index));
        else
            text(t.Wide(index));
    }
    void ch(char c)
    {
        room(1);
        FBuf[FLen++] = c;
    }
    void number(int n)
    {
        // The largest int has ten digits, so twelve are enough. Digits are found from the right
        // and written back in reverse: 305 is stored as 5, 0, 3. The do loop makes 0 print as one
        // digit. Callers pass line numbers, never negative ones.
        room(12);
        char digits[12];
        int k = 0;
        unsigned u = unsigned(n);
        do {
            digits[k++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        while (k)
            FBuf[FLen++] = digits[--k];
    }
    // Why some output could not be written.
    const QString &error() const { return FError; }
    // False when some output could not be written.
    bool flush()
    {
        // The fill length is reset even after a failed write, so the buffer can not overrun while
        // the rest of the output is being dropped.
        write(FBuf.get(), FLen);
        FLen = 0;
        return FOk;
    }

private:
    static constexpr qsizetype kSize = 1 << 20, kSlack = 1 << 16;
    void room(qsizetype n)
    {
        // Keeps FLen at or below kSize. Callers ask for no more than kSlack bytes, so after a
        // flush the request always fits.
        if (FLen + n > kSize)
            flush();
    }
    void write(const char *p, qsizetype n)
    {
        // The first failure is final: later writes are skipped, so FError keeps the first reason
        // and no output follows a gap.
        if (n > 0 && FOk && !WriteOut(QByteArrayView(p, n), FError))
            FOk = false;
    }

    std::unique_ptr<char[]> FBuf;
    qsizetype FLen = 0;
    QStringEncoder FEncode{QStringEncoder::Utf8};
    bool FOk = true;
    QString FError;
};

} // namespace

// Both files are turned into arrays of class numbers, the arrays are compared, and the resulting
// list is printed with the original line texts. The result code tells same, different or trouble.
int cmdDiff(const QStringList &args)
{
    bool ignoreCase = false, ignoreBlanks = false, stats = false, minimal = false, optionsDone = false;
    QStringList files;
    for (const QString &a : args) {
        // After a bare "--" everything counts as a file, so a name that starts with two dashes can
        // be given.
        if (!optionsDone && a.startsWith(QLatin1String("--"))) {
            if (a == QLatin1String("--ignore-case"))
                ignoreCase = true;
            else if (a == QLatin1String("--ignore-blanks"))
                ignoreBlanks = true;
            else if (a == QLatin1String("--stats"))
                stats = true;
            else if (a == QLatin1String("--minimal"))
                minimal = true;
            else if (a == QLatin1String("--help")) {
                const Command &cmd = *findCommand(QStringLiteral("diff"));
                QTextStream(stdout) << "usage: zemra-cli diff " << cmd.usage << "\n"
                                    << cmd.summary << "\n"
                                    << "Files that differ in many places are compared at a bounded cost: the changes "
                                       "listed are then correct but may be more than the fewest possible. --minimal "
                                       "always finds the fewest, at a cost that grows with the length times the "
                                       "number of changes.\n";
                return DiffSame;
            }
            else if (a == QLatin1String("--"))
                optionsDone = true;
            else {
                QTextStream(stderr) << "zemra-cli diff: unknown option \"" << a << "\"" << Qt::endl;
                return usageError(*findCommand(QStringLiteral("diff")));
            }
        } else {
            files << a;
        }
    }
    if (files.size() != 2)
        return usageError(*findCommand(QStringLiteral("diff")));

    TTextLines text1, text2;
    QString error;
    // The second file is not read when the first fails, so error belongs to the first file that
    // could not be loaded.
    if (!text1.Load(files[0], &error) || !text2.Load(files[1], &error))
        return fail(error);
    // Half of INT_MAX for each file keeps the sum of both counts within an int.
    if (text1.Count() > INT_MAX / 2 || text2.Count() > INT_MAX / 2)
        return fail(QStringLiteral("too many lines to compare"));
    const int n1 = int(text1.Count()), n2 = int(text2.Count());

    // Lines become class numbers: equal numbers exactly for lines equal
    // under the options.
    TLineClasses classes(ignoreCase, ignoreBlanks, std::max(n1, n2));
    std::vector<int32_t> c1(static_cast<size_t>(n1)), c2(static_cast<size_t>(n2));
    // Both texts must go through the same classes object; numbers from two separate objects could
    // not be compared with each other.
    classes.AddAll(text1, c1.data());
    classes.AddAll(text2, c2.data());

    TDiff diff;
    // Has to be set before Execute for the choice to take effect.
    diff.SetMinimal(minimal);
    try {
        if (!diff.Execute(c1.data(), c2.data(), n1, n2))
            return fail(QStringLiteral("comparison stopped"));
    } catch (const std::exception &e) {
        return fail(db::ErrorText(e));
    }
    const TDiffStats &st = diff.DiffStats();
    // Lines that differ just in what the options ignore are matches, so such files count as the
    // same.
    const bool same = st.adds == 0 && st.deletes == 0 && st.modifies == 0;

    Out out;
    if (stats) {
        out.text(QStringLiteral("matches %1 adds %2 deletes %3 modifies %4\n")
                     .arg(st.matches).arg(st.adds).arg(st.deletes).arg(st.modifies));
    } else {
        // Indexed by the record's Kind, so the order of the marks must follow the values of the
        // kinds.
        static const char kMarks[] = {' ', '+', '-', '~'};
        // A record is mark, old number, new number and text, split by tabs. Indexes count from 0
        // and print from 1: an added line with oldIndex2 4 gives "+", an empty cell, 5 and its
        // text.
        for (const TCompareRec &r : diff.CompareList()) {
            out.ch(kMarks[r.Kind]);
            out.ch('\t');
            if (r.Kind != ckAdd)
                out.number(r.oldIndex1 + 1);
            out.ch('\t');
            if (r.Kind != ckDelete)
                out.number(r.oldIndex2 + 1);
            out.ch('\t');
            // An added line exists in the second file alone. For a match the first file's text is
            // shown, even if the second differs in case or blanks under the options.
            if (r.Kind == ckAdd)
                out.line(text2, r.oldIndex2);
            else
                out.line(text1, r.oldIndex1);
            // A modified line has a fifth column, the new text after the old one.
            if (r.Kind == ckModify) {
                out.ch('\t');
                out.line(text2, r.oldIndex2);
            }
            out.ch('\n');
        }
    }
    // Sends the rest of the buffer, which no destructor would do, and also reports a write that
    // failed earlier in the loop.
    if (!out.flush())
        return fail(QLatin1String("cannot write the output: ") + out.error());
    return same ? DiffSame : DiffDiffer;
}

} // namespace zemra::cli
