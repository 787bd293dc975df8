// Side-by-side comparison of two texts: splitting into lines, the aligned
// rows and their values, exactness beyond the line hash, stopping, and the
// character view of one line pair.
#include "compare/hashunit.h"
#include "compare/textcompare.h"

#include <QtTest>

using namespace zemra::compare;

namespace {

// Rows written as "value1/value2:line1/line2" with 1-based lines, "-" for none.
QStringList Describe(const TextCompare &c)
{
    // Each row becomes one short string, so a failed comparison names the first row that differs
    // and shows both values and line numbers.
    QStringList r;
    for (const AlignedRow &row : c.Rows()) {
        // A negative index means the row has no line on that side. Other indexes are zero-based
        // and get one added, so a line found only in current as its second line reads "1/3:-/2".
        auto line = [](int l) { return l < 0 ? QStringLiteral("-") : QString::number(l + 1); };
        r << QStringLiteral("%1/%2:%3/%4").arg(row.Value1()).arg(row.Value2()).arg(line(row.Line1), line(row.Line2));
    }
    return r;
}

// Writes the runs as "start+length", with zero-based starts and a blank between runs: one
// character at index 4 and one at 8 give "4+1 8+1". No runs give an empty string.
QString Runs(const std::vector<CharRun> &runs)
{
    QStringList r;
    for (const CharRun &run : runs)
        r << QStringLiteral("%1+%2").arg(run.Start).arg(run.Length);
    return r.join(u' ');
}

} // namespace

// Qt Test calls each slot once for every row that the slot of the same name ending in _data adds.
// The row tests check which lines are paired; the line pair tests check which characters are
// marked inside one pair.
class TestTextCompare : public QObject
{
    Q_OBJECT

private slots:
    void splitLines_data();
    void splitLines();
    void rows_data();
    void rows();
    void textOfRows();
    void stopped();
    void linePair_data();
    void linePair();
};

void TestTextCompare::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A text without characters has no lines at all, not one empty line. The "empty base" row
    // below relies on this when it is joined into a whole text.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line") << "abc" << QStringList{"abc"};
    // A break ends a line rather than starting the next one, and CR LF counts as one break, so two
    // breaks give two lines.
    QTest::newRow("final break adds nothing") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF and lone CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
    // Four breaks end four lines: two empty ones, "x", and one more empty one closed by the last
    // LF.
    QTest::newRow("empty lines kept") << "\r\n\r\nx\n\n" << QStringList{"", "", "x", ""};
    // Only CR followed by LF is taken as a pair. In the reverse order each character ends a line,
    // which leaves an empty line between "a" and "b".
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
}

void TestTextCompare::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitLines(text), lines);
}

void TestTextCompare::rows_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("rows");

    // The first value belongs to the base side, the second to current. Equal lines have 0/0, and a
    // changed line has 4/4 and keeps both line numbers.
    QTest::newRow("changed line") << QStringList{"A", "B", "C"} << QStringList{"A", "X", "C"}
                                  << QStringList{"0/0:1/1", "4/4:2/2", "0/0:3/3"};
    QTest::newRow("line only in current") << QStringList{"A", "C"} << QStringList{"A", "B", "C"}
                                          << QStringList{"0/0:1/1", "1/3:-/2", "0/0:2/3"};
    QTest::newRow("line only in base") << QStringList{"A", "B", "C"} << QStringList{"A", "C"}
                                       << QStringList{"0/0:1/1", "3/1:2/-", "0/0:3/2"};
    // Blanks are ignored, not just reduced to one: the tab after the comma has no counterpart in
    // the other text, and the second line also differs in its leading and trailing blanks.
    QTest::newRow("blanks and case do not count")
        << QStringList{"SELECT  a,\tb", "FROM T"} << QStringList{"select a,b", "  from t  "}
        << QStringList{"0/0:1/1", "0/0:2/2"};
    QTest::newRow("non-ASCII case folds too")
        << QStringList{QString::fromUtf16(u"\u0414\u0410")} << QStringList{QString::fromUtf16(u"\u0434\u0430")}
        << QStringList{"0/0:1/1"};
    // U+0627 and U+0027 share their low byte, which is all the line hash sees.
    QTest::newRow("Arabic alef against apostrophe")
        << QStringList{"x", QString::fromUtf16(u"SELECT N'\u0627'"), "y"}
        << QStringList{"x", QString::fromUtf16(u"SELECT N'\u0027'"), "y"}
        << QStringList{"0/0:1/1", "4/4:2/2", "0/0:3/3"};
    // Two words with the same CRC-32.
    QTest::newRow("CRC-32 collision") << QStringList{"plumless"} << QStringList{"buckeroo"}
                                      << QStringList{"4/4:1/1"};
    QTest::newRow("empty base") << QStringList() << QStringList{"a", "b"}
                                << QStringList{"1/3:-/1", "1/3:-/2"};
    QTest::newRow("three deleted, two added")
        << QStringList{"k", "a", "b", "c", "k"} << QStringList{"k", "x", "y", "k"}
        << QStringList{"0/0:1/1", "4/4:2/2", "4/4:3/3", "3/1:4/-", "0/0:5/4"};
}

void TestTextCompare::rows()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, current);
    QFETCH(QStringList, rows);
    TextCompare c;
    QVERIFY(c.Compare(base, current));
    QCOMPARE(Describe(c), rows);
    // Whole texts, with either line break, give the same rows and lines.
    TextCompare t;
    // Base is joined without a final break and current with one, so both endings are covered. New
    // rows must suit this: an empty current list would come back as one empty line, and a base
    // ending in an empty line would lose it.
    QVERIFY(t.CompareTexts(base.join(QStringLiteral("\r\n")), current.join(u'\n') + u'\n'));
    QCOMPARE(Describe(t), rows);
    QCOMPARE(t.Lines1(), base);
    QCOMPARE(t.Lines2(), current);
    QCOMPARE(t.LineCount(2), int(current.size()));
}

