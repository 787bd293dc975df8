// Auxiliary information read from its stored text: every entry in order,
// repeated DoInNewTran entries (letter case of A to Z ignored) kept once,
// also for texts of tens of thousands of entries.
#include "model/auxiliaryinfo.h"
#include "model/snapshot.h"

#include <QtTest>

using namespace zemra::model;

class TestAuxiliaryText : public QObject
{
    Q_OBJECT
private slots:
    void entriesRead_data();
    void entriesRead();
};

void TestAuxiliaryText::entriesRead_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    for (int n : {3, 20000}) {
        QTest::addRow("DoInNewTran %d", n) << int(TZemra_AuxiliaryKind::DoInNewTran) << n;
        QTest::addRow("DoNotUpdate %d", n) << int(TZemra_AuxiliaryKind::DoNotUpdate) << n;
        QTest::addRow("DoAfterUpdate %d", n) << int(TZemra_AuxiliaryKind::DoAfterUpdate) << n;
    }
}

void TestAuxiliaryText::entriesRead()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    const auto k = TZemra_AuxiliaryKind(kind);
    // count entries, then the same ones again in upper case; one name holds
    // characters that are stored escaped.
    auto nameOf = [](int i) { return i == 1 ? QStringLiteral("a\"b&c") : QStringLiteral("t%1").arg(i); };
    auto att = [](QString &AText, const QString &AName, const QString &AValue) {
        AText += u' ' + AddAttToText(QString(), AName, AValue);
    };
    QString text = QStringLiteral("No=\"7\" Count=\"%1\"").arg(2 * count);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i) {
            const int at = round * count + i;
            const QString name = round ? nameOf(i).toUpper() : nameOf(i);
            if (k == TZemra_AuxiliaryKind::DoAfterUpdate) {
                att(text, u'S' + QString::number(at), StrHex(name, true));
                continue;
            }
            att(text, u'N' + QString::number(at), name);
            att(text, u'O' + QString::number(at), QStringLiteral("dbo"));
            if (k == TZemra_AuxiliaryKind::DoNotUpdate)
                att(text, u'C' + QString::number(at), QStringLiteral("c%1").arg(at));
        }
    std::unique_ptr<TZemra_AuxiliaryInfo> info = TZemra_AuxiliaryInfo::Create(k);
    info->SetFromString_FixedFields(QLatin1String("<A ") + text + QLatin1String("></A>"));

    // The same text comes back, less the repeated entries of DoInNewTran,
    // whose writer puts N before O as the text above does.
    QString expected = text;
    if (k == TZemra_AuxiliaryKind::DoInNewTran) {
        expected = QStringLiteral("No=\"7\" Count=\"%1\"").arg(count);
        for (int i = 0; i < count; ++i) {
            att(expected, u'N' + QString::number(i), nameOf(i));
            att(expected, u'O' + QString::number(i), QStringLiteral("dbo"));
        }
    }
    QCOMPARE(info->OrderNo(), 7);
    QCOMPARE(info->GetToString_FixedFields(), expected);
}

QTEST_GUILESS_MAIN(TestAuxiliaryText)
#include "tst_auxiliarytext.moc"
