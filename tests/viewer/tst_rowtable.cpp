// The in-memory row tables: shared rows between a master and its clones,
// filters, master links, indexes that follow writes, held-back notifications.
#include "viewer/rowtable.h"

#include <QSignalSpy>
#include <QTest>

using namespace zemra::viewer;

namespace {

// Id, Parent, Level, Name, Flag (default "0").
void defineFields(RowTable &t)
{
    // Fields are numbered from 0 in the order they are added: Id 0, Parent 1, Level 2, Name 3,
    // Flag 4. The caption test addresses Name as 3, so a field put in before it would shift that
    // number.
    t.addField({QStringLiteral("Id"), {}, FieldKind::AutoInc, 0, {QStringLiteral("Id"), 3, true}, {}});
    t.addField({QStringLiteral("Parent"), {}, FieldKind::Integer, 0, {QStringLiteral("Parent"), 3, false}, {}});
    t.addField({QStringLiteral("Level"), {}, FieldKind::Integer, 0, {QStringLiteral("Level"), 3, false}, {}});
    t.addField({QStringLiteral("Name"), {}, FieldKind::Text, 120, {QStringLiteral("Name"), 14, true}, {}});
    t.addField({QStringLiteral("Flag"), {}, FieldKind::Integer, 0, {QStringLiteral("Flag"), 4, true}, 0});
}

// Appends through the cursor, as an editing user would: the table must be open, and the cursor
// ends on the new row, whose position is returned. appendRow, used by other tests, leaves the
// cursor alone.
int addRow(RowTable &t, qint64 parent, int level, const QString &name)
{
    t.append();
    t.setFieldValue(QStringLiteral("Parent"), parent);
    t.setFieldValue(QStringLiteral("Level"), level);
    t.setFieldValue(QStringLiteral("Name"), name);
    t.post();
    return t.currentPosition();
}

QStringList visibleNames(const RowTable &t)
{
    QStringList r;
    // recordCount() counts visible records only, and visiblePosition() turns the i-th of them into
    // a row position. The result therefore reflects filter, master link and sort order together.
    for (int i = 0; i < t.recordCount(); ++i)
        r << t.textValue(t.visiblePosition(i), t.fieldIndex(QStringLiteral("Name")));
    return r;
}

} // namespace

// Each test defines its own tables with the helpers above, so ids start at 1 and positions at 0 in
// every one of them.
class TestRowTable : public QObject
{
    Q_OBJECT
private slots:
    void clonesShareRowsAndFilterByLevel();
    void masterLinkAndChildIndex();
    void lookupKeyFollowsWrites();
    void lookupKeyOfManyRows_data();
    void lookupKeyOfManyRows();
    void rowWritesAtOnce();
    void typedCellsWriteAsVariants();
    void valuesAndIds();
    void textsOfFewAndManyValues();
    void controlsHoldBackNotifications();
};

