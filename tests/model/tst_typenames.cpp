// Names of user-defined types in column statements: a name that is no
// regular identifier is bracketed, so that it cannot change the statement.
#include "model/baseitems.h"
#include "model/column.h"
#include "model/table.h"
#include "model/userdatatype.h"

#include <QtTest>

using namespace zemra::model;

// Builds a table with one column of a user-defined type and compares both the column's type text
// and its whole ALTER TABLE statement with the expected spelling. Qt Test calls the test slot once
// for each row of the data slot, and each call builds its own type, table and column, so rows do
// not affect each other.
class TestTypeNames : public QObject
{
    Q_OBJECT
private slots:
    void userTypeInColumnStatements_data();
    void userTypeInColumnStatements();
};

void TestTypeNames::userTypeInColumnStatements_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("typeText");
    QTest::newRow("regular") << QStringLiteral("Phone") << QStringLiteral("Phone");
    QTest::newRow("blank") << QStringLiteral("My Phone") << QStringLiteral("[My Phone]");
    // Inside brackets a closing bracket is doubled, so the ] after P becomes ]] and the name ends
    // at the final ]. Opening brackets stay single.
    QTest::newRow("bracket and statement") << QStringLiteral("P] NULL; DROP TABLE [dbo].[T]; --")
                                           << QStringLiteral("[P]] NULL; DROP TABLE [dbo]].[T]]; --]");
    QTest::newRow("quote") << QStringLiteral("O'Brien") << QStringLiteral("[O'Brien]");
}

void TestTypeNames::userTypeInColumnStatements()
{
    QFETCH(QString, typeName);
    QFETCH(QString, typeText);
    auto type = TZemra_UserDefinedDataType::Create(typeName, QStringLiteral("dbo"), s_dt_VarChar, 20, 0, true,
                                                   nullptr, nullptr);
    auto table = TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("T"), QStringLiteral("dbo"));
    table->CreateEmptyGroups();
    auto *c = table->Columns()->AddNew<TZemra_Column>(QStringLiteral("c"));
    // The type is declared before the table and so outlives it; the raw pointer given to the
    // column stays valid throughout.
    c->SetUDDataType(type.get());
    QCOMPARE(c->DataType(), typeText);
    QCOMPARE(c->GetSQL_Add(), QStringLiteral(" ALTER TABLE [dbo].[T] ADD [c] ") + typeText + QStringLiteral(" NULL"));
}

QTEST_GUILESS_MAIN(TestTypeNames)
#include "tst_typenames.moc"
