// The progress window: what a step shows, and how each way of closing or
// answering sets the stop flag.
#include "ui/progress/progress.h"

#include "model/table.h"

#include <QPushButton>
#include <QtTest>

using zemra::ui::TProgress;

class TestProgress : public QObject
{
    Q_OBJECT
private slots:
    void showsStep();
    void stopFlag_data();
    void stopFlag();
    void closeByUserEnablesBaseForm();
};

void TestProgress::showsStep()
{
    TProgress p;
    p.ResetGauge("Loading Shop", 40);
    QCOMPARE(p.actionText(), QString("Loading Shop"));
    QCOMPARE(p.countText(), QString("0/40"));
    zemra::model::TZemra_Table table;
    p.BetweenProcess(QString(), &table, nullptr, "sales", {"Orders", "Lines"}, 12);
    QVERIFY(p.isVisible());
    // An empty title keeps the last one.
    QCOMPARE(p.actionText(), QString("Loading Shop"));
    QCOMPARE(p.typeText(), QString("TZemra_Table"));
    QCOMPARE(p.ownerText(), QString("sales"));
    QCOMPARE(p.namesText(), QString("Orders,Lines"));
    QCOMPARE(p.countText(), QString("12/40"));
    // The class being read is named rather than the reader.
    p.BetweenProcess("Reading", &table, &zemra::model::TZemra_Table::StaticClass, QString(), {}, 50);
    QCOMPARE(p.actionText(), QString("Reading"));
    QCOMPARE(p.gaugeValue(), 50);
    QCOMPARE(p.gaugeMaximum(), 50);
}

// Steps: s = Stop Process, y = Yes, n = No, c = close by the user,
// e = Escape, f = closed by the program at the end of an operation,
// r = ResetGauge. shown: whether the window is still on the screen.
void TestProgress::stopFlag_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("asking");
    QTest::addColumn<bool>("shown");
    QTest::newRow("stop, yes") << "sy" << true << false << false;
    QTest::newRow("stop, no") << "sn" << false << false << true;
    QTest::newRow("stop, still asking") << "s" << false << true << true;
    QTest::newRow("title-bar close") << "c" << true << false << false;
    QTest::newRow("escape") << "e" << true << false << false;
    QTest::newRow("closed by the program") << "f" << false << false << false;
    QTest::newRow("reset clears a stop") << "syr" << false << false << false;
}

void TestProgress::stopFlag()
{
    QFETCH(QString, steps);
    QFETCH(bool, stop);
    QFETCH(bool, asking);
    QFETCH(bool, shown);
    TProgress p;
    p.ResetGauge("Work", 3);
    p.BetweenProcess(QString(), nullptr, nullptr, QString(), {}, 1);
    for (QChar c : steps) {
        switch (c.toLatin1()) {
        case 's':
            p.StopProcess_K->click();
            QVERIFY(!p.StopProcess_K->isEnabled());
            break;
        case 'y':
            p.Yes_K->click();
            break;
        case 'n':
            p.No_K->click();
            QVERIFY(p.StopProcess_K->isEnabled());
            break;
        case 'c':
            p.close();
            break;
        case 'e':
            QTest::keyClick(&p, Qt::Key_Escape);
            break;
        case 'f':
            p.Finish();
            break;
        case 'r':
            p.ResetGauge("Again", 3);
            break;
        }
    }
    QCOMPARE(p.StopProcess(), stop);
    QCOMPARE(p.isConfirmationShown(), asking);
    QCOMPARE(p.isVisible(), shown);
}

void TestProgress::closeByUserEnablesBaseForm()
{
    QWidget base;
    TProgress p;
    p.SetBaseForm(&base);
    base.setEnabled(false);
    p.BetweenProcess("Work", nullptr, nullptr, QString(), {}, 0);
    p.Finish();
    QVERIFY(!base.isEnabled());
    p.BetweenProcess("Work", nullptr, nullptr, QString(), {}, 0);
    p.close();
    QVERIFY(base.isEnabled());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
