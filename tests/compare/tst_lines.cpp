// Line hashing, line classes and the reading of text into lines.
#include "compare/hashunit.h"
#include "compare/lineclasses.h"
#include "compare/textlines.h"

#include <QtTest>

using namespace zemra::compare;

// The tests build on one another: first the checksum, then the classes, which must keep different
// lines apart even where checksums agree, and then the reading that supplies lines to AddAll. The
// test slots make their own objects, so class numbers start from 0 in each.
class TestLines : public QObject
{
    Q_OBJECT

private slots:
    void crc32_data();
    void crc32();
    void hashOptions_data();
    void hashOptions();
    void classes_data();
    void classes();
    void narrowAndWide();
    void narrowAndWideAtEveryLength();
    void classesAtScale();
    void textLines_data();
    void textLines();
    void textErrors();
    void fileCutShortAfterLoad();
};

void TestLines::crc32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("crc");

    QTest::newRow("empty") << QString() << 0u;
    QTest::newRow("abc") << "abc" << 0x352441C2u;
    // This is the well-known check value of the common CRC-32. A wrong polynomial, start value,
    // bit order or final inversion would change it.
    QTest::newRow("check value") << "123456789" << 0xCBF43926u;
    QTest::newRow("sentence") << "The quick brown fox jumps over the lazy dog" << 0x414FA339u;
    // These characters lie below U+0100, so their low bytes hold them completely.
    QTest::newRow("Latin-1") << QString::fromUtf16(u"caf\u00e9 \u00fc") << 0x02015BCFu;
    // Only the low byte of each code unit counts: this is the CRC of "123".
    QTest::newRow("low bytes") << QString::fromUtf16(u"\u0131\u0232\uFF33") << 0x884863D2u;
}

void TestLines::crc32()
{
    QFETCH(QString, text);
    QFETCH(uint, crc);
    // QChar and char16_t have the same size and representation, so the string's storage can be
    // read directly as code units.
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    QCOMPARE(CalcCRC32(p, text.size()), crc);
    // With both options off, the line hash is the plain checksum of the text.
    QCOMPARE(HashLine(text, false, false), crc);
    // The single-byte form agrees on the low bytes.
    QByteArray low;
    for (QChar c : text)
        low += char(c.unicode() & 0xFF);
    QCOMPARE(CalcCRC32(low.constData(), low.size()), crc);
}

void TestLines::hashOptions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("ignoreBlanks");
    QTest::addColumn<bool>("equal");

    // Both sides reduce to "selecta,b": the two spaces and the tab drop out and the letters are
    // folded.
    QTest::newRow("blanks, both options") << "SELECT  a,\tb" << "selecta,b" << true << true << true;
    QTest::newRow("blanks only") << " a\t b " << "ab" << false << true << true;
    QTest::newRow("blanks without the option") << "a b" << "ab" << true << false << false;
    QTest::newRow("case only") << "Select X" << "sELECT x" << true << false << true;
    QTest::newRow("case without the option") << "Select" << "select" << false << true << false;
    // Space and tab count as blanks; the no-break space U+00A0 does not, so it keeps the lines
    // apart.
    QTest::newRow("other white space stays") << "a\u00a0b" << "ab" << true << true << false;
    // Folding has to go beyond ASCII: the two first letters differ in their low bytes, C4 and E4,
    // and would otherwise give different hashes.
    QTest::newRow("non-ASCII case") << QString::fromUtf16(u"\u00c4PFEL") << QString::fromUtf16(u"\u00e4pfel")
                                    << true << false << true;
}

void TestLines::hashOptions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, ignoreBlanks);
    QFETCH(bool, equal);
    // Equal lines must hash alike, but unequal lines may collide in general. The rows expecting
    // false hold pairs whose hashes do differ.
    QCOMPARE(HashLine(a, ignoreCase, ignoreBlanks) == HashLine(b, ignoreCase, ignoreBlanks), equal);
    TLineClasses classes(ignoreCase, ignoreBlanks);
    // The operands of == may be evaluated in either order. That does not matter, because only the
    // equality of the two class numbers is tested, not their values.
    QCOMPARE(classes.Add(a) == classes.Add(b), equal);
}