void TestRowTable::clonesShareRowsAndFilterByLevel()
{
    RowTable master(QStringLiteral("T1"));
    defineFields(master);
    master.open();
    addRow(master, 0, 1, QStringLiteral("Orders"));
    // Parent 1 is the id of the row before it, as the first row of a new table gets id 1. Ids
    // start at 1 but positions at 0, so the two must not be mixed up.
    addRow(master, 1, 2, QStringLiteral("Columns[]"));
    // Set before the clone is made, since the test checks that cloning takes over the caption as
    // well as the fields.
    master.setCaption(3, QStringLiteral("Object name"));

    RowTable clone(QStringLiteral("T2"));
    clone.cloneCursor(master);
    QVERIFY(clone.isClone());
    QCOMPARE(clone.field(3).Display.Caption, QStringLiteral("Object name"));
    QVERIFY(clone.setFilter(QStringLiteral("Level = 2")));
    clone.setFiltered(true);
    // Master and clone filter the same rows by different levels. Each must keep its own filter, or
    // one of the two lists below would show the other's rows.
    QVERIFY(master.setFilter(QStringLiteral("Level = 1")));
    master.setFiltered(true);
    QCOMPARE(visibleNames(master), QStringList{QStringLiteral("Orders")});
    QCOMPARE(visibleNames(clone), QStringList{QStringLiteral("Columns[]")});

    // A row appended through the master shows in the clone; a write through
    // the clone shows in the master.
    addRow(master, 1, 2, QStringLiteral("Indexs[]"));
    QCOMPARE(visibleNames(clone), (QStringList{QStringLiteral("Columns[]"), QStringLiteral("Indexs[]")}));
    // The clone's first visible record is "Columns[]", at row position 1. The write through the
    // clone is therefore looked for at position 1 of the master.
    QVERIFY(clone.first());
    QVERIFY(clone.edit());
    QVERIFY(clone.setFieldValue(QStringLiteral("Flag"), 4));
    QVERIFY(clone.post());
    QCOMPARE(master.value(1, QStringLiteral("Flag")), QVariant(qint64(4)));

    // A condition that is never true hides all rows without removing them.
    QVERIFY(master.setFilter(QStringLiteral("0 = 1")));
    QCOMPARE(master.recordCount(), 0);
    // A filter that cannot be accepted is refused with false and leaves the one before it in
    // force, so the caller does not end up with an unfiltered table.
    QVERIFY(!master.setFilter(QStringLiteral("Level > 1")));
    QCOMPARE(master.filter(), QStringLiteral("0 = 1"));
    master.setFiltered(false);
    QCOMPARE(master.recordCount(), 3);

    // Closing keeps the rows.
    master.close();
    master.open();
    QCOMPARE(master.recordCount(), 3);
}

void TestRowTable::masterLinkAndChildIndex()
{
    RowTable master;
    defineFields(master);
    // Names the field that childPositions() groups by.
    master.setParentField(QStringLiteral("Parent"));
    master.open();
    const int a = addRow(master, 0, 1, QStringLiteral("A"));
    const int b = addRow(master, 0, 1, QStringLiteral("B"));
    const int a1 = addRow(master, master.rowId(a), 2, QStringLiteral("A1"));
    const int b1 = addRow(master, master.rowId(b), 2, QStringLiteral("B1"));
    const int a2 = addRow(master, master.rowId(a), 2, QStringLiteral("A2"));
    // The five rows stand at positions 0 to 4 in the order A, B, A1, B1, A2. A's children are thus
    // 2 and 4, and parent 0 collects the top rows 0 and 1.
    QCOMPARE(master.childPositions(master.rowId(a)), (std::vector<int>{a1, a2}));
    QCOMPARE(master.childPositions(0), (std::vector<int>{a, b}));

    // Moving a row to another parent moves it in the child index.
    QVERIFY(master.setValue(a2, master.fieldIndex(QStringLiteral("Parent")), master.rowId(b)));
    QCOMPARE(master.childPositions(master.rowId(a)), (std::vector<int>{a1}));
    QCOMPARE(master.childPositions(master.rowId(b)), (std::vector<int>{b1, a2}));

    master.setFilter(QStringLiteral("Level = 1"));
    master.setFiltered(true);
    RowTable detail;
    detail.cloneCursor(master);
    detail.setFilter(QStringLiteral("Level = 2"));
    detail.setFiltered(true);
    // The detail table shows rows whose Parent equals the Id of the master's current row, in
    // addition to its own filter. Moving the master's cursor is enough to change the list, with no
    // call on the detail table.
    detail.setMasterLink(&master, QStringLiteral("Id"), QStringLiteral("Parent"));
    QVERIFY(master.first());
    QCOMPARE(visibleNames(detail), QStringList{QStringLiteral("A1")});
    QVERIFY(master.next());
    QCOMPARE(visibleNames(detail), (QStringList{QStringLiteral("B1"), QStringLiteral("A2")}));
    // Field names are found without regard to case. Sorting by name puts A2, at position 4, before
    // B1, at position 3; without it the rows came in position order.
    detail.setIndexFieldNames(QStringLiteral("name"));
    QCOMPARE(visibleNames(detail), (QStringList{QStringLiteral("A2"), QStringLiteral("B1")}));
}

