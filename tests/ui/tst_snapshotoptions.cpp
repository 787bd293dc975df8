// The Save Snapshot option list and the proposed snapshot file name.
#include "ui/snapshotoptions.h"
#include "ui/zemra_main.h"

#include <QtTest>

using zemra::ui::TZemra_Main;
using zemra::ui::TZemra_SnapshotOptions;
using Opt = TZemra_SnapshotOptions::Option;

// Checks as text "All Filtered Selected", 1 = checked; enabled states the same way.
static QString checks(const TZemra_SnapshotOptions &o)
{
    // One string per state lets a single QCOMPARE show all three options at once: "011" means All
    // is unchecked while Filtered and Selected are checked. int() turns each bool into the digit 0
    // or 1.
    return QStringLiteral("%1%2%3").arg(int(o.isChecked(Opt::All))).arg(int(o.isChecked(Opt::Filtered)))
        .arg(int(o.isChecked(Opt::Selected)));
}
static QString enabled(const TZemra_SnapshotOptions &o)
{
    return QStringLiteral("%1%2%3").arg(int(o.isOptionEnabled(Opt::All)))
        .arg(int(o.isOptionEnabled(Opt::Filtered))).arg(int(o.isOptionEnabled(Opt::Selected)));
}

class TestSnapshotOptions : public QObject
{
    Q_OBJECT
private slots:
    void startState();
    void rules_data();
    void rules();
    void userClickOnAllNeedsPartialSave();
    void fileName_data();
    void fileName();
};

void TestSnapshotOptions::startState()
{
    TZemra_SnapshotOptions o;
    QCOMPARE(o.count(), 3);
    QCOMPARE(o.item(0)->text(), QString("All"));
    QCOMPARE(o.item(1)->text(), QString("Filtered"));
    QCOMPARE(o.item(2)->text(), QString("Selected (without regard to Filter)"));
    // Only All starts checked. The enabled string on the next line reads the same, so the two part
    // options can't be switched until All is unchecked.
    QCOMPARE(checks(o), QString("100"));
    QCOMPARE(enabled(o), QString("100"));
}

// Each step is "<option><+|->"; after all steps the checks and enabled
// states must read as given.
void TestSnapshotOptions::rules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("enabledStates");

    QTest::newRow("uncheck All checks and enables both") << QStringList{"A-"} << "011" << "111";
    QTest::newRow("check All again clears and disables both")
        << QStringList{"A-", "A+"} << "100" << "100";
    QTest::newRow("uncheck Filtered keeps Selected") << QStringList{"A-", "F-"} << "001" << "111";
    // Traced: "A-" gives 011, "F-" gives 001, and "S-" would leave nothing checked, so Filtered
    // comes back and the result is 010. At least one option stays checked.
    QTest::newRow("uncheck the last one checks the other again")
        << QStringList{"A-", "F-", "S-"} << "010" << "111";
    // The mirror case: "A-" gives 011, "S-" gives 010, and "F-" brings Selected back as 001. The
    // rule holds in either order.
    QTest::newRow("uncheck Selected while Filtered unchecked")
        << QStringList{"A-", "S-", "F-"} << "001" << "111";
    QTest::newRow("both again after re-check") << QStringList{"A-", "F-", "F+"} << "011" << "111";
}

void TestSnapshotOptions::rules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, checked);
    QFETCH(QString, enabledStates);
    // Each data row gets a new widget, so its steps start from 100 and don't depend on the rows
    // before.
    TZemra_SnapshotOptions o;
    for (const QString &s : steps) {
        // A step is read by position: the first character picks the option and the second the new
        // state. A letter other than A or F counts as Selected, so "F-" means Filtered off.
        const Opt opt = s[0] == 'A' ? Opt::All : s[0] == 'F' ? Opt::Filtered : Opt::Selected;
        // These steps go through setChecked without enabling part saves first, and "A-" still
        // takes effect. The part save condition therefore concerns the user's click, tested below,
        // not calls from code.
        o.setChecked(opt, s[1] == '+');
    }
    QCOMPARE(checks(o), checked);
    QCOMPARE(enabled(o), enabledStates);
}

// A click on the check of "All" takes effect only once part saves exist.
void TestSnapshotOptions::userClickOnAllNeedsPartialSave()
{
    TZemra_SnapshotOptions o;
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QVERIFY(!o.isPartialSaveAvailable());
    // The item rectangle is in viewport coordinates, which is why the clicks below go to
    // o.viewport() and not to the list widget itself.
    const QRect r = o.visualItemRect(o.item(0));
    QStyleOptionViewItem opt;
    opt.rect = r;
    // The style has to be told that the item has a check box. The indicator's place then comes
    // from the style in use, so no pixel offsets are fixed here.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = o.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &o);
    QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(checks(o), QString("100"));

    o.setPartialSaveAvailable(true);
    // The same click at the same point now works: All goes off and both part options come on, just
    // as the step "A-" does in rules().
    QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(checks(o), QString("011"));
}

void TestSnapshotOptions::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("expected");
    // 31 January 2024 at 15:02 becomes 20240131 and 1502, joined to the name with underscores.
    QTest::newRow("afternoon") << "Sales" << QDateTime(QDate(2024, 1, 31), QTime(15, 2))
                               << "Sales_20240131_1502.zmx";
    // Month 3, day 2 and hour 9 are padded to two digits, giving 20240302 and 0905. Without the
    // padding the names would differ in length and not sort by time.
    QTest::newRow("morning, 24-hour") << "Shop" << QDateTime(QDate(2024, 3, 2), QTime(9, 5))
                                      << "Shop_20240302_0905.zmx";
}

void TestSnapshotOptions::fileName()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, at);
    QFETCH(QString, expected);
    QCOMPARE(TZemra_Main::SnapshotFileName(name, at), expected);
}

QTEST_MAIN(TestSnapshotOptions)
#include "tst_snapshotoptions.moc"