void TestLines::classes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("ignoreBlanks");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("first appearance order") << QStringList{"b", "a", "b", "", "a", ""} << false << false
                                            << QList<int>{0, 1, 0, 2, 1, 2};
    // U+0627 and the apostrophe share their low byte, so their lines share
    // a hash; they still are different lines.
    QTest::newRow("shared low byte") << QStringList{QString::fromUtf16(u"x\u0627"), "x'", QString::fromUtf16(u"x\u0627")}
                                     << false << false << QList<int>{0, 1, 0};
    // A genuine CRC-32 collision between two different lines.
    QTest::newRow("crc collision") << QStringList{"plumless", "buckeroo", "plumless"} << false << false
                                   << QList<int>{0, 1, 0};
    // The first four reduce to "go" and share class 0; "Goal" becomes "goal" and opens class 1.
    QTest::newRow("options") << QStringList{"Go", " go ", "GO\t", "G O", "Goal"} << true << true
                             << QList<int>{0, 0, 0, 0, 1};
    // With the blank gone and the case folded, the lines still differ in their last character,
    // whose low byte is the same. Hash equality alone must not merge them with the options on
    // either.
    QTest::newRow("shared low byte, with options")
        << QStringList{QString::fromUtf16(u"A \u0627"), "a'"} << true << true << QList<int>{0, 1};
}

void TestLines::classes()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, ignoreBlanks);
    QFETCH(QList<int>, expected);
    // Makes sure that the row still provokes a collision. If the hash changed, the row would pass
    // without testing anything.
    if (QTest::currentDataTag() == QLatin1String("crc collision"))
        QCOMPARE(HashLine(lines[0], false, false), HashLine(lines[1], false, false));

    QList<int> got;
    TLineClasses one(ignoreCase, ignoreBlanks);
    for (const QString &l : lines)
        got << one.Add(l);
    QCOMPARE(got, expected);

    // The same lines read from a file, as single bytes where they are ASCII.
    TTextLines text;
    QString error;
    // The break added at the end keeps a final empty line. The first row ends in "", and without
    // the extra break its sixth line would be lost, as a break ends a line and does not start
    // another.
    QVERIFY(text.SetData((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &error));
    QCOMPARE(text.Count(), lines.size());
    // AddAll writes one class per line into the caller's buffer, which must therefore have room
    // for Count() entries.
    std::vector<int32_t> all(static_cast<size_t>(text.Count()));
    // A fresh object, so that the numbers start from 0 again and can be compared with the same
    // expected list.
    TLineClasses many(ignoreCase, ignoreBlanks);
    many.AddAll(text, all.data());
    QCOMPARE(QList<int>(all.begin(), all.end()), expected);
}

void TestLines::narrowAndWide()
{
    // An ASCII file is kept as bytes, the other is decoded; equal lines
    // still fall into one class.
    TTextLines ascii, wide;
    QString error;
    QVERIFY(ascii.SetData("GO\nselect 1\nx'\n", &error));
    QVERIFY(wide.SetData(QStringLiteral("select 1\nx\u0627\nGO\nx'\n").toUtf8(), &error));
    QVERIFY(ascii.IsNarrow());
    QVERIFY(!wide.IsNarrow());
    // One object serves both files; class numbers can be compared across files only in that way.
    // The order of the AddAll calls fixes the numbers.
    TLineClasses c(false, false);
    std::vector<int32_t> a(3), b(4);
    c.AddAll(ascii, a.data());
    c.AddAll(wide, b.data());
    QCOMPARE(QList<int>(a.begin(), a.end()), (QList<int>{0, 1, 2}));
    // "select 1", "GO" and "x'" find their numbers from the first file. The line with U+0627 is
    // new and becomes 3, although its hash equals that of "x'".
    QCOMPARE(QList<int>(b.begin(), b.end()), (QList<int>{1, 3, 0, 2}));
    // Single lines added later, as UTF-16 or as Latin-1, also find the existing classes.
    QCOMPARE(c.Add(QStringView(u"GO")), 0);
    QCOMPARE(c.Add(QLatin1StringView("select 1")), 1);
}

