// The differencing engine: exact records of the small cases, minimality and
// consistency of random pairs against a plain edit distance, stopping and
// re-entry.
#include "compare/diff.h"

#include <QtTest>

#include <random>
#include <vector>

using namespace zemra::compare;

namespace {

// One record a line: kind, the two indices, the two elements ('_' for none).
QString render(const TDiff &d, bool chars)
{
    // The array is subscripted by Kind itself, so its words must stand in the numeric order of the
    // kinds: none 0, add 1, delete 2, modify 3. A new or reordered kind needs the same change
    // here.
    static const char *const kinds[] = {"none", "add", "delete", "modify"};
    QString out;
    for (const TCompareRec &r : d.CompareList()) {
        auto elem = [&](int32_t v, bool present) {
            if (!present)
                return QStringLiteral("_");
            // In character mode an element is one UTF-16 code unit and is shown as that character;
            // otherwise its decimal value is shown.
            return chars ? QString(QChar(char16_t(v))) : QString::number(v);
        };
        // Each arg call fills the lowest marker still open, so the calls must follow the order of
        // the columns. The last call fills both element columns in one step: "modify 1 1 a u" is
        // kind, both indices, then both elements.
        out += QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(QLatin1String(kinds[r.Kind]))
                   .arg(r.oldIndex1)
                   .arg(r.oldIndex2)
                   .arg(elem(r.int1, r.Kind != ckAdd), elem(r.int2, r.Kind != ckDelete));
    }
    return out;
}

std::vector<int32_t> ints(const QString &s)
{
    std::vector<int32_t> v;
    // Repeated blanks are skipped rather than read as numbers. A part that is not a number would
    // come out of toInt as 0, so a typing slip in a row shows up as a wrong element, not as an
    // error.
    for (const QString &p : s.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        v.push_back(p.toInt());
    return v;
}

// Length of a longest common subsequence, by the textbook table.
int lcs(const std::vector<int32_t> &a, const std::vector<int32_t> &b)
{
    // Two rows are enough because a cell needs only its left, upper and upper-left neighbours.
    // Cell 0 of both rows stays 0 throughout, which stands for an empty prefix of b.
    std::vector<int> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        // The finished row becomes prev. The stale values left in cur do no harm, since the next
        // pass overwrites them from index 1 on before reading them.
        std::swap(prev, cur);
    }
    // After the last swap the result lies in prev, not in cur. With an empty a no pass runs and
    // the initial zeros give the right answer, 0.
    return prev[b.size()];
}

// Checks everything a result must satisfy for the pair (a, b); returns the
// first violation, empty when none. AMinimal: the script must also be a
// shortest one (else it must not be shorter).
QString violation(const TDiff &d, const std::vector<int32_t> &a, const std::vector<int32_t> &b, bool AMinimal = true)
{
    const TDiffStats st = d.DiffStats();
    const int n1 = int(a.size()), n2 = int(b.size());
    // An element of the first sequence is matched, deleted or modified, one of the second matched,
    // added or modified. For "10 1 2 3 20" against "10 7 8 20" that is 2 + 1 + 2 = 5 and 2 + 0 + 2
    // = 4, with 2 + 0 + 1 + 2 = 5 records.
    if (st.matches + st.deletes + st.modifies != n1 || st.matches + st.adds + st.modifies != n2
        || d.Count() != st.matches + st.adds + st.deletes + st.modifies)
        return QStringLiteral("count identities");
    // The distance counts single deletions and additions: what is outside the common subsequence
    // on either side. In the same example it is 5 + 4 - 2 * 2 = 5.
    const int distance = n1 + n2 - 2 * lcs(a, b);
    // A modify stands for one deletion plus one addition, so it weighs 2. One delete and two
    // modifies give 1 + 4 = 5, equal to the distance above.
    const int changed = st.adds + st.deletes + 2 * st.modifies;
    if (AMinimal ? changed != distance : changed < distance)
        return QStringLiteral("not minimal: %1 changed, distance %2")
            .arg(st.adds + st.deletes + 2 * st.modifies)
            .arg(distance);
    // Counted again from the records alone, to be held against the engine's own statistics at the
    // end.
    TDiffStats seen;
    // -1 means that no element of that side has been passed yet, so an addition before the first
    // element carries -1 as its first index.
    int last1 = -1, last2 = -1;
    // These describe the current stretch of changes since the last match: how many unpaired
    // records of either kind it holds, and whether one has been seen at all.
    int runAdds = 0, runDeletes = 0;
    bool unpaired = false;
    for (const TCompareRec &r : d.CompareList()) {
        const bool side1 = r.Kind != ckAdd, side2 = r.Kind != ckDelete;
        // Each side advances by one where it has an element; the other
        // side's index stays the last position before.
        if (r.oldIndex1 != (side1 ? last1 + 1 : last1) || r.oldIndex2 != (side2 ? last2 + 1 : last2))
            return QStringLiteral("indices at %1/%2").arg(r.oldIndex1).arg(r.oldIndex2);
        last1 = r.oldIndex1;
        last2 = r.oldIndex2;
        // A side without an element must carry 0. Since 0 is also a legal element, Kind decides
        // whether the value counts. The condition also keeps the index of an absent side, which
        // may be -1, from being used as a subscript.
        if ((side1 ? r.int1 != a[size_t(r.oldIndex1)] : r.int1 != 0)
            || (side2 ? r.int2 != b[size_t(r.oldIndex2)] : r.int2 != 0))
            return QStringLiteral("elements at %1/%2").arg(r.oldIndex1).arg(r.oldIndex2);
        switch (r.Kind) {
        case ckNone:
            if (r.int1 != r.int2)
                return QStringLiteral("unequal match at %1").arg(r.oldIndex1);
            // A run between matches never holds both deletions and additions.
            if (runAdds && runDeletes)
                return QStringLiteral("unpaired deletions and additions before %1").arg(r.oldIndex1);
            // A match closes the stretch of changes, so the pairing rules start afresh after it.
            runAdds = runDeletes = 0;
            unpaired = false;
            ++seen.matches;
            break;
        case ckModify:
            // Within a stretch the modifies come first and the surplus follows: modify, modify,
            // delete passes, while delete, modify is rejected.
            if (unpaired)
                return QStringLiteral("modify after an unpaired record at %1").arg(r.oldIndex1);
            ++seen.modifies;
            break;
        case ckAdd:
            ++runAdds;
            unpaired = true;
            ++seen.adds;
            break;
        case ckDelete:
            ++runDeletes;
            unpaired = true;
            ++seen.deletes;
            break;
        }
    }
    // A trailing stretch has no match after it to trigger the check in the loop, so it is repeated
    // here.
    if (runAdds && runDeletes)
        return QStringLiteral("unpaired deletions and additions at the end");
    // Since the indices moved by one at a time from -1, ending on the last position proves that no
    // element was left out. Two empty sequences pass as well, with -1 on both sides.
    if (last1 != n1 - 1 || last2 != n2 - 1)
        return QStringLiteral("sequences not covered");
    if (!(seen == st))
        return QStringLiteral("statistics differ from the records");
    return {};
}

} // namespace

