// Parameter markers, the parameter log line and the data set.
#include "db/dataset.h"
#include "db/dberror.h"
#include "db/params.h"
#include "db/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::db;

// Checks how statement text, its parameters, rows in memory and script files are handled. The
// slots are independent; where a slot has a _data partner, Qt Test fills the table there and runs
// the slot once per row. Markers become question marks plus a list of names, the log line joins
// such names with values, the data set is sorted and read through its cursor, and text files are
// written to a temporary directory and read back.
class TestStatements : public QObject
{
    Q_OBJECT

private slots:
    void markers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("helptype") << "Exec sp_MShelptype :TypeName, 'uddt'" << "Exec sp_MShelptype ?, 'uddt'"
                                  << QStringList{"TypeName"};
        QTest::newRow("three in order") << "select :A, :b_2,:C$x" << "select ?, ?,?" << QStringList{"A", "b_2", "C$x"};
        // A name used twice is listed twice, since each question mark takes its value by position
        // and needs its own entry.
        QTest::newRow("repeated name") << "where x = :P or y = :P" << "where x = ? or y = ?" << QStringList{"P", "P"};
        // The doubled quote in 'it''s :no' does not end the literal, so the marker after it is
        // still text and only :yes is replaced.
        QTest::newRow("string literal") << "select ':no', 'it''s :no', :yes" << "select ':no', 'it''s :no', ?"
                                        << QStringList{"yes"};
        QTest::newRow("N literal") << "select N':no'" << "select N':no'" << QStringList{};
        // As with quotes, ]] is a bracket inside the name: [x]]:no] is one name, and the colon in
        // it starts no marker.
        QTest::newRow("brackets") << "select [a:no], [x]]:no], :yes" << "select [a:no], [x]]:no], ?"
                                  << QStringList{"yes"};
        QTest::newRow("quoted name") << "select \":no\" from t" << "select \":no\" from t" << QStringList{};
        QTest::newRow("line comment") << "-- :no\r\nselect :yes" << "-- :no\r\nselect ?" << QStringList{"yes"};
        QTest::newRow("nested block comment") << "/* a /* :no */ :no */ :yes" << "/* a /* :no */ :no */ ?"
                                              << QStringList{"yes"};
        QTest::newRow("double colon") << "select * from ::fn_helpcollations()" << "select * from ::fn_helpcollations()"
                                      << QStringList{};
        // A marker needs a name directly after its colon. A digit, as in :1, or a blank does not
        // start one, which also leaves labels alone.
        QTest::newRow("colon not before a name") << "label: goto label; select :1, : x" << "label: goto label; select :1, : x"
                                                 << QStringList{};
        // A literal without its closing quote runs to the end of the text, so nothing in it is
        // replaced and no error is raised.
        QTest::newRow("unterminated literal") << "select ':x" << "select ':x" << QStringList{};
    }
    void markers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const ParsedParameters p = ParseParameters(sql);
        QCOMPARE(p.Text, text);
        QCOMPARE(p.Names, names);
    }

    void parameterLogLine_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("line");
        // NULL is logged as empty brackets, so :C=[] looks the same as it would for an empty text.
        QTest::newRow("three values")
            << "update t set a = :A, b = :B where c = :C" << QVariantList{1, "x", QVariant()}
            << "-- Parameters:  :A=[1], :B=[x], :C=[]";
        // Values pair with markers by position and the surplus 2 is dropped. A Boolean is written
        // as True, not as 1 or true.
        QTest::newRow("more values than markers") << "select :A" << QVariantList{true, 2} << "-- Parameters:  :A=[True]";
        QTest::newRow("no markers") << "select 1" << QVariantList{1} << "";
        QTest::newRow("no values") << "select :A" << QVariantList{} << "";
    }
    void parameterLogLine()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, line);
        QCOMPARE(ParameterLogLine(sql, values), line);
    }

    void sortOnFieldLists_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("order");
        // After the NULL owner come the dbo rows: id 9 (c), then id 10 with ColId 1 and 2 (a, b).
        // The sales rows share id 5, so ColId puts e before d.
        QTest::newRow("Owner, id, ColId") << "Owner, id, ColId" << QStringList{"n", "c", "a", "b", "e", "d"};
        QTest::newRow("id, ColId") << "id, ColId" << QStringList{"n", "e", "d", "c", "a", "b"};
        // DESC belongs to Owner alone and moves NULL to the end; id still ascends, giving c (9)
        // before a and b (10). Rows d and e tie on both fields and keep their original order. A
        // semicolon separates fields as a comma does.
        QTest::newRow("descending") << "Owner DESC; id" << QStringList{"d", "e", "c", "a", "b", "n"};
    }
    void sortOnFieldLists()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, order);
        // Integers compare as numbers (9 before 10), texts ignore case, NULL first, ties keep their order.
        DataSet ds({{"Owner", FieldType::String}, {"id", FieldType::Integer}, {"ColId", FieldType::Integer},
                    {"Text", FieldType::String}},
                   {{"dbo", 10, 1, "a"},
                    {"DBO", 10, 2, "b"},
                    {"dbo", 9, 1, "c"},
                    {"sales", 5, 2, "d"},
                    {"Sales", 5, 1, "e"},
                    {QVariant(), 1, 1, "n"}});
        // Leaves the first row before sorting, so that RecNo 0 afterwards proves that Sort moves
        // the cursor back to the start.
        ds.Next();
        ds.Sort(fields);
        QCOMPARE(ds.RecNo(), 0);
        QStringList got;
        for (; !ds.Eof(); ds.Next())
            got << ds.AsString("text");
        QCOMPARE(got, order);
    }

    void fieldsAndNulls()
    {
        DataSet ds({{"Name", FieldType::String}, {"Len", FieldType::Integer}, {"IsNullable", FieldType::Boolean}},
                   {{"a", 5, true}, {QVariant(), QVariant(), QVariant()}});
        QCOMPARE(ds.FieldCount(), 3);
        QCOMPARE(ds.FindField("len"), 1);
        // FindField reports an unknown name as -1, while FieldIndex throws for it. Both look names
        // up without regard to letter case.
        QCOMPARE(ds.FindField("missing"), -1);
        QCOMPARE(ds.FieldNames(), QStringList({"Name", "Len", "IsNullable"}));
        QVERIFY_THROWS_EXCEPTION(EDbError, ds.FieldIndex("missing"));
        QCOMPARE(ds.AsString("NAME"), QStringLiteral("a"));
        QCOMPARE(ds.AsInteger("Len"), 5);
        QCOMPARE(ds.AsBoolean("IsNullable"), true);
        QCOMPARE(ds.AsString("IsNullable"), QStringLiteral("True"));
        ds.Next();
        QVERIFY(ds.IsNull("Name"));
        // NULL reads as an empty text, 0 or False depending on the getter, so only IsNull tells it
        // from a real value of that kind.
        QCOMPARE(ds.AsString("Name"), QString());
        QCOMPARE(ds.AsInteger("Len"), 0);
        QCOMPARE(ds.AsBoolean("IsNullable"), false);
        ds.Next();
        QVERIFY(ds.Eof());
        // Past the last row there is no current record, and reading a value throws instead of
        // returning NULL.
        QVERIFY_THROWS_EXCEPTION(EDbError, ds.Value(0));
        QVERIFY_THROWS_EXCEPTION(EDbError, ds.Sort("Name, Nope"));
    }

    void textFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length is passed because the bytes contain NUL; without it QByteArray would stop at
        // the first one.
        QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFEG\0\xFC\0\n\0", 8);
        QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\0G\0\xFC\0\n", 8);
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFG\xC3\xBC\n");
        QTest::newRow("no bom is utf-8") << QByteArray("G\xC3\xBC\n");
        // FC followed by a line feed is not valid UTF-8, so the reader falls back to windows-1252,
        // where FC is the same letter ü.
        QTest::newRow("not utf-8 is windows-1252") << QByteArray("G\xFC\n");
        // This mark begins with FF FE, which is also the whole UTF-16LE mark, so the longer one
        // has to be recognised first.
        QTest::newRow("utf-32le bom") << QByteArray("\xFF\xFE\0\0G\0\0\0\xFC\0\0\0\n\0\0\0", 16);
    }
    void textFiles()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile f(dir.filePath("in.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(ReadTextFile(f.fileName()), QString::fromUtf8("G\xC3\xBC\n"));
        // The text has no line break at its end, so the comparison also shows that writing and
        // reading add none.
        WriteTextFile(dir.filePath("out.sql"), QString::fromUtf8("G\xC3\xBC"), TextEncoding::Utf16LE);
        QCOMPARE(ReadTextFile(dir.filePath("out.sql")), QString::fromUtf8("G\xC3\xBC"));
        QVERIFY_THROWS_EXCEPTION(EDbError, ReadTextFile(dir.filePath("missing.sql")));
    }

    void notText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The literal is split after \x7F because the E of ELF is a hexadecimal digit and would be
        // taken into the escape.
        QTest::newRow("NUL bytes") << QByteArray("\x7F" "ELF\x02\x01\0\0", 8)
                                   << "holds NUL bytes: a binary file, not text";
        // The zero high byte of G is normal in UTF-16; it is the character U+0000 after it that
        // makes the file binary.
        QTest::newRow("utf-16 text with NUL") << QByteArray("\xFF\xFEG\0\0\0", 6)
                                              << "holds NUL bytes: a binary file, not text";
        // The mark commits the reader to UTF-8. The same bytes without it are accepted as
        // windows-1252 in textFiles.
        QTest::newRow("bad utf-8 after its bom") << QByteArray("\xEF\xBB\xBFG\xFC\n")
                                                 << "not valid UTF-8 text, although it starts with that byte-order mark";
        QTest::newRow("a directory") << QByteArray() << "a directory, not a file";
    }
    void notText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString name = dir.path();
        // Empty bytes mark the directory row: no file is written and the directory's own path is
        // read.
        if (!bytes.isEmpty()) {
            // The file object lives only in this block, so its destructor flushes and closes the
            // file before ReadTextFile opens it.
            QFile f(name = dir.filePath("in.sql"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        try {
            ReadTextFile(name);
            QFAIL("read as text");
        } catch (const EDbError &e) {
            // Both values go into one arg call, so a percent sign in the path is not taken for a
            // placeholder.
            QCOMPARE(e.Message(), QStringLiteral("Can not read file \"%1\": %2").arg(name, reason));
        }
    }

    void splitLines()
    {
        QCOMPARE(SplitLines(""), QStringList{});
        QCOMPARE(SplitLines("a\r\n"), QStringList{"a"});
        // CR LF is one break, and a lone LF or CR is one too. Two breaks in a row give an empty
        // line, but a break at the very end, as above, starts no further line.
        QCOMPARE(SplitLines("a\r\n\r\nb\nc\rd"), QStringList({"a", "", "b", "c", "d"}));
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
