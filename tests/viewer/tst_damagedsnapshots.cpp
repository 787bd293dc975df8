// Damaged snapshots: random mutations of a valid one (fixed seed, bounded
// count) either load or fail with EZemra_Error; a loaded tree can be walked,
// scripted, compared, written again and shown by the viewer beside the
// intact one, as base and as current database.
#include "model/baseitem.h"
#include "model/classes.h"
#include "model/database.h"
#include "model/equality.h"
#include "model/snapshot.h"
#include "viewer/viewerinfo.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace zemra::model;

namespace {

QString exampleText()
{
    QFile f(QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), b.size() / 2);
}

// Every item's readers and writers, and equality with a second tree.
void exercise(const TZemra_BaseItem *AItem, const TZemra_BaseItem *AOther, int &ACount)
{
    ++ACount;
    (void)AItem->NameFullBracket();
    (void)AItem->SQL_Create();
    (void)AItem->SQL_Drop();
    (void)AItem->SQL_Add();
    (void)AItem->SQL_AfterCreate();
    (void)AItem->SQL_BeforeDrop();
    (void)AItem->SQL_AfterAdd();
    (void)AItem->SQL_DropForUpdate();
    (void)AItem->SQL_AddForUpdate();
    (void)AItem->GetToString_FixedFields();
    if (AOther)
        (void)AItem->IsEqualTo(AOther);
    for (int i = 0; i < AItem->Count(); ++i)
        if (const TZemra_BaseItem *c = AItem->Items(i))
            exercise(c, AOther ? AOther->Items(i) : nullptr, ACount);
}

const char *const kOddValues[] = {"", "-1", "2147483647", "-2147483648", "99999999999", "T", "x", "0",
                                  "TZemra_Table,dbo.Customer", "TZemra_Column,", ",", "]'\"", "4097"};

QString mutate(const QString &AText, QRandomGenerator &ARnd)
{
    QString t = AText;
    const int kinds = 1 + ARnd.bounded(3);
    for (int k = 0; k < kinds; ++k) {
        const qsizetype n = t.size();
        if (n == 0)
            break;
        const qsizetype at = ARnd.bounded(n);
        switch (ARnd.bounded(8)) {
        case 0: // truncate
            t.truncate(at);
            break;
        case 1: // delete a span
            t.remove(at, ARnd.bounded(200));
            break;
        case 2: // duplicate a span (often an element into itself)
            t.insert(at, t.mid(ARnd.bounded(n), ARnd.bounded(400)));
            break;
        case 3: { // another class for one element
            const qsizetype c = t.indexOf(QLatin1String("Class=\""), at);
            if (c >= 0) {
                const qsizetype e = t.indexOf(u'"', c + 7);
                const auto &classes = Zemra_Classes();
                const TZemra_ItemClass *cls = classes[size_t(ARnd.bounded(int(classes.size())))];
                if (e > c && cls)
                    t.replace(c + 7, e - c - 7, cls->Name());
            }
            break;
        }
        case 4: { // an odd value for one attribute
            const qsizetype q = t.indexOf(QLatin1String("=\""), at);
            if (q >= 0) {
                const qsizetype e = t.indexOf(u'"', q + 2);
                const QString v = QString::fromLatin1(kOddValues[ARnd.bounded(int(std::size(kOddValues)))]);
                if (e > q)
                    t.replace(q + 2, e - q - 2, QString(v).replace(u'"', QLatin1String("&quot;")));
            }
            break;
        }
        case 5: { // a huge value for one attribute
            const qsizetype q = t.indexOf(QLatin1String("=\""), at);
            if (q >= 0)
                t.insert(q + 2, QString(100000 + ARnd.bounded(100000), QLatin1Char("0A9F"[ARnd.bounded(4)])));
            break;
        }
        case 6: // one character changed
            t[at] = QChar(char16_t(ARnd.bounded(0x20, 0x7F)));
            break;
        case 7: { // an element taken out of its place
            const qsizetype a = t.indexOf(QLatin1String("<A "), at);
            const qsizetype b = t.indexOf(QLatin1String("</A>"), a + 1);
            if (a >= 0 && b > a)
                t.remove(a, b + 4 - a);
            break;
        }
        }
    }
    return t;
}

// The two trees in the viewer, the first as the base; false when a tree
// is no database.
bool view(std::unique_ptr<TZemra_BaseItem> ABase, std::unique_ptr<TZemra_BaseItem> ACurrent)
{
    auto asDb = [](std::unique_ptr<TZemra_BaseItem> &AItem) {
        auto *db = dynamic_cast<TZemra_Database *>(AItem.get());
        if (db)
            AItem.release();
        return std::unique_ptr<TZemra_Database>(db);
    };
    std::unique_ptr<TZemra_Database> base = asDb(ABase), current = asDb(ACurrent);
    if (!base || !current)
        return false;
    zemra::viewer::TZemra_ViewerInfo viewer;
    TZemra_Database *cur = current.get();
    if (viewer.AddDatabase(std::move(base)) != 0 || !viewer.ReLoadBaseDatabase())
        return false;
    if (viewer.AddDatabase(std::move(current)) != 1 || !viewer.LoadDatabase(cur))
        return false;
    viewer.RemoveDatabase(1);
    return true;
}

} // namespace

class TestDamagedSnapshots : public QObject
{
    Q_OBJECT

private slots:
    void mutatedSnapshots_loadOrFailCleanly();
};

void TestDamagedSnapshots::mutatedSnapshots_loadOrFailCleanly()
{
    const QString text = exampleText();
    QVERIFY(!text.isEmpty());
    const std::unique_ptr<TZemra_BaseItem> original = CreateFromText(text);
    QVERIFY(original);
    QRandomGenerator rnd(20261231);
    int loaded = 0, failed = 0;
    for (int round = 0; round < 600; ++round) {
        const QString t = mutate(text, rnd);
        try {
            std::unique_ptr<TZemra_BaseItem> tree = CreateFromText(t);
            if (!tree)
                continue;
            int n = 0;
            {
                TZemra_EqualityCache cache;
                exercise(tree.get(), original.get(), n);
            }
            QVERIFY(n > 0);
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            tree->SaveToStream(buf);
            // What was written reads again into a tree with the same text.
            std::unique_ptr<TZemra_BaseItem> again = CreateFromBytes(buf.data());
            QVERIFY2(again, qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(again->ToString(), tree->ToString());
            if (rnd.bounded(2))
                view(CreateFromText(text), std::move(again));
            else
                view(std::move(again), CreateFromText(text));
            ++loaded;
        } catch (const EZemra_Error &) {
            ++failed;
        }
    }
    // Both outcomes were reached, so the mutations test something.
    QVERIFY(loaded > 0);
    QVERIFY(failed > 0);
}

QTEST_GUILESS_MAIN(TestDamagedSnapshots)
#include "tst_damagedsnapshots.moc"