void TestLines::narrowAndWideAtEveryLength()
{
    // Lines of 0 to 24 characters, whole blocks of eight and every tail:
    // the ASCII file's bytes and the decoded file's UTF-16 fall into the
    // same classes, in the same order.
    QByteArray ascii, wide = "\xc3\xa9\n";
    for (int n = 0; n <= 24; ++n) {
        QByteArray line;
        // A line of n letters starts at the n-th letter after a and wraps after z, so length 3
        // gives "def". The lengths differ, hence the 25 lines fall into 25 classes.
        for (int i = 0; i < n; ++i)
            line += char('a' + (n + i) % 26);
        ascii += line + '\n';
        wide += line + '\n';
    }
    TTextLines a, w;
    QString error;
    QVERIFY(a.SetData(ascii, &error));
    QVERIFY(w.SetData(wide, &error));
    QVERIFY(a.IsNarrow());
    QVERIFY(!w.IsNarrow());
    TLineClasses c(false, false);
    std::vector<int32_t> ca(size_t(a.Count())), cw(size_t(w.Count()));
    c.AddAll(a, ca.data());
    c.AddAll(w, cw.data());
    QCOMPARE(QList<int>(cw.begin() + 1, cw.end()), QList<int>(ca.begin(), ca.end()));
    // The extra line is the first of its file but new to the classes, so it gets the next free
    // number, 25, after 0 to 24 from the ASCII file.
    QCOMPARE(cw[0], int32_t(ca.size()));
}

void TestLines::classesAtScale()
{
    // Enough lines to make the table grow several times; every line occurs
    // twice, the copies after all originals.
    QByteArray data;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 50000; ++i)
            data += "line " + QByteArray::number(i * 7919 % 50000) + '\n';
    TTextLines text;
    QString error;
    QVERIFY(text.SetData(data, &error));
    std::vector<int32_t> classes(static_cast<size_t>(text.Count()));
    TLineClasses c(false, false);
    c.AddAll(text, classes.data());
    QCOMPARE(c.Count(), 50000);
    for (int i = 0; i < 50000; ++i) {
        // The number equals the position of the first appearance, however often the table has been
        // rebuilt in between.
        QCOMPARE(classes[size_t(i)], i);
        QCOMPARE(classes[size_t(i + 50000)], i);
    }
}

void TestLines::textLines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("narrow");

    QTest::newRow("empty") << QByteArray() << QStringList{} << true;
    QTest::newRow("UTF-8 without mark") << QByteArray("a\n\xc3\xa9t\xc3\xa9\n")
                                        << QStringList{"a", QString::fromUtf16(u"\u00e9t\u00e9")} << false;
    QTest::newRow("ASCII with mark") << QByteArray("\xef\xbb\xbf" "x\ny") << QStringList{"x", "y"} << true;
    // The length is given because the data holds NUL bytes, at which a plain C string would end.
    // The literal is split after the mark because a hexadecimal escape would otherwise take in the
    // following a as another digit.
    QTest::newRow("UTF-16 LE") << QByteArray("\xff\xfe" "a\0\n\0b\0", 8) << QStringList{"a", "b"} << false;
    QTest::newRow("UTF-16 BE") << QByteArray("\xfe\xff\0a\0\r\0\n\0b", 10) << QStringList{"a", "b"} << false;
    QTest::newRow("UTF-16 with CR LF") << QByteArray("\xff\xfe" "a\0\r\0\n\0\r\0\n\0", 12)
                                       << QStringList{"a", ""} << false;
    // The second and third breaks, one CR LF and one plain LF, each end an empty line, so the
    // mixed breaks give a, two empty lines and b.
    QTest::newRow("CR LF and blank lines") << QByteArray("a\r\n\r\n\nb\r\n") << QStringList{"a", "", "", "b"} << true;
    QTest::newRow("lone CR stays in the line") << QByteArray("a\rb\n") << QStringList{"a\rb"} << true;
    QTest::newRow("one empty line") << QByteArray("\n") << QStringList{""} << true;
    QTest::newRow("last line without break") << QByteArray("a\n\nb") << QStringList{"a", "", "b"} << true;
    QTest::newRow("tabs and trailing blanks kept") << QByteArray("\ta \n") << QStringList{"\ta "} << true;
    // Not UTF-8: the single-byte code page, as scripts are read.
    QTest::newRow("windows-1252") << QByteArray("caf\xe9\n\x80 5\n")
                                  << QStringList{QString::fromUtf16(u"caf\u00e9"), QString::fromUtf16(u"\u20ac 5")}
                                  << false;
    // The data begins with the same two bytes as the UTF-16 LE mark. The longer mark must win, or
    // the text would be taken for UTF-16 with NUL characters.
    QTest::newRow("UTF-32 LE") << QByteArray("\xff\xfe\0\0" "a\0\0\0\n\0\0\0", 12) << QStringList{"a"} << false;
}