namespace zemra::compare {
// QCOMPARE finds this by argument-dependent lookup, so it has to live in the namespace of
// TDiffStats. Without it a failed comparison could not print the four counts. The returned buffer
// is allocated for the caller, and Qt Test frees it.
char *toString(const TDiffStats &s)
{
    return QTest::toString(QStringLiteral("matches %1 adds %2 deletes %3 modifies %4")
                               .arg(s.matches).arg(s.adds).arg(s.deletes).arg(s.modifies));
}
} // namespace zemra::compare

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added. The test slots create their own TDiff, so they share no state and may run singly
// or in any order.
class TestDiff : public QObject
{
    Q_OBJECT

private slots:
    void characters_data();
    void characters();
    void integers_data();
    void integers();
    void randomPairs_data();
    void randomPairs();
    void expensivePairs_data();
    void expensivePairs();
    void resultReplacedAndCleared();
    void cancelFromYield();
    void secondRunRefused();
    void badArguments();
};

void TestDiff::characters_data()
{
    QTest::addColumn<QString>("s1");
    QTest::addColumn<QString>("s2");
    QTest::addColumn<QString>("records");

    QTest::newRow("identical") << "abc" << "abc"
                               << "none 0 0 a a\nnone 1 1 b b\nnone 2 2 c c\n";
    QTest::newRow("both empty") << "" << "" << "";
    QTest::newRow("empty first") << "" << "ab" << "add -1 0 _ a\nadd -1 1 _ b\n";
    QTest::newRow("empty second") << "ab" << "" << "delete 0 -1 a _\ndelete 1 -1 b _\n";
    QTest::newRow("cat cut") << "cat" << "cut" << "none 0 0 c c\nmodify 1 1 a u\nnone 2 2 t t\n";
    // The first two elements of either side are paired as modifies, and the surplus z becomes an
    // addition whose first index stays at 1, the last position passed in "ab".
    QTest::newRow("nothing in common") << "ab" << "xyz"
                                       << "modify 0 0 a x\nmodify 1 1 b y\nadd 1 2 _ z\n";
    QTest::newRow("insert at start") << "bc" << "abc" << "add -1 0 _ a\nnone 0 1 b b\nnone 1 2 c c\n";
    QTest::newRow("delete at end") << "abc" << "ab" << "none 0 0 a a\nnone 1 1 b b\ndelete 2 1 c _\n";
    // The low byte of U+0627 is that of the apostrophe; the engine compares
    // whole code units.
    QTest::newRow("whole code units") << QString::fromUtf16(u"a\u0627") << "a'"
                                      << QString::fromUtf16(u"none 0 0 a a\nmodify 1 1 \u0627 '\n");
}

