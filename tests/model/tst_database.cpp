// Database items: connection strings built and taken apart, and what a
// snapshot keeps of them.
#include "model/database.h"
#include "model/snapshot.h"

#include <QtTest>

using namespace zemra::model;

// Checks how a database item and its connection string follow from each other. Strings are built
// from single values or from an item's own fields, searched and edited by key, and turned back
// into an item. Setters for single fields rebuild the string from the fields, while
// SetConnectionString keeps what it is given. The last test turns items into text, which must not
// contain the password, and reads a text that does contain one.
class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void classForm_data();
    void classForm();
    void instanceForm_data();
    void instanceForm();
    void parts_data();
    void parts();
    void fromConnectionString();
    void settersRebuildTheString();
    void passwordNeverWritten_data();
    void passwordNeverWritten();
};

void TestDatabase::classForm_data()
{
    QTest::addColumn<bool>("winUser");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("expected");
    // The provider "?" selects SQLOLEDB.1. With a Windows login the user and password pairs are
    // left out and Integrated Security takes their place.
    QTest::newRow("windows") << true << "" << "" << "?"
                             << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                "Initial Catalog=Shop;Data Source=SRV";
    QTest::newRow("sql login") << false << "app" << "pw" << "MSOLEDBSQL"
                               << "Provider=MSOLEDBSQL;Persist Security Info=True;Password=pw;User ID=app;"
                                  "Initial Catalog=Shop;Data Source=SRV";
}

void TestDatabase::classForm()
{
    QFETCH(bool, winUser);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, provider);
    QFETCH(QString, expected);
    QCOMPARE(TZemra_SQLServer::CreateConnectionString(winUser, user, password, QStringLiteral("SRV"),
                                                      QStringLiteral("Shop"), provider),
             expected);
}

void TestDatabase::instanceForm_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");
    // "?" means the item's own value. The item has neither user nor password, so the result is a
    // Windows login to its own database, Shop.
    QTest::newRow("item's own, windows") << "?" << "?" << "?"
                                         << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                            "Initial Catalog=Shop;Data Source=SRV";
    // Password comes before Persist Security Info here, the reverse of the order in classForm. The
    // strings are compared whole, so the two forms can't share expected texts.
    QTest::newRow("login") << "app" << "pw" << "Master"
                           << "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=app;"
                              "Initial Catalog=Master;Data Source=SRV";
    // A user alone is enough to drop Integrated Security. Without a password there is no Password
    // pair, and Persist Security Info turns False.
    QTest::newRow("user without password") << "app" << "" << "?"
                                           << "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=app;"
                                              "Initial Catalog=Shop;Data Source=SRV";
}

void TestDatabase::instanceForm()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    TZemra_SQLServer db(QStringLiteral("Shop"), QStringLiteral("SRV"), QString(), QString());
    QCOMPARE(db.CreateConnectionString(user, password, QStringLiteral("?"), database), expected);
}

void TestDatabase::parts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("replaced"); // by "X"
    QTest::addColumn<QString>("removed");
    // The key is passed with its equals sign and matched in any letter case, but the spelling in
    // the text is kept. Removal takes out the pair and leaves its semicolon, hence the two in
    // a=1;;b=2.
    QTest::newRow("middle") << "a=1;User ID=app;b=2" << "user id=" << "app" << "a=1;User ID=X;b=2" << "a=1;;b=2";
    QTest::newRow("last pair") << "a=1;Data Source=SRV" << "DATA SOURCE=" << "SRV" << "a=1;Data Source=X" << "a=1;";
    // Replacing an absent key changes nothing; the pair is not appended.
    QTest::newRow("absent") << "a=1" << "password=" << "" << "a=1" << "a=1";
}

void TestDatabase::parts()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, replaced);
    QFETCH(QString, removed);
    QCOMPARE(TZemra_SQLServer::GetConnectionStringPart(key, text), value);
    QCOMPARE(TZemra_SQLServer::ReplaceConnectionStringPart(text, key, QStringLiteral("X")), replaced);
    // A null replacement removes the whole pair, key included, instead of leaving a key with an
    // empty value.
    QCOMPARE(TZemra_SQLServer::ReplaceConnectionStringPart(text, key, QString()), removed);
}

