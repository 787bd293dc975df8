// The standard-library reading of the command-line diff held against the
// Qt reading it stands in for: where it takes a text, the same lines and
// the same line classes; where it does not, a case the full reading must
// answer itself.
#include "compare/lineclasses.h"
#include "compare/textlines.h"
#include "db/textfile.h"
#include "plaintext/utf8lines.h"
#include "plaintext/utf8text.h"

#include <QStringDecoder>
#include <QtTest>

#include <random>

using namespace zemra;

namespace {

// The size is passed explicitly so that NUL bytes inside the data are carried over.
std::string bytesOf(const QByteArray &b) { return std::string(b.constData(), size_t(b.size())); }

// Random bytes that are mostly valid UTF-8 of every length, with now and
// then a byte from anywhere.
QByteArray randomText(std::mt19937 &rng)
{
    // The pieces are whole, valid characters and breaks, chosen around the borders: U+10FFFF as
    // the highest code point, U+FFFF as a noncharacter, and U+D7FF and U+E000 on either side of
    // the surrogates.
    static const char *const pieces[] = {"a", "\n", "\r\n", " ", "\t", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                         "\xf4\x8f\xbf\xbf", "\xef\xbf\xbf", "\xed\x9f\xbf", "\xee\x80\x80"};
    QByteArray b;
    // Up to 23 steps, so an empty text also occurs.
    const int n = int(rng() % 24);
    for (int i = 0; i < n; ++i) {
        // About one step in eight adds an arbitrary byte. This is what produces broken sequences,
        // stray continuation bytes and NUL.
        if (rng() % 8 == 0)
            b += char(rng() % 256);
        else
            b += pieces[rng() % std::size(pieces)];
    }
    return b;
}

} // namespace

// Fixed rows pin down the borders, and the random tests then compare the standard-library
// functions with their Qt counterparts. A change to the rules on one side has to be matched on the
// other.
class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void utf8Check_data();
    void utf8Check();
    void utf8CheckAgainstDecoder();
    void reading_data();
    void reading();
    void readingAgainstScriptText();
    void lines_data();
    void lines();
};

void TestPlainText::utf8Check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ASCII across a word") << QByteArray("0123456789abcdef\x7f") << true;
    // The lowest code points of the two-, three- and four-byte forms: U+0080, U+0800 and U+10000.
    QTest::newRow("two, three and four bytes") << QByteArray("\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80") << true;
    QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    QTest::newRow("noncharacters") << QByteArray("\xef\xbf\xbe\xef\xbf\xbf\xef\xb7\x90") << true;
    // C1 BF would decode to U+007F, which fits one byte. The next two rows likewise hold the
    // highest code points that fit a shorter form, U+07FF and U+FFFF.
    QTest::newRow("overlong two") << QByteArray("\xc1\xbf") << false;
    QTest::newRow("overlong three") << QByteArray("\xe0\x9f\xbf") << false;
    QTest::newRow("overlong four") << QByteArray("\xf0\x8f\xbf\xbf") << false;
    // ED A0 80 would be U+D800, the first surrogate, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("F5 lead") << QByteArray("\xf5\x80\x80\x80") << false;
    // Eight ASCII bytes come first, so the fault lies just beyond a full block of eight.
    QTest::newRow("cut short at the end") << QByteArray("abcdefgh\xe2\x82") << false;
    QTest::newRow("bad third byte") << QByteArray("\xe2\x82\x41") << false;
    QTest::newRow("lone continuation after a word") << QByteArray("abcdefgh\x80") << false;
}

void TestPlainText::utf8Check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(plaintext::IsUtf8(bytesOf(bytes)), valid);
}

void TestPlainText::utf8CheckAgainstDecoder()
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray b = randomText(rng);
        // Stateless makes a sequence cut off at the end count as an error instead of being kept
        // for a following call. A new decoder per text keeps an earlier error from carrying over.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoding happens as the result is turned into a QString, so this line must come
        // before hasError() is asked.
        const QString text = decode(b);
        QVERIFY2(plaintext::IsUtf8(bytesOf(b)) == !decode.hasError(), b.toHex(' ').constData());
    }
}