void TestDiff::characters()
{
    QFETCH(QString, s1);
    QFETCH(QString, s2);
    QFETCH(QString, records);
    TDiff d;
    QVERIFY(d.Execute(s1.toStdU16String(), s2.toStdU16String()));
    QCOMPARE(render(d, true), records);
    std::vector<int32_t> a, b;
    // The checker works on integers, so the strings are widened one code unit at a time, the same
    // units that the records hold.
    for (QChar c : s1)
        a.push_back(c.unicode());
    for (QChar c : s2)
        b.push_back(c.unicode());
    QCOMPARE(violation(d, a, b), QString());
}

void TestDiff::integers_data()
{
    QTest::addColumn<QString>("s1");
    QTest::addColumn<QString>("s2");
    QTest::addColumn<QString>("records");

    // Three lines deleted and two added at the same place.
    QTest::newRow("three for two") << "10 1 2 3 20" << "10 7 8 20"
                                   << "none 0 0 10 10\nmodify 1 1 1 7\nmodify 2 2 2 8\n"
                                      "delete 3 2 3 _\nnone 4 3 20 20\n";
    QTest::newRow("two for three") << "10 1 2 20" << "10 7 8 9 20"
                                   << "none 0 0 10 10\nmodify 1 1 1 7\nmodify 2 2 2 8\n"
                                      "add 2 3 _ 9\nnone 3 4 20 20\n";
    // The ends of the 32-bit range show that no element value is reserved as a marker and that
    // negative values compare like others.
    QTest::newRow("negative values") << "-5 -1 2147483647" << "-5 -2147483648 2147483647"
                                     << "none 0 0 -5 -5\nmodify 1 1 -1 -2147483648\n"
                                        "none 2 2 2147483647 2147483647\n";
    // The common subsequence is 1 3 5, so the distance is 5 + 5 - 6 = 4: a modify for 2 and 9,
    // weighing 2, a deletion of 4 and an addition of 6. The deletion and the addition stay apart
    // because the match of 5 lies between them.
    QTest::newRow("two gaps") << "1 2 3 4 5" << "1 9 3 5 6"
                              << "none 0 0 1 1\nmodify 1 1 2 9\nnone 2 2 3 3\ndelete 3 2 4 _\n"
                                 "none 4 3 5 5\nadd 4 4 _ 6\n";
}

