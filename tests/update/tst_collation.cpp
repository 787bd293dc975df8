// The collation change: only a name that the server lists reaches the
// statement, on the master database; the item follows on success.
#include "support/trees.h"
#include "update/collation.h"

#include "db/fakeconnection.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;

// Checks the question and notice texts of a collation change, then the change itself against a
// fake server. UpdateCollation first looks the name up in the server's list and only then sends
// the ALTER DATABASE statement. Failure comes back as false with a text in error, and the tree's
// collation must then be unchanged.
class TestCollation : public QObject
{
    Q_OBJECT
private slots:
    void texts();
    void listedNameIsApplied();
    void unlistedNamesAreRefused_data();
    void unlistedNamesAreRefused();
    void serverErrorIsReturned();
};

void TestCollation::texts()
{
    auto db = NewDatabase(QStringLiteral("Shop"));
    db->SetServer(QStringLiteral("S1"));
    db->SetCollation(QStringLiteral("Latin1_General_CI_AS"));
    QCOMPARE(CollationQuestion(*db, QStringLiteral("Arabic_CI_AS")),
             QStringLiteral("Really should update collation of \"S1.Shop\" database?\r\n\r\n"
                            "Current collation is: Latin1_General_CI_AS\r\nNew collation will be: Arabic_CI_AS\r\n"));
    // One name is enough here, since the notice is for the case where the current and the new
    // collation are equal.
    QCOMPARE(CollationNothingDone(QStringLiteral("Arabic_CI_AS")),
             QStringLiteral("Nothing done!\r\n\r\nBoth clllation are: Arabic_CI_AS"));
}

void TestCollation::listedNameIsApplied()
{
    db::FakeServer server;
    server.SetStrict(true);
    // The request is in lower case and the server answers Arabic_CI_AS; it is this returned
    // spelling that goes into the ALTER statement and into the tree.
    server.On("SELECT name FROM ::fn_helpcollations() WHERE name = N'arabic_ci_as'")
        .Returns("name", {{"Arabic_CI_AS"}});
    server.On("ALTER DATABASE [Shop] COLLATE Arabic_CI_AS");
    auto db = NewDatabase(QStringLiteral("Shop"));
    QString error;
    QVERIFY(UpdateCollation(*db, QStringLiteral("arabic_ci_as"), error));
    QCOMPARE(error, QString());
    QCOMPARE(db->Collation(), QStringLiteral("Arabic_CI_AS"));
    const QStringList opens = server.Trace().filter(QRegularExpression(QStringLiteral("^open")));
    // One open per statement, both on Master although the tree's database is Shop.
    QCOMPARE(opens, QStringList({"open Master", "open Master"}));
    QCOMPARE(db->SQLSaver().Count(), 2);
}

void TestCollation::unlistedNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("listed"); // what the server answers, empty: no row
    QTest::newRow("not listed") << "Klingon_CI_AS" << "";
    QTest::newRow("statement inside") << "Latin1_General_CI_AS; DROP DATABASE [Shop]" << "";
    QTest::newRow("bracketed") << "[Latin1_General_CI_AS]" << "";
    // Being listed is not sufficient: the name stands unquoted after COLLATE, so one with a space
    // is refused even when the server returns it.
    QTest::newRow("listed but not plain") << "Odd Name" << "Odd Name";
    QTest::newRow("empty") << "" << "";
}

void TestCollation::unlistedNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, listed);
    db::FakeServer server;
    // An empty cell has to become a result without rows; a row holding an empty string would be a
    // different answer.
    server.OnContains("fn_helpcollations()").Returns("name", listed.isEmpty() ? QList<QVariantList>{}
                                                                              : QList<QVariantList>{{listed}});
    auto db = NewDatabase(QStringLiteral("Shop"));
    const QString before = db->Collation();
    QString error;
    QVERIFY(!UpdateCollation(*db, name, error));
    QVERIFY(error.contains(QLatin1String("not a collation that the server offers")));
    QCOMPARE(db->Collation(), before);
    // The refusal must come before the change is sent, so no statement received may contain ALTER
    // DATABASE, whatever lookups were made.
    for (const QString &s : server.Statements())
        QVERIFY2(!s.contains(QLatin1String("ALTER DATABASE")), qPrintable(s));
}

void TestCollation::serverErrorIsReturned()
{
    db::FakeServer server;
    // The lookup succeeds, so the error can come only from the ALTER statement.
    server.OnContains("fn_helpcollations()").Returns("name", {{"Arabic_CI_AS"}});
    server.OnContains("ALTER DATABASE")
        .Fails("The database could not be exclusively locked to perform the operation.", 5030);
    auto db = NewDatabase(QStringLiteral("Shop"));
    const QString before = db->Collation();
    QString error;
    QVERIFY(!UpdateCollation(*db, QStringLiteral("Arabic_CI_AS"), error));
    QCOMPARE(error, QStringLiteral("The database could not be exclusively locked to perform the operation."));
    QCOMPARE(db->Collation(), before);
    // The failed ALTER is the last log record and is marked as an error, though the caller gets
    // only false and the text.
    QCOMPARE(db->SQLSaver().Last()->State(), db::srsError);
}

QTEST_GUILESS_MAIN(TestCollation)
#include "tst_collation.moc"