void TestPlainText::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("ASCII") << QByteArray("a\r\nb") << true << QByteArray("a\r\nb");
    QTest::newRow("UTF-8 mark dropped") << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9") << true << QByteArray("caf\xc3\xa9");
    QTest::newRow("mark in the middle kept") << QByteArray("a\xef\xbb\xbf") << true << QByteArray("a\xef\xbb\xbf");
    // Bytes that are not UTF-8 are read as windows-1252 and written as UTF-8: 80 becomes the euro
    // sign, 9F becomes U+0178, and 81, which has no character there, stays U+0081.
    QTest::newRow("windows-1252") << QByteArray("\x80\x81\x9f\xa0\xff") << true
                                  << QByteArray("\xe2\x82\xac\xc2\x81\xc5\xb8\xc2\xa0\xc3\xbf");
    QTest::newRow("second mark") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "a") << false << QByteArray();
    // The mark rules out the code page, so E9 is refused here, while unmarked text with such a
    // byte would be converted.
    QTest::newRow("not UTF-8 after the mark") << QByteArray("\xef\xbb\xbf\xe9") << false << QByteArray();
    QTest::newRow("UTF-16LE mark") << QByteArray("\xff\xfe" "a\0", 4) << false << QByteArray();
    QTest::newRow("UTF-16BE mark") << QByteArray("\xfe\xff\0a", 4) << false << QByteArray();
    QTest::newRow("UTF-32BE mark") << QByteArray("\0\0\xfe\xff\0\0\0a", 8) << false << QByteArray();
    QTest::newRow("NUL byte") << QByteArray("a\0b", 3) << false << QByteArray();
}

void TestPlainText::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(QByteArray, text);
    std::string s = bytesOf(bytes);
    QCOMPARE(plaintext::ToUtf8Text(s), taken);
    // The text is converted in place. On refusal the bytes must be unchanged, mark included, so
    // that the caller can still pass them to the full reading.
    QCOMPARE(QByteArray::fromStdString(s), taken ? text : bytes);
}

// Whatever the standard reading takes, the script reading takes too and
// gives the same characters.
void TestPlainText::readingAgainstScriptText()
{
    std::mt19937 rng(11);
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray b = randomText(rng);
        if (rng() % 4 == 0)
            b.prepend("\xef\xbb\xbf");
        std::string s = bytesOf(b);
        // A refusal claims nothing about the text, so there is nothing to compare.
        if (!plaintext::ToUtf8Text(s))
            continue;
        ++taken;
        QString text, error;
        QVERIFY2(db::DecodeScriptText(b, text, &error), b.toHex(' ').constData());
        QVERIFY2(QByteArray::fromStdString(s) == text.toUtf8(), b.toHex(' ').constData());
    }
    // Guards against an empty success: if the reading refused most texts, the comparisons above
    // would hardly have run.
    QVERIFY(taken > 10000);
}

void TestPlainText::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ignoreBlanks");

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("line breaks") << QByteArray("a\r\n\r\nb\rc\n\nd\r") << false;
    QTest::newRow("repeats") << QByteArray("x\ny\nx\n\ny\n\n") << false;
    // Without blanks the lines are "ab", "ab", "ab" and "a", so the first three share a class.
    QTest::newRow("blanks") << QByteArray("a b\nab\n\ta b \n a\n") << true;
    // The no-break space is not a blank, so the third line stays distinct from "x", while the
    // first two lines fall together.
    QTest::newRow("non-ASCII, blanks") << QByteArray("caf\xc3\xa9 x\ncaf\xc3\xa9x\n\xc2\xa0x\nx\n") << true;
    QTest::newRow("windows-1252 and blanks") << QByteArray("\xe9 a\n\xe9" "a\n") << true;
}

// The same lines and classes as the reading and numbering of the full command.
void TestPlainText::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ignoreBlanks);
    compare::TTextLines full;
    QString error;
    QVERIFY(full.SetData(bytes, &error));
    std::string s = bytesOf(bytes);
    // This rewrites s, so it must come before the lines are split; the bytes given to SetData
    // above are the original ones.
    QVERIFY(plaintext::ToUtf8Text(s));
    const plaintext::Utf8Lines plain(s);
    // Checked before the loop, so that an index valid for one reading is valid for the other too.
    QCOMPARE(qsizetype(plain.Count()), full.Count());
    for (qsizetype i = 0; i < full.Count(); ++i)
        QCOMPARE(QString::fromUtf8(plain.Line(size_t(i))), full.Line(i));

    // Case is kept on this side because the plain classes are given no option for it.
    compare::TLineClasses fullClasses(false, ignoreBlanks);
    plaintext::Utf8LineClasses plainClasses(ignoreBlanks, 0);
    std::vector<int32_t> a(size_t(full.Count())), b(size_t(full.Count()));
    fullClasses.AddAll(full, a.data());
    plainClasses.AddAll(plain, b.data());
    // The numbers themselves must agree, not just the grouping, so both sides have to number
    // classes in order of first appearance.
    QCOMPARE(b, a);
}

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plaintext.moc"