void TestRowTable::lookupKeyFollowsWrites()
{
    RowTable t;
    defineFields(t);
    const int parent = t.fieldIndex(QStringLiteral("Parent"));
    const int name = t.fieldIndex(QStringLiteral("Name"));
    // The parent seeds the hash and the name goes in with small letters, so keys that find()
    // treats as equal also hash alike.
    auto hashOf = [](qint64 p, const QString &n) { return qHash(n.toLower(), size_t(p)); };
    // The table hashes stored rows with this function, and find() hashes the wanted key. Both must
    // go through hashOf, or a row would be filed under one hash and searched under another.
    t.setLookupKey({QStringLiteral("Parent"), QStringLiteral("Name")}, [=](const RowTable &tb, int pos) {
        return hashOf(tb.intValue(pos, parent), tb.textValue(pos, name));
    });
    auto find = [&](qint64 p, const QString &n) {
        // The hash only narrows the search. Two keys can share one, so the row's real values
        // decide.
        return t.lookupByKey(hashOf(p, n), [&](int row) {
            return t.intValue(row, parent) == p && t.textValue(row, name).compare(n, Qt::CaseInsensitive) == 0;
        });
    };
    t.open();
    const int orders = addRow(t, 0, 1, QStringLiteral("Orders"));
    addRow(t, 0, 1, QStringLiteral("ORDERS"));
    // The first row with the key wins.
    QCOMPARE(find(0, QStringLiteral("orders")), orders);
    QCOMPARE(find(1, QStringLiteral("orders")), -1);

    // Orders leaves parent 0, and the second row, ORDERS, which stood behind it under the same
    // key, becomes the answer there. A lookup that kept only the first row of a key would lose it.
    QVERIFY(t.setValue(orders, parent, 1));
    QCOMPARE(find(1, QStringLiteral("orders")), orders);
    QCOMPARE(find(0, QStringLiteral("orders")), 1);

    // The same check for a write that goes through the cursor with edit and post instead of
    // setValue.
    QVERIFY(t.gotoPosition(orders));
    QVERIFY(t.edit());
    t.setFieldValue(name, QStringLiteral("Items"));
    t.post();
    QCOMPARE(find(1, QStringLiteral("orders")), -1);
    QCOMPARE(find(1, QStringLiteral("items")), orders);

    t.emptyTable();
    QCOMPARE(find(1, QStringLiteral("items")), -1);
}

void TestRowTable::lookupKeyOfManyRows_data()
{
    // Steps: "+N" appends a row named N ("+N*k" k of them), "p=N" renames
    // the row at position p, "-p" clears the name of row p, "#" empties.
    QTest::addColumn<int>("hashes");
    QTest::addColumn<QStringList>("steps");
    // In "moved into a chain" rows 0 to 49 are T and 50 to 99 are U. "75=T" leaves the first T at
    // 0, but "10=U" makes row 10 the first U in place of 50: a row that joins late can still come
    // first.
    const QList<QPair<const char *, QStringList>> scripts{
        {"many of one name", {"+T*3000", "+U", "+T*10"}},
        {"moved into a chain", {"+T*50", "+U*50", "75=T", "10=U", "99=T"}},
        {"head and tail leave", {"+T*20", "0=U", "19=U", "1=U", "0=T", "-18", "18=T"}},
        {"more come after the tail left", {"+T*3", "2=U", "+T", "0=U", "1=U"}},
        {"all leave and return", {"+T*5", "0=U", "1=U", "2=U", "3=U", "4=U", "2=T", "+T"}},
        {"emptied", {"+T*40", "#", "+U*3", "+T*3"}},
    };
    for (const auto &[name, steps] : scripts) {
        QTest::addRow("%s", name) << 0 << steps;
        // Every key under one hash: rows of other names share the chain.
        QTest::addRow("%s, one hash", name) << 1 << steps;
        // Hashes that differ only in high bits: every key probes from one slot.
        QTest::addRow("%s, one first slot", name) << 2 << steps;
    }
}