void TestLines::textLines()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    QFETCH(bool, narrow);
    TTextLines t;
    QString error;
    QVERIFY2(t.SetData(data, &error), qPrintable(error));
    QStringList got;
    for (qsizetype i = 0; i < t.Count(); ++i)
        got << t.Line(i);
    QCOMPARE(got, lines);
    // Narrow means kept as single bytes. The UTF-16 rows expect false even where their text is
    // plain ASCII.
    QCOMPARE(t.IsNarrow(), narrow);
}

void TestLines::textErrors()
{
    TTextLines t;
    QString error;
    struct
    {
        QByteArray data;
        const char *error;
    } refused[] = {
        {QByteArray("\xef\xbb\xbf" "fine\nbad \xc3\x28\n"),
         "not valid UTF-8 text, although it starts with that byte-order mark"},
        {QByteArray("ELF\0\x01\n", 6), "holds NUL bytes: a binary file, not text"},
        {QByteArray("caf\xe9\0", 5), "holds NUL bytes: a binary file, not text"},
    };
    for (const auto &r : refused) {
        QVERIFY(!t.SetData(r.data, &error));
        QCOMPARE(error, QString::fromLatin1(r.error));
        // A refused text leaves no lines behind, not even the valid ones that came before the bad
        // byte.
        QCOMPARE(t.Count(), 0);
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.sql"));
    QVERIFY(!t.Load(missing, &error));
    // Just the beginning is compared, because the rest is the reason reported by the system and
    // differs between platforms.
    QVERIFY2(error.startsWith(QStringLiteral("cannot open \"%1\": ").arg(missing)), qPrintable(error));
    QVERIFY(!t.Load(dir.path(), &error));

    QFile f(dir.filePath(QStringLiteral("ok.sql")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("one\ntwo\n");
    // Closing writes out the buffered bytes; before that, Load could find the file empty or
    // incomplete.
    f.close();
    // The object that refused the earlier texts and paths must still be usable for a good file.
    QVERIFY(t.Load(f.fileName(), &error));
    QCOMPARE(t.Count(), 2);
    QCOMPARE(t.Line(1), QStringLiteral("two"));
}

void TestLines::fileCutShortAfterLoad()
{
    // Lines of a file that another program truncates after the load stay
    // readable (a mapping would lose its pages and kill the process).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("big.sql")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray data;
    for (int i = 0; i < 20000; ++i)
        data += "select " + QByteArray::number(i) + " from t\n";
    QCOMPARE(f.write(data), data.size());
    f.close();
    TTextLines t;
    QString error;
    QVERIFY2(t.Load(f.fileName(), &error), qPrintable(error));
    // The lines must come from memory held by the object, since the file has no content left when
    // the last line is asked for.
    QVERIFY(QFile::resize(f.fileName(), 0));
    QCOMPARE(t.Line(t.Count() - 1), QStringLiteral("select 19999 from t"));
}

QTEST_APPLESS_MAIN(TestLines)
#include "tst_lines.moc"