void TestDiff::integers()
{
    QFETCH(QString, s1);
    QFETCH(QString, s2);
    QFETCH(QString, records);
    const std::vector<int32_t> a = ints(s1), b = ints(s2);
    TDiff d;
    QVERIFY(d.Execute(a.data(), b.data(), int(a.size()), int(b.size())));
    QCOMPARE(render(d, false), records);
    QCOMPARE(violation(d, a, b), QString());
}

void TestDiff::randomPairs_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("len1");
    QTest::addColumn<int>("len2");
    QTest::addColumn<int>("alphabet");
    QTest::addColumn<int>("edits"); // 0: independent sequences, else edits of the first
    QTest::addColumn<bool>("chars");

    QTest::newRow("tiny binary") << 1 << 7 << 5 << 2 << 0 << false;
    QTest::newRow("short small alphabet") << 2 << 40 << 33 << 4 << 0 << false;
    QTest::newRow("lopsided") << 3 << 120 << 9 << 3 << 0 << false;
    // Here all elements are 0, so 250 match and the other 50 must come out as deletions.
    QTest::newRow("one element alphabet") << 4 << 300 << 250 << 1 << 0 << false;
    QTest::newRow("large alphabet, set aside") << 5 << 900 << 1100 << 3000 << 0 << false;
    QTest::newRow("sparse values") << 6 << 800 << 700 << 0 << 0 << false; // full 32-bit range
    // In the edited rows len2 is not used, because the second sequence is grown from the first;
    // its 0 is a filler.
    QTest::newRow("edited, few changes") << 7 << 1500 << 0 << 200 << 12 << false;
    QTest::newRow("edited, many changes") << 8 << 1500 << 0 << 30 << 400 << false;
    QTest::newRow("edited, distinct lines") << 9 << 2000 << 0 << 1000000 << 150 << false;
    QTest::newRow("characters") << 10 << 600 << 640 << 26 << 0 << true;
    // The character rows need an alphabet of at most 65536, so that the values survive the
    // conversion to 16-bit units.
    QTest::newRow("characters, edited") << 11 << 1200 << 0 << 60000 << 90 << true;
}

void TestDiff::randomPairs()
{
    QFETCH(int, seed);
    QFETCH(int, len1);
    QFETCH(int, len2);
    QFETCH(int, alphabet);
    QFETCH(int, edits);
    QFETCH(bool, chars);
    // A fixed seed for the row makes a failure repeatable.
    std::mt19937 rng{uint32_t(seed)};
    auto value = [&]() -> int32_t {
        // An alphabet of 0 takes the raw 32-bit output, negative values included, and thereby also
        // avoids a remainder by zero.
        return alphabet > 0 ? int32_t(rng() % uint32_t(alphabet)) : int32_t(rng());
    };
    // Several pairs per row; each runs on the same engine instance.
    TDiff d;
    for (int round = 0; round < 8; ++round) {
        std::vector<int32_t> a(static_cast<size_t>(len1)), b;
        for (int32_t &x : a)
            x = value();
        if (edits == 0) {
            b.resize(size_t(len2));
            for (int32_t &x : b)
                x = value();
        } else {
            b = a;
            for (int k = 0; k < edits; ++k) {
                // Deletions could empty b, and a remainder by zero is undefined, so position 0 is
                // used then; the insertion below is valid there too.
                const size_t at = b.empty() ? 0 : rng() % b.size();
                switch (rng() % 3) {
                case 0:
                    if (!b.empty())
                        b.erase(b.begin() + long(at));
                    break;
                case 1:
                    b.insert(b.begin() + long(at), value());
                    break;
                default:
                    // The new value may equal the old one, so the number of edits is no exact
                    // distance. The checker therefore computes the distance from the sequences
                    // themselves.
                    if (!b.empty())
                        b[at] = value();
                }
            }
        }
        bool done;
        if (chars) {
            std::u16string s1(a.begin(), a.end()), s2(b.begin(), b.end());
            done = d.Execute(s1.data(), s2.data(), int(s1.size()), int(s2.size()));
        } else {
            done = d.Execute(a.data(), b.data(), int(a.size()), int(b.size()));
        }
        QVERIFY(done);
        // A shortest script is demanded although the engine runs in its default, non-minimal mode.
        // The rows must therefore stay cheap enough for that mode to be exact; a much longer or
        // less similar pair belongs in expensivePairs.
        QCOMPARE(violation(d, a, b), QString());
    }
}