void TestTextCompare::textOfRows()
{
    // The collision row must really be a collision, or the case above proves nothing.
    QCOMPARE(HashLine(u"plumless", true, true), HashLine(u"buckeroo", true, true));
    // The same check for the alef row: without equal hashes, that row would pass even if lines
    // were compared by hash alone.
    QCOMPARE(HashLine(QString::fromUtf16(u"\u0627"), true, true), HashLine(u"'", true, true));

    TextCompare c;
    QVERIFY(c.Compare({"A", "B"}, {"A", "B2", "C"}));
    // The row number is zero-based, but the side is 1 for base and 2 for current. Row 1 pairs the
    // changed lines B and B2.
    QCOMPARE(c.Text(1, 1), QStringLiteral("B"));
    QCOMPARE(c.Text(1, 2), QStringLiteral("B2"));
    // Row 2 exists only in current, so its base side gives an empty text. Row 3, asked for below,
    // is past the end and gives the same instead of failing.
    QCOMPARE(c.Text(2, 1), QString());
    QCOMPARE(c.Text(2, 2), QStringLiteral("C"));
    QCOMPARE(c.Text(3, 2), QString());
    // A new comparison replaces the rows.
    QVERIFY(c.Compare({"Q"}, {"Q"}));
    QCOMPARE(Describe(c), QStringList{"0/0:1/1"});
}

void TestTextCompare::stopped()
{
    QStringList a, b;
    for (int i = 0; i < 20000; ++i) {
        a << QStringLiteral("line %1").arg(i);
        b << QStringLiteral("line %1").arg(i % 7 ? i : -i);
    }
    // Stopped through the callback.
    TextCompare c;
    // Returning true from the callback asks the comparison to stop. Compare then returns false and
    // keeps neither rows nor lines, so no partial result can be shown.
    c.SetOnYield([] { return true; });
    QVERIFY(!c.Compare(a, b));
    QVERIFY(c.Rows().empty());
    QVERIFY(c.Lines1().isEmpty());

    // Stopped by Cancel from inside a yield, as a button would; a second
    // run asked for meanwhile is refused.
    TextCompare d;
    // Starts as true, so the check below fails both when the inner comparison is accepted and when
    // the callback is never called.
    bool nested = true;
    d.SetOnYield([&] {
        nested = d.Compare({"x"}, {"y"});
        d.Cancel();
        // The callback itself does not ask to stop, so the false result of the outer run can only
        // come from Cancel.
        return false;
    });
    QVERIFY(!d.Compare(a, b));
    QVERIFY(!nested);
    QVERIFY(d.Rows().empty());

    // The next run starts afresh.
    d.SetOnYield({});
    QVERIFY(d.Compare({"A"}, {"B"}));
    QCOMPARE(Describe(d), QStringList{"4/4:1/1"});
}

void TestTextCompare::linePair_data()
{
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<bool>("condensed");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("runs1");
    QTest::addColumn<QString>("runs2");

    // Aligned view: a blank is put into the line that lacks the character, so both texts have
    // equal length and the run at index 2 marks the gap as well as the "x".
    QTest::newRow("insertion aligned") << "abc" << "abxc" << false << "ab c" << "abxc" << "2+1" << "2+1";
    // Condensed view: no blank is inserted, so only the line that holds the extra character has a
    // run.
    QTest::newRow("insertion condensed") << "abc" << "abxc" << true << "abc" << "abxc" << "" << "2+1";
    QTest::newRow("deletion aligned") << "abxc" << "abc" << false << "abxc" << "ab c" << "2+1" << "2+1";
    QTest::newRow("deletion condensed") << "abxc" << "abc" << true << "abxc" << "abc" << "2+1" << "";
    QTest::newRow("change") << "cat" << "cut" << true << "cat" << "cut" << "1+1" << "1+1";
    // A change, then an insertion, then a deletion.
    QTest::newRow("all three aligned") << "SET a=1 WHERE" << "SET b=12 HERE" << false
                                       << "SET a=1  WHERE" << "SET b=12  HERE" << "4+1 7+1 9+1" << "4+1 7+1 9+1";
    // Without padding the two sides count separately. The dropped "W" is at index 8 of the first
    // line, the added "2" at index 7 of the second.
    QTest::newRow("all three condensed") << "SET a=1 WHERE" << "SET b=12 HERE" << true
                                         << "SET a=1 WHERE" << "SET b=12 HERE" << "4+1 8+1" << "4+1 7+1";
    // The character view is exact where the line comparison ignores case and blanks. In the second
    // line the extra blank at 7 and the changed "a" at 8 touch, so they form one run, 7+2.
    QTest::newRow("equal under the line rule, still marked")
        << "Select A" << "select  a" << true << "Select A" << "select  a" << "0+1 7+1" << "0+1 7+2";
    QTest::newRow("equal") << "same" << "same" << false << "same" << "same" << "" << "";
    QTest::newRow("one side empty") << "" << "new" << false << "   " << "new" << "0+3" << "0+3";
}

void TestTextCompare::linePair()
{
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(bool, condensed);
    LinePairView v;
    QVERIFY(CompareLinePair(line1, line2, condensed, v));
    // QTEST compares the value with the named column of the current data row, so the expected
    // texts need no QFETCH.
    QTEST(v.Text1, "text1");
    QTEST(v.Text2, "text2");
    QTEST(Runs(v.Runs1), "runs1");
    QTEST(Runs(v.Runs2), "runs2");
}

QTEST_GUILESS_MAIN(TestTextCompare)
#include "tst_textcompare.moc"
