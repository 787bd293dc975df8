// History lists: limits, moving equal rows to the front, deletion, and the
// distinct values of a column with their ages.
#include "connections/history.h"

#include <QDateTime>
#include <QtTest>

using namespace zemra::connections;

// All histories live in one global root, so the tests share state, and most use the same key "k".
// Rows go in through AddItemToHistory and are read back newest first, either as whole rows or as
// distinct values of one column.
class TestHistory : public QObject
{
    Q_OBJECT

    static QStringList Row(int i) { return {QStringLiteral("r%1").arg(i), QStringLiteral("x")}; }
    // Gives the rows in list order, cells joined by "|", so the number of cells shows too: "b|2|"
    // has three cells, the last one empty. A key without a history gives an empty list.
    static QStringList Texts(const QString &key)
    {
        QStringList r;
        if (THistory *h = HistoryOf(key))
            for (int i = 0; i < h->Count(); ++i)
                r << h->Items(i)->Texts().join(u'|');
        return r;
    }

private slots:
    // Qt Test runs this before each test function and each data row. Without it, rows left under
    // "k" would change the counts and orders checked next.
    void init() { HistoryRoot().Clear(); }

    void limits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("limit");
        QTest::newRow("keyed") << "Form.Field" << 100;
        QTest::newRow("global") << "" << 50;
    }
    void limits()
    {
        QFETCH(QString, key);
        QFETCH(int, limit);
        // The loop includes the limit itself, so it adds limit + 1 rows and all of them stay: with
        // 100, rows 0 to 100 make 101. Row 101 then pushes out row 0, the count stays 101, and row
        // 1 becomes the last.
        for (int i = 0; i <= limit; ++i)
            QVERIFY(AddItemToHistory(key, Row(i)));
        THistory *h = HistoryOf(key);
        QVERIFY(h);
        QCOMPARE(h->Count(), limit + 1);
        QVERIFY(AddItemToHistory(key, Row(limit + 1)));
        QCOMPARE(h->Count(), limit + 1);
        // The oldest row left, the newest is first.
        QCOMPARE(h->First()->Texts(), Row(limit + 1));
        QCOMPARE(h->Last()->Texts(), Row(1));
    }

    void equalRowMovesToFront()
    {
        AddItemToHistory(QStringLiteral("k"), {"a", "1"});
        AddItemToHistory(QStringLiteral("k"), {"b", "2"});
        AddItemToHistory(QStringLiteral("k"), {"c", "3"});
        // Equal after trimming moves; another letter case or count is a new row.
        AddItemToHistory(QStringLiteral("k"), {" a ", "1"});
        // Before the last call the order was c, b, a. The equal row came to the front instead of
        // being added again, and its text shows without the surrounding blanks.
        QCOMPARE(Texts("k"), (QStringList{"a|1", "c|3", "b|2"}));
        AddItemToHistory(QStringLiteral("k"), {"A", "1"});
        AddItemToHistory(QStringLiteral("k"), {"b", "2", ""});
        // The row with a third, empty cell does not count as equal to "b|2", so both are kept.
        QCOMPARE(Texts("k"), (QStringList{"b|2|", "A|1", "a|1", "c|3", "b|2"}));
        // A row whose cells are all blank is refused, and the count stays at five.
        QVERIFY(!AddItemToHistory(QStringLiteral("k"), {"  ", ""}));
        QCOMPARE(Texts("k").size(), 5);
        // Keys are trimmed before the lookup but keep their letter case, so "K" is not found and
        // gives -1.
        QCOMPARE(HistoryRootIndex(QStringLiteral(" k ")), 0);
        QCOMPARE(HistoryRootIndex(QStringLiteral("K")), -1);
    }

    void deletion()
    {
        AddItemToHistory(QStringLiteral("k"), {"a"});
        AddItemToHistory(QStringLiteral("k"), {"b"});
        THistory *h = HistoryOf(QStringLiteral("k"));
        // Without a handler the row leaves the history.
        QVERIFY(h->DeleteByUser(h->First()));
        QCOMPARE(Texts("k"), QStringList{"a"});
        QStringList told;
        // The handler is asked before the row goes. Setting canDelete to false keeps the row, and
        // DeleteByUser then returns false.
        QVERIFY(HistorySetOnDelete(QStringLiteral("k"), [&](THistoryItem *item, bool &canDelete) {
            told << item->Items(0);
            canDelete = false;
        }));
        QVERIFY(!h->DeleteByUser(h->First()));
        QCOMPARE(told, QStringList{"a"});
        QCOMPARE(Texts("k"), QStringList{"a"});
        // A handler can only be set on a history that exists. The failed call leaves no data
        // behind under that key.
        QVERIFY(!HistorySetOnDelete(QStringLiteral("none"), {}));
        QVERIFY(!HistoryHasData(QStringLiteral("none")));
        QVERIFY(HistoryHasData(QStringLiteral("k")));
    }

    void ages_data()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("age");
        QTest::newRow("ISO now") << HistoryTimeNow() << 0;
        QTest::newRow("ISO three days ago") << now.addDays(-3).toString(Qt::ISODate) << 3;
        // The same moment written with a fixed offset. Its calendar date can differ from the local
        // one, so the age has to come from the moment and not from the date as written.
        QTest::newRow("ISO with offset") << now.addDays(-8).toOffsetFromUtc(3600).toString(Qt::ISODate) << 8;
        QTest::newRow("empty") << "" << 10;
        // A time that cannot be read counts as 10 days old, so the value is still listed.
        QTest::newRow("unreadable") << "yesterday-ish" << 10;
        // Times in older layouts must stay readable: day first with dots, year first with slashes,
        // and the short form of the system's locale.
        QTest::newRow("old dotted day first") << now.addDays(-2).toString("dd.MM.yyyy HH:mm:ss") << 2;
        QTest::newRow("old slashed year first") << now.addDays(-5).toString("yyyy/MM/dd HH:mm") << 5;
        QTest::newRow("system short form")
            << QLocale::system().toString(now.addDays(-1), QLocale::ShortFormat) << 1;
    }
    void ages()
    {
        QFETCH(QString, time);
        QFETCH(int, age);
        AddItemToHistory(QStringLiteral("k"), {"srv", time});
        QList<THistoryValue> list;
        // Columns are counted from 1 here: the value comes from column 1 and the time from column
        // 2. The -1 means that no column is filtered.
        QVERIFY(HistoryGetValues(QStringLiteral("k"), QString(), -1, 1, list, 2));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].Text, QStringLiteral("srv"));
        QCOMPARE(list[0].Age, age);
    }

    void distinctValuesAndFilter()
    {
        // Added oldest first: the history lists them newest first.
        AddItemToHistory(QStringLiteral("k"), {"S2", "Db", HistoryTimeNow()});
        AddItemToHistory(QStringLiteral("k"), {"s1", "other", QString()});
        AddItemToHistory(QStringLiteral("k"), {"S1", "shop", QString()});
        AddItemToHistory(QStringLiteral("k"), {"s1", "Shop", HistoryTimeNow()});
        const auto values = [](const QList<THistoryValue> &l) {
            QStringList r;
            for (const THistoryValue &v : l)
                r << QStringLiteral("%1:%2").arg(v.Text).arg(v.Age);
            return r;
        };
        QList<THistoryValue> list;
        QVERIFY(HistoryGetValues(QStringLiteral("k"), QString(), -1, 1, list, 3));
        // "s1" and "S1" are one value. The newest row is met first and gives both the spelling and
        // the age, so the older rows without a time do not turn 0 into 10.
        QCOMPARE(values(list), (QStringList{"s1:0", "S2:0"}));
        list.clear();
        QVERIFY(HistoryGetValues(QStringLiteral("k"), QStringLiteral("S1"), 1, 2, list, 3));
        // The filter on column 1 ignores letter case and leaves out the S2 row. "Shop" and "shop"
        // merge into the newest spelling, and "other" has no time, so its age is 10.
        QCOMPARE(values(list), (QStringList{"Shop:0", "other:10"}));
        list.clear();
        QVERIFY(HistoryGetValues(QStringLiteral("k"), QString(), -1, 2, list, -1));
        // Without a time column each value gets the age 1000, which sets it apart from the 10 of a
        // time that is empty or unreadable.
        QCOMPARE(values(list), (QStringList{"Shop:1000", "other:1000", "Db:1000"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("time");
        // For the filter and the time, -1 means "not used" and is valid. The other rows ask for
        // columns past the three that the test row has.
        QTest::newRow("unknown key") << "none" << -1 << 1 << -1;
        QTest::newRow("result beyond the last column") << "k" << -1 << 4 << -1;
        QTest::newRow("filter beyond") << "k" << 7 << 1 << -1;
        QTest::newRow("time beyond") << "k" << -1 << 1 << 9;
    }
    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(int, filter);
        QFETCH(int, result);
        QFETCH(int, time);
        AddItemToHistory(QStringLiteral("k"), {"a", "b", "c"});
        // The list starts with an entry because a refused call must leave the caller's list as it
        // was, neither cleared nor extended.
        QList<THistoryValue> list{{QStringLiteral("kept"), 4}};
        QVERIFY(!HistoryGetValues(key, QString(), filter, result, list, time));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].Text, QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