// Pairs whose shortest script is long: a run that need not be minimal
// bounds its cost and still gives a correct script; a minimal run gives a
// shortest one. Pairs that differ little are exact either way.
void TestDiff::expensivePairs_data()
{
    QTest::addColumn<std::vector<int32_t>>("a");
    QTest::addColumn<std::vector<int32_t>>("b");
    QTest::addColumn<bool>("exactAnyway");
    std::vector<int32_t> up(6000), down(6000);
    // One sequence rises from 0 to 5999 and the other falls, so no two elements can be matched
    // together. The longest common subsequence is 1 and the distance 6000 + 6000 - 2 = 11998.
    for (int i = 0; i < 6000; ++i)
        up[size_t(i)] = down[size_t(5999 - i)] = i;
    QTest::newRow("reversed") << up << down << false;
    std::mt19937 rng{42};
    std::vector<int32_t> r1(9000), r2(7000);
    for (int32_t &x : r1)
        x = int32_t(rng() % 40);
    for (int32_t &x : r2)
        x = int32_t(rng() % 40);
    QTest::newRow("unrelated, small alphabet") << r1 << r2 << false;
    std::vector<int32_t> edited = r1;
    // The replacements, 1000 to 1029, lie outside the original values 0 to 39 and cannot match
    // anything. At most 30 positions change, as one may be hit twice, so the distance is at most
    // 60.
    for (int k = 0; k < 30; ++k)
        edited[size_t(rng() % edited.size())] = 1000 + k;
    QTest::newRow("few edits") << r1 << edited << true;
}

void TestDiff::expensivePairs()
{
    QFETCH(std::vector<int32_t>, a);
    QFETCH(std::vector<int32_t>, b);
    QFETCH(bool, exactAnyway);
    TDiff d;
    QVERIFY(!d.Minimal());
    QVERIFY(d.Execute(a.data(), b.data(), int(a.size()), int(b.size())));
    // With exactAnyway false the script may be longer than the distance, but it must still be
    // complete, consistent and not shorter.
    QCOMPARE(violation(d, a, b, exactAnyway), QString());
    d.SetMinimal(true);
    QVERIFY(d.Execute(a.data(), b.data(), int(a.size()), int(b.size())));
    QCOMPARE(violation(d, a, b, true), QString());
}

void TestDiff::resultReplacedAndCleared()
{
    TDiff d;
    QVERIFY(d.Execute(u"abcdef", u"abXdef"));
    // The four counts are matches, adds, deletes and modifies, in that order.
    QCOMPARE(d.DiffStats(), (TDiffStats{5, 0, 0, 1}));
    QCOMPARE(d.GetCompare(2), (TCompareRec{ckModify, 2, 2, 'c', 'X'}));
    QVERIFY(d.Execute(u"xy", u"y"));
    QCOMPARE(render(d, true), QStringLiteral("delete 0 -1 x _\nnone 1 0 y y\n"));
    QCOMPARE(d.DiffStats(), (TDiffStats{1, 0, 1, 0}));
    // Position 2 was valid after the first run. It must now throw, because the second result has
    // two records and nothing of the first may remain.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, d.GetCompare(2));
    d.Clear();
    QCOMPARE(d.Count(), 0);
    QCOMPARE(d.DiffStats(), TDiffStats{});
}