void TestDatabase::fromConnectionString()
{
    const QString cs = QStringLiteral("provider=SQLOLEDB.1;PASSWORD=s3;user id=app;INITIAL CATALOG=Shop;data source=SRV");
    auto db = TZemra_SQLServer::CreateFromConnectionString(cs);
    QCOMPARE(db->Name(), QStringLiteral("Shop"));
    // The string names no schema, collation or version, so these three come from the item's
    // defaults.
    QCOMPARE(db->Schema(), QStringLiteral("dbo"));
    QCOMPARE(db->Server(), QStringLiteral("SRV"));
    QCOMPARE(db->UserId(), QStringLiteral("app"));
    QCOMPARE(db->Password(), QStringLiteral("s3"));
    // The source string is kept as it came, with its own key order and letter case, and is not
    // rebuilt from the parsed fields.
    QCOMPARE(db->ConnectionString(), cs);
    QCOMPARE(db->Collation(), QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"));
    QCOMPARE(db->AppVersion(), QStringLiteral(ZEMRA_VERSION_TEXT));
}

void TestDatabase::settersRebuildTheString()
{
    auto db = TZemra_SQLServer::CreateFromConnectionString(QStringLiteral("Provider=X;Initial Catalog=Shop"));
    // Rebuilding uses the item's fields and not the old text: the name Shop survives, but
    // Provider=X gives way to the default provider. With no user set, the result is a Windows
    // login.
    db->SetServer(QStringLiteral("Other"));
    QCOMPARE(db->ConnectionString(), QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;"
                                                    "Persist Security Info=False;Initial Catalog=Shop;Data Source=Other"));
    db->SetConnectionString(QStringLiteral("Provider=Y"));
    QCOMPARE(db->ConnectionString(), QStringLiteral("Provider=Y"));
    // The string was just Provider=Y, without a catalog. The new name can appear in it only if
    // SetName builds the string anew.
    db->SetName(QStringLiteral("Shop2"));
    QVERIFY(db->ConnectionString().contains(QLatin1String("Initial Catalog=Shop2")));
}

void TestDatabase::passwordNeverWritten_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("written");
    // The semicolon goes together with the pair, so no empty pair is left behind, unlike with
    // ReplaceConnectionStringPart.
    QTest::newRow("dialog form") << "Provider=SQLOLEDB.1;Persist Security Info=True;Password=se;User ID=app"
                                 << "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app";
    // The semicolon inside the quotes belongs to the value. Cutting at it would leave cret" of the
    // password in the written text.
    QTest::newRow("quoted value") << "Provider=P;Password=\"se;cret\";User ID=app" << "Provider=P;User ID=app";
    // In braces }} stands for one closing brace, so the value is a;}b and ends at the last brace,
    // not at the semicolon or the first brace.
    QTest::newRow("odbc braces") << "DRIVER={FreeTDS};PWD={a;}}b};UID=app" << "DRIVER={FreeTDS};UID=app";
    // The last pair has no semicolon of its own, so the one before it is removed.
    QTest::newRow("last pair") << "Provider=P;password=x" << "Provider=P";
    // White space before the opening quote must be skipped first; otherwise the value would seem
    // unquoted and end at the semicolon, leaving b" behind.
    QTest::newRow("tab before a quoted value") << "Provider=P;Password=\t\"a;b\";User ID=u;Data Source=s"
                                               << "Provider=P;User ID=u;Data Source=s";
}

void TestDatabase::passwordNeverWritten()
{
    QFETCH(QString, connection);
    QFETCH(QString, written);
    // The item also has a password of its own, so both the separate field and the one within the
    // connection string have to stay out of the text.
    TZemra_SQLServer db(QStringLiteral("Shop"), QStringLiteral("SRV"), QStringLiteral("app"), QStringLiteral("se"));
    db.SetConnectionString(connection);
    const QString text = db.ToString();
    QVERIFY(!text.contains(QLatin1String("Password=\"")));
    // The search includes both quotes of the attribute, so the written value must match as a
    // whole. It is escaped as attribute text is.
    QVERIFY(text.contains(QLatin1String("Connection=\"") + written.toHtmlEscaped() + u'"'));
    // A file that holds a password still gives it to the item.
    auto back = CreateFromText(QStringLiteral("<Fields><A Class=\"TZemra_SQLServer\" AppVersion=\"2.1.0.0\" "
                                              "Password=\"pw\" Connection=\"a=1;Password=pw\"/></Fields>"));
    // CreateFromText returns a base item, and the cast gives null for another class. The pointer
    // only borrows the item; back still owns it.
    auto *b = dynamic_cast<TZemra_SQLServer *>(back.get());
    QVERIFY(b);
    QCOMPARE(b->Password(), QStringLiteral("pw"));
    QCOMPARE(b->ConnectionString(), QStringLiteral("a=1;Password=pw"));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
