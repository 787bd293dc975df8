// Quoting of names and literals: what reaches a statement from outside.
#include "db/sqltext.h"

#include <QTest>

using namespace zemra::sql;

// Runs four quoting functions over one table of texts. Each row holds an input with its expected
// bracketed, literal and bare-or-bracketed forms, and quoting() compares the results with them.
// The N literal has no column, because it has to equal the plain literal with N in front.
class TestSqlText : public QObject
{
    Q_OBJECT
private slots:
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bracketed");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("bareOrBracketed");
        QTest::newRow("plain") << "Orders" << "[Orders]" << "'Orders'" << "Orders";
        // Brackets double only the closing bracket, so a]b becomes [a]]b]. In the literal it stays
        // single.
        QTest::newRow("closing bracket") << "a]b" << "[a]]b]" << "'a]b'" << "[a]]b]";
        QTest::newRow("quote") << "O'Hara" << "[O'Hara]" << "'O''Hara'" << "[O'Hara]";
        QTest::newRow("statement inside") << "x]; DROP TABLE t; --" << "[x]]; DROP TABLE t; --]"
                                          << "'x]; DROP TABLE t; --'" << "[x]]; DROP TABLE t; --]";
        QTest::newRow("blank") << "Order Lines" << "[Order Lines]" << "'Order Lines'" << "[Order Lines]";
        // An empty text keeps its delimiters in all forms; left bare it would vanish from the
        // statement.
        QTest::newRow("empty") << "" << "[]" << "''" << "[]";
        QTest::newRow("digit first") << "1st" << "[1st]" << "'1st'" << "[1st]";
        QTest::newRow("reserved word") << "Order" << "[Order]" << "'Order'" << "[Order]";
        QTest::newRow("reserved word, any case") << "lineno" << "[lineno]" << "'lineno'" << "[lineno]";
        QTest::newRow("reserved with underscore") << "identity_insert" << "[identity_insert]"
                                                  << "'identity_insert'" << "[identity_insert]";
        // Reserved words count only as whole words: Order is bracketed, OrderNo stays bare.
        QTest::newRow("word holding a reserved word") << "OrderNo" << "[OrderNo]" << "'OrderNo'" << "OrderNo";
        QTest::newRow("non-Latin letters") << QString::fromUtf8("مشتری") << QString::fromUtf8("[مشتری]")
                                           << QString::fromUtf8("'مشتری'") << QString::fromUtf8("مشتری");
        // The signs #, _ and $ do not force brackets, unlike the blank and the leading digit
        // above.
        QTest::newRow("temp and variable signs") << "#T_1$" << "[#T_1$]" << "'#T_1$'" << "#T_1$";
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, bracketed);
        QFETCH(QString, literal);
        QFETCH(QString, bareOrBracketed);
        QCOMPARE(BracketName(text), bracketed);
        QCOMPARE(QuotedLiteral(text), literal);
        QCOMPARE(QuotedNLiteral(text), QLatin1Char('N') + literal);
        QCOMPARE(BareOrBracketed(text), bareOrBracketed);
    }
};

QTEST_APPLESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