void TestRowTable::lookupKeyOfManyRows()
{
    QFETCH(int, hashes);
    QFETCH(QStringList, steps);
    RowTable t;
    defineFields(t);
    const int name = t.fieldIndex(QStringLiteral("Name"));
    auto hashOf = [hashes](QStringView n) {
        const size_t h = qHash(n.toString().toLower());
        // Mode 1 gives every name the hash 7. Mode 2 moves the hash up by 32 bits, so the low bits
        // are 0 for every name, while the | 1 keeps the result from becoming 0.
        return hashes == 0 ? h : hashes == 1 ? size_t(7) : (h | 1) << 32;
    };
    t.setLookupKey({QStringLiteral("Name")}, [=](const RowTable &tb, int pos) { return hashOf(tb.textView(pos, name)); });
    t.open();
    for (const QString &step : steps) {
        if (step == QLatin1String("#")) {
            t.emptyTable();
        } else if (step.startsWith(QLatin1Char('+'))) {
            // "+T*3000" splits into T and 3000; "+U" has one part and appends a single row.
            const QStringList parts = step.mid(1).split(QLatin1Char('*'));
            const int count = parts.size() > 1 ? parts[1].toInt() : 1;
            for (int i = 0; i < count; ++i)
                t.appendRow({{name, parts[0]}});
        } else if (step.startsWith(QLatin1Char('-'))) {
            QVERIFY(t.setValue(step.mid(1).toInt(), name, QVariant()));
        } else {
            const QStringList parts = step.split(QLatin1Char('='));
            QVERIFY(t.setValue(parts[0].toInt(), name, parts[1]));
        }
        // The first row of each name by a scan of the rows.
        for (const QString &n : {QStringLiteral("t"), QStringLiteral("U"), QStringLiteral("V")}) {
            // A plain scan gives the expected position after every step, so a broken index is
            // caught at the step that broke it. No script uses V, which must always give -1, and
            // "t" checks that case is ignored.
            int expected = -1;
            for (int p = 0; p < t.rowCount() && expected < 0; ++p)
                if (t.textValue(p, name).compare(n, Qt::CaseInsensitive) == 0)
                    expected = p;
            // Serves both forms of lookup. Guesses run from -1 to rowCount(), both outside the
            // rows, in steps of 1 near the ends and 37 between, which keeps the 3000-row script
            // quick: -1, 0, 1, 2, 3, 40, 77 and so on.
            auto match = [&](int row) { return t.textValue(row, name).compare(n, Qt::CaseInsensitive) == 0; };
            QCOMPARE(t.lookupByKey(hashOf(n), match), expected);
            // A guess of any row, of the key or not, gives the same answer.
            for (int guess = -1; guess <= t.rowCount(); guess += guess < 3 || guess > t.rowCount() - 4 ? 1 : 37)
                QCOMPARE(t.lookupByKey(guess, [&] { return hashOf(n); }, match), expected);
        }
    }
}