void TestDiff::cancelFromYield()
{
    // Two unrelated binary sequences: a long search that passes many
    // yielding points, including the every-200th-distance ones.
    std::mt19937 rng(42);
    std::vector<int32_t> a(3000), b(3000);
    for (int32_t &x : a)
        x = int32_t(rng() % 2);
    for (int32_t &x : b)
        x = int32_t(rng() % 2);

    TDiff d;
    // This leaves a result in the engine, so that the zero counts below show that a cancelled run
    // also drops what was there before.
    QVERIFY(d.Execute(u"old", u"result"));
    int calls = 0;
    // The callback stays installed for later runs and holds calls by reference, so calls must
    // outlive them. Returning false lets the run go on.
    d.SetOnYield([&] {
        if (++calls == 5)
            d.Cancel();
        return false;
    });
    QVERIFY(!d.Execute(a.data(), b.data(), 3000, 3000));
    // Exactly five calls: after Cancel the engine does not reach another yielding point.
    QCOMPARE(calls, 5);
    QVERIFY(d.Cancelled());
    QVERIFY(!d.Executing());
    QCOMPARE(d.Count(), 0);
    QCOMPARE(d.DiffStats(), TDiffStats{});

    // The callback's own answer stops the run too.
    calls = 0;
    d.SetOnYield([&] { return ++calls == 3; });
    QVERIFY(!d.Execute(a.data(), b.data(), 3000, 3000));
    QCOMPARE(calls, 3);
    QCOMPARE(d.Count(), 0);

    // The next run starts with the flag cleared and completes.
    calls = 0;
    d.SetOnYield([&] { ++calls; return false; });
    QVERIFY(d.Execute(a.data(), b.data(), 3000, 3000));
    QVERIFY(!d.Cancelled());
    // Without this check a run that skipped the callback would look like a completed one.
    QVERIFY(calls > 1);
    QCOMPARE(violation(d, a, b), QString());
}

void TestDiff::secondRunRefused()
{
    std::mt19937 rng(7);
    std::vector<int32_t> a(500), b(500);
    for (int32_t &x : a)
        x = int32_t(rng() % 3);
    for (int32_t &x : b)
        x = int32_t(rng() % 3);
    TDiff d;
    int refused = 0, calls = 0;
    bool executing = true;
    // The callback calls Execute on the very engine that is running. The inner call must return
    // false at once and leave the outer run's input and result alone, which the final check of the
    // records confirms.
    d.SetOnYield([&] {
        ++calls;
        // The flag stays true only if Executing() held at every call, so one lapse is remembered
        // to the end.
        executing = executing && d.Executing();
        const int32_t other[] = {1, 2};
        if (!d.Execute(other, other, 2, 2))
            ++refused;
        return false;
    });
    QVERIFY(d.Execute(a.data(), b.data(), 500, 500));
    // With no calls at all, executing would still be true and refused would equal calls at 0, so
    // the checks below would prove nothing.
    QVERIFY(calls > 0);
    QVERIFY(executing);
    QCOMPARE(refused, calls);
    QVERIFY(!d.Executing());
    QCOMPARE(violation(d, a, b), QString());
}

void TestDiff::badArguments()
{
    TDiff d;
    const int32_t one[] = {1};
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, d.Execute(one, one, -1, 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, d.Execute(static_cast<const int32_t *>(nullptr), one, 1, 1));
    // The exceptions must leave the engine idle; if it still counted as executing, the next run
    // would be refused.
    QVERIFY(!d.Executing());
    // Empty sequences may come without storage.
    QVERIFY(d.Execute(static_cast<const int32_t *>(nullptr), nullptr, 0, 0));
    QCOMPARE(d.Count(), 0);
}

// No application object is created, as nothing here needs an event loop. The moc output is
// included below because the Q_OBJECT class is defined in this source file, after which its
// generated code must come.
QTEST_APPLESS_MAIN(TestDiff)
#include "tst_diff.moc"
