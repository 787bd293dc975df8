// The change script of a viewer row, loaded from the example snapshots: the
// update's step for an object, and for a member of a table what the rebuild
// keeps or drops.
#include "update/objecttexts.h"

#include "catalog/sourceload.h"
#include "model/database.h"
#include "model/equality.h"
#include "model/table.h"
#include "viewer/viewerinfo.h"

#include <QtTest>

using namespace zemra;

class TestObjectTexts : public QObject
{
    Q_OBJECT
    viewer::TZemra_ViewerInfo viewer;

    // The row of "Table.Member" or "schema.Object".
    int RowOf(const QString &AType, const QString &AName) const
    {
        const viewer::RowTable *t = viewer.DataSets(0);
        for (int p = 0; p < t->rowCount(); ++p)
            for (int d = 0; d < viewer.Databases().Count(); ++d)
                if (model::TZemra_BaseItem *i = viewer.ObjectAt(p, d); i && !i->IsNull()) {
                    const model::TZemra_BaseItem *table = i->Table();
                    const QString name = table && table != i ? table->Name() + u'.' + i->Name() : i->NameFull();
                    if (i->ObjectTypeFieldValue() == AType && name == AName)
                        return p;
                }
        return -1;
    }

private slots:
    // The reference as the base: the base has Product.SupplierId, the
    // function fnSupplierName and the table Supplier that the current lacks.
    void initTestCase()
    {
        for (const char *file : {"shop-reference.zmx", "shop-base.zmx"}) {
            QString error;
            const catalog::TZemra_Source source{false,
                                                QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(file)};
            QVERIFY2(catalog::LoadSourceInto(viewer, source, {}, error), qPrintable(error));
        }
    }

    void changeScripts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("database"); // whose "Is Fact" cell is set first
        QTest::addColumn<QString>("fact");     // its value, or empty: left as loaded
        QTest::addColumn<QString>("contains"); // a text of the script, or empty: no script
        QTest::newRow("changed procedure") << "Procedure" << "dbo.spCloseOrder" << 1 << "" << "spCloseOrder";
        QTest::newRow("created procedure") << "Procedure" << "dbo.spAddOrder" << 1 << "" << "CREATE PROCEDURE";
        QTest::newRow("object only the base has") << "Function" << "dbo.fnSupplierName" << 1 << "" << "";
        QTest::newRow("marked factory, still kept") << "Function" << "dbo.fnSupplierName" << 1 << "True" << "";
        QTest::newRow("column of a kept table") << "Column" << "Supplier.Title" << 0 << "True" << "";
        // As loaded, the current cell of a row only the base has says False;
        // the rebuild goes by the base's cell.
        QTest::newRow("base-only factory column") << "Column" << "Product.SupplierId" << 1 << ""
                                                  << "DROP COLUMN SupplierId";
        QTest::newRow("base-only column, user's own") << "Column" << "Product.SupplierId" << 0 << "False" << "";
        QTest::newRow("base-only index") << "Index" << "Orders.IX_Orders_OrderDate" << 0 << "False"
                                         << "IX_Orders_OrderDate";
    }
    void changeScripts()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(int, database);
        QFETCH(QString, fact);
        QFETCH(QString, contains);
        const int row = RowOf(type, name);
        QVERIFY2(row >= 0, qPrintable(name));
        viewer::RowTable *t = viewer.DataSets(0);
        const int cell = viewer.RedirectField(database, viewer::iiIsFactory);
        const QVariant before = t->value(row, cell);
        if (!fact.isEmpty())
            QVERIFY(t->setValue(row, cell, fact));
        const update::ObjectTexts texts = update::ObjectTextsOf(viewer, row, 1);
        t->setValue(row, cell, before);
        QCOMPARE(texts.ChangeScript.isEmpty(), contains.isEmpty());
        QVERIFY2(texts.ChangeScript.contains(contains), qPrintable(texts.ChangeScript));
    }
};

QTEST_GUILESS_MAIN(TestObjectTexts)
#include "tst_objecttexts.moc"