// A row written as typed cells holds what the variants of the same values
// give: texts into integer fields, integers into text fields, nulls,
// refused fields; also for the parent index and the lookup key.
void TestRowTable::typedCellsWriteAsVariants()
{
    using Cell = RowTable::RowCell;
    RowTable t;
    defineFields(t);
    const int id = t.fieldIndex(QStringLiteral("Id"));
    const int parent = t.fieldIndex(QStringLiteral("Parent"));
    const int level = t.fieldIndex(QStringLiteral("Level"));
    const int name = t.fieldIndex(QStringLiteral("Name"));
    const int flag = t.fieldIndex(QStringLiteral("Flag"));
    t.setParentField(QStringLiteral("Parent"));
    t.setLookupKey({QStringLiteral("Name")}, [=](const RowTable &tb, int pos) { return qHash(tb.textValue(pos, name)); });
    t.open();
    // Cells point at their texts: these outlive the writes.
    const QString a = QStringLiteral("A"), seven = QStringLiteral(" 7 "), word = QStringLiteral("seven"),
                  empty = QStringLiteral("");
    // Each case lists the same fields twice, as variants and as typed cells. Among them are a
    // number written as text, a word for an integer field, a write to Id and the field index -1.
    const QList<QPair<RowTable::RowValues, RowTable::RowCells>> cases{
        {{{parent, 3}, {name, a}}, {Cell::integer(parent, 3), Cell::text(name, a)}},
        {{{level, seven}, {name, 42}}, {Cell::text(level, seven), Cell::integer(name, 42)}},
        {{{level, word}, {flag, QVariant()}, {name, QVariant()}}, {Cell::text(level, word), Cell::null(flag), Cell::null(name)}},
        {{{level, empty}, {id, 99}, {-1, 1}, {name, empty}}, {Cell::text(level, empty), Cell::integer(id, 99), Cell::integer(-1, 1), Cell::text(name, empty)}},
    };
    for (const auto &[values, cells] : cases) {
        // Rows a and b are appended with their values; c and d are appended empty and filled
        // afterwards, so appending and overwriting are both compared. This a is a position and
        // hides the text of that name, which the cells still point at.
        const int a = t.appendRow(values);
        const int b = t.appendRow(cells);
        const int c = t.appendRow(), d = t.appendRow();
        // The results must agree too, as a refused field has to be reported alike in both forms.
        QCOMPARE(t.setValues(c, values), t.setValues(d, cells));
        for (int f = 0; f < t.fieldCount(); ++f) {
            // The table numbers its rows itself, so the ids differ between any two rows.
            if (f == id)
                continue;
            QCOMPARE(t.value(b, f), t.value(a, f));
            QCOMPARE(t.value(d, f), t.value(c, f));
            QCOMPARE(t.isNull(b, f), t.isNull(a, f));
        }
        // Rows without a parent are in no parent's list.
        const std::vector<int> children = t.isNull(a, parent) ? std::vector<int>() : std::vector<int>{a, b, c, d};
        QCOMPARE(t.childPositions(t.parentId(a)), children);
        const QString n = t.textValue(a, name);
        // The four rows hold the same name, and the lookup must return the first of them.
        QCOMPARE(t.lookupByKey(qHash(n), [&](int row) { return t.textValue(row, name) == n; }), a);
        // The next case expects only its own four rows in the child list and the lookup.
        t.emptyTable();
    }
}

void TestRowTable::rowWritesAtOnce()
{
    RowTable t;
    defineFields(t);
    const int id = t.fieldIndex(QStringLiteral("Id"));
    const int parent = t.fieldIndex(QStringLiteral("Parent"));
    const int level = t.fieldIndex(QStringLiteral("Level"));
    const int name = t.fieldIndex(QStringLiteral("Name"));
    t.setParentField(QStringLiteral("Parent"));
    t.open();
    addRow(t, 0, 1, QStringLiteral("A"));
    // The spies are attached after row A was added, so the counts below start at 0.
    QSignalSpy appended(&t, &RowTable::rowAppended);
    QSignalSpy changed(&t, &RowTable::valueChanged);

    // Three values in one call give one rowAppended and no valueChanged, and the new row is
    // already in its parent's child list.
    const int p = t.appendRow({{parent, 1}, {name, QStringLiteral("B")}, {level, 2}});
    QCOMPARE(p, 1);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(t.textValue(p, name), QStringLiteral("B"));
    QCOMPARE(t.intValue(p, level), qint64(2));
    QCOMPARE(t.childPositions(1), std::vector<int>{p});
    // The cursor stays where it was.
    QCOMPARE(t.currentPosition(), 0);

    // Refused values are left out; the others are written, each told.
    QVERIFY(!t.setValues(p, {{level, QStringLiteral("two")}, {id, 9}, {name, QStringLiteral("C")}, {parent, 0}}));
    // Of the four values, "two" is no number and Id cannot be written, so Level and Id both keep
    // their 2.
    QCOMPARE(t.intValue(p, level), qint64(2));
    QCOMPARE(t.rowId(p), qint64(2));
    QCOMPARE(t.textValue(p, name), QStringLiteral("C"));
    // Two writes succeeded, so two signals came, in the order of the given list. Argument 1 of the
    // signal is the field index.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(1).toInt(), name);
    QCOMPARE(changed.at(1).at(1).toInt(), parent);
    QVERIFY(t.childPositions(1).empty());
    // With Parent 0 the row leaves the list of parent 1 and joins row 0 among the top rows.
    QCOMPARE(t.childPositions(0), (std::vector<int>{0, p}));
    // The table has two rows, so position 5 does not exist and the call reports failure.
    QVERIFY(!t.setValues(5, {{name, QStringLiteral("D")}}));
}

void TestRowTable::valuesAndIds()
{
    RowTable t;
    defineFields(t);
    t.open();
    const int p = t.appendRow();
    QCOMPARE(t.rowId(p), qint64(1));
    // Flag was defined with a default and Name without one, so in an empty new row the first reads
    // 0 and the second is null.
    QCOMPARE(t.value(p, QStringLiteral("Flag")), QVariant(qint64(0))); // default
    QVERIFY(t.value(p, QStringLiteral("Name")).isNull());
    QVERIFY(!t.setValue(p, t.fieldIndex(QStringLiteral("Id")), 7));
    // Text is converted for an integer field where it can be: "one" is refused, "3" is stored as
    // the number 3.
    QVERIFY(!t.setValue(p, t.fieldIndex(QStringLiteral("Level")), QStringLiteral("one")));
    QVERIFY(t.setValue(p, t.fieldIndex(QStringLiteral("Level")), QStringLiteral("3")));
    QCOMPARE(t.value(p, QStringLiteral("Level")), QVariant(qint64(3)));
    // A long text is kept whole.
    const QString longName(300, QLatin1Char('x'));
    // Name was defined with size 120, and the 300 characters still come back complete.
    QVERIFY(t.setValue(p, t.fieldIndex(QStringLiteral("Name")), longName));
    QCOMPARE(t.textValue(p, t.fieldIndex(QStringLiteral("Name"))), longName);

    // A field added later holds its default in existing rows.
    t.close();
    t.addField({QStringLiteral("Extra"), {}, FieldKind::Text, 5, {}, QStringLiteral("False")});
    t.open();
    QCOMPARE(t.value(p, QStringLiteral("Extra")), QVariant(QStringLiteral("False")));

    // Ids keep counting after the table was emptied.
    t.emptyTable();
    QCOMPARE(t.rowCount(), 0);
    // Id 1 was used before the table was emptied and is not given out again, so an id kept from
    // earlier cannot hit a new row. Positions do start again at 0.
    QCOMPARE(t.rowId(t.appendRow()), qint64(2));
    QCOMPARE(t.positionOfId(1), -1);
    QCOMPARE(t.positionOfId(2), 0);
}

// A text field reads back what was written while it holds few distinct
// texts, when it comes to hold many, and after it is emptied: written by
// appends, by writes into earlier rows and by a default given to rows that
// exist.
void TestRowTable::textsOfFewAndManyValues()
{
    RowTable t;
    defineFields(t);
    const int name = t.fieldIndex(QStringLiteral("Name"));
    t.open();
    std::vector<QString> expected;
    // Compares the four ways to read a text with the expected list, including that a null stays
    // null.
    auto check = [&] {
        QCOMPARE(t.rowCount(), int(expected.size()));
        for (int p = 0; p < t.rowCount(); ++p) {
            QCOMPARE(t.isNull(p, name), expected[size_t(p)].isNull());
            QCOMPARE(t.textValue(p, name), expected[size_t(p)]);
            QCOMPARE(t.textView(p, name).toString(), expected[size_t(p)]);
            QCOMPARE(t.value(p, name), expected[size_t(p)].isNull() ? QVariant() : QVariant(expected[size_t(p)]));
        }
    };
    // Yields five distinct texts, T0 to T4, with a null at 3, 10, 17 and so on: text(4) is T4,
    // text(10) is null.
    auto text = [](int i) { return i % 7 == 3 ? QString() : QStringLiteral("T%1").arg(i % 5); };
    // The second round repeats everything on the emptied table, where leftovers of the first
    // round's texts would show.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            expected.push_back(text(i));
            t.appendRow({{name, expected.back()}});
        }
        check();
        // Many distinct texts, some into rows written before.
        for (int i = 0; i < 100; ++i) {
            const QString many = QStringLiteral("N%1").arg(i);
            // Every third text overwrites a row among the first 40: i = 42 puts N42 into row 2.
            // The others are appended, and i = 11 appends a null. A round ends with 106 rows.
            if (i % 3 == 0) {
                expected[size_t(i % 40)] = many;
                QVERIFY(t.setValue(i % 40, name, many));
            } else {
                expected.push_back(i % 10 == 1 ? QString() : many);
                t.appendRow({{name, expected.back()}});
            }
        }
        check();
        // Writes T1 again after many other texts have come in, so an early text must still be
        // stored and read correctly.
        QVERIFY(t.setValue(0, name, text(1)));
        expected[0] = text(1);
        check();
        t.emptyTable();
        expected.clear();
        check();
    }
    // A default given to existing rows that never had a value written.
    const int extra = t.addField({QStringLiteral("Extra"), {}, FieldKind::Text, 5, {}, {}});
    for (int i = 0; i < 3; ++i)
        t.appendRow();
    // setDefault counts for rows appended from now on: the three existing rows stay empty and the
    // fourth reads "False". A default passed to addField, in contrast, also shows in existing
    // rows.
    t.setDefault(extra, QStringLiteral("False"));
    t.appendRow();
    for (int p = 0; p < 4; ++p)
        QCOMPARE(t.textValue(p, extra), p < 3 ? QString() : QStringLiteral("False"));
}

void TestRowTable::controlsHoldBackNotifications()
{
    RowTable t;
    defineFields(t);
    t.open();
    QSignalSpy appended(&t, &RowTable::rowAppended);
    QSignalSpy changed(&t, &RowTable::valueChanged);
    QSignalSpy reset(&t, &RowTable::rowsReset);
    QSignalSpy enabled(&t, &RowTable::controlsEnabledChanged);

    addRow(t, 0, 1, QStringLiteral("A"));
    QCOMPARE(appended.count(), 1);
    // The calls nest, so two of them need two enableControls() before notifications start again.
    t.disableControls();
    t.disableControls();
    addRow(t, 0, 1, QStringLiteral("B"));
    t.setValue(0, t.fieldIndex(QStringLiteral("Flag")), 2);
    t.enableControls();
    QVERIFY(t.controlsDisabled());
    QCOMPARE(reset.count(), 0);
    t.enableControls();
    QVERIFY(!t.controlsDisabled());
    QCOMPARE(appended.count(), 1);
    QCOMPARE(changed.count(), 0);
    // The append and the write made meanwhile are not replayed one by one. A single rowsReset
    // stands for both, so a listener has to read the rows anew.
    QCOMPARE(reset.count(), 1);
    // Only the outermost pair is announced, false at the first disable and true at the last
    // enable; the inner calls send nothing.
    QCOMPARE(enabled.count(), 2);
    QCOMPARE(enabled.at(0).at(0).toBool(), false);
    QCOMPARE(enabled.at(1).at(0).toBool(), true);

    // A clone is told about writes through the master.
    RowTable clone;
    clone.cloneCursor(t);
    QSignalSpy cloneChanged(&clone, &RowTable::valueChanged);
    t.setValue(1, t.fieldIndex(QStringLiteral("Flag")), 3);
    QCOMPARE(cloneChanged.count(), 1);
}

QTEST_GUILESS_MAIN(TestRowTable)
#include "tst_rowtable.moc"
