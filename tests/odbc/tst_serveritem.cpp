// The SQL Server item through the FreeTDS driver against the loopback TDS
// server: connection strings as the program stores them, credentials,
// results, parameters, errors, transactions, stopping, the worker thread,
// scripts, and the password kept out of everything the user sees.
#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "db/sqlthread.h"
#include "model/database.h"

#include "tds/tdsfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace zemra::db;
using namespace zemra::model;
using namespace zemra::tds;

namespace {

// Runs the SQL Server item end to end and checks both sides of the wire: what the caller gets back
// or finds in the item's log, and which requests the loopback server recorded. One fixture server
// serves the whole class, and its record is cleared before each test call, so counts of logins and
// batches belong to the current data row alone. A test usually adds reply rules, creates an item,
// runs statements and then compares the server's requests with the log. Two tests start servers of
// their own, because they need another password or have to take the server down.
const QString kUser = QStringLiteral("app");
// The wrong passwords in credentials_data() share a stem with this one, so credentials() can
// search for tried and right passwords with a single substring. Keep that stem when changing
// either.
const QString kPassword = QStringLiteral("Kh4ne-Sec!");

// Persian (with a zero-width non-joiner and Persian digits) and Arabic.
const QString kPersian = QString::fromUtf8("سلام دنیا، می‌خواهم ۱۴۰۳");
const QString kArabic = QString::fromUtf8("مرحبا بالعالم");

} // namespace

// The functions before the private slots are helpers that Qt Test does not run by itself. Among
// the slots, one ending in _data supplies the rows for the slot of the same name.
class TestServerItem : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    // SQL Server writes an address as host,port with a comma. The port is asked from the fixture
    // on each call, not fixed here.
    QString DataSource() const { return QStringLiteral("127.0.0.1,%1").arg(server->port()); }
    // The form the program stores.
    QString Stored(const QString &password = kPassword, const QString &user = kUser,
                   const QString &database = QStringLiteral("Shop")) const
    {
        // The fixture takes user, database and password in this order, while this wrapper takes
        // the password first. Mind the swap when adding arguments: all three are strings, so the
        // compiler does not notice a mix-up.
        return server.Stored(user, database, password);
    }
    std::unique_ptr<TZemra_SQLServer> Item(const QString &connectionString = {}) const
    {
        // An empty argument stands for the default stored string, so an empty connection string
        // can not be tested through this helper.
        return TZemra_SQLServer::CreateFromConnectionString(connectionString.isEmpty() ? Stored()
                                                                                       : connectionString);
    }
    // Holds the texts of plain batches in the order they arrived. A statement with bound
    // parameters arrives as an RPC request and does not show up here.
    QStringList Batches() const
    {
        QStringList r;
        for (const Request &q : server.Sent(RequestKind::Batch))
            r << q.text;
        return r;
    }
    // Counterpart of Batches() on the client side: the commands in the item's log, in log order,
    // so that both lists can be compared directly.
    static QStringList Commands(const TSQLSaver &log)
    {
        QStringList r;
        for (int i = 0; i < log.Count(); ++i)
            r << CommandOf(log.Items(i));
        return r;
    }
    // Lines are joined with CRLF, the line end that the expected batch texts use, so a logged
    // command of several lines compares equal to the batch sent.
    static QString CommandOf(const TSQLSaverRec *rec) { return rec->CommandLines().join(QStringLiteral("\r\n")); }
    // Turns the outcome into one string: the message of an EDbError, or a marker when nothing was
    // thrown. The marker keeps success apart from an error with an empty message. Exceptions of
    // other types pass through and fail the test.
    static QString ErrorOf(const std::function<void()> &run)
    {
        try {
            run();
        } catch (const EDbError &e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Only these two databases are given to the server, which is why a login to "Nowhere" is
        // expected to fail in credentials(). If the start fails, Qt Test skips the test slots.
        QVERIFY2(server.Start(kUser, kPassword, {"master", "Shop"}, error), qPrintable(error));
    }
    void init()
    {
        // Qt Test calls init() before every data row as well, so checks such as "exactly one
        // login" do not count the requests of earlier rows.
        server.Clear();
    }
    void cleanupTestCase() { server.Stop(); }

    void connectionStringsAreAccepted_data()
    {
        // The rows contain the server's actual port. This works because Qt Test calls the _data
        // slots after initTestCase(), when the server is already running.
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("stored form") << Stored();
        QTest::newRow("keys in other case and order")
            << QStringLiteral("data source=%1;initial catalog=Shop;password=%2;user id=%3;provider=SQLOLEDB.1")
                   .arg(DataSource(), kPassword, kUser);
        QTest::newRow("quoted values, connect timeout")
            << QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=\"%1\";Password='%2';"
                              "Initial Catalog=Shop;Data Source=%3;Connect Timeout=5")
                   .arg(kUser, kPassword, DataSource());
        QTest::newRow("dialog form") << TZemra_SQLServer::CreateConnectionString(false, kUser, kPassword, DataSource(),
                                                                                 QStringLiteral("Shop"), "?");
        // This string is generated by an item from its separate fields, so the row checks that the
        // item can read back what it writes.
        QTest::newRow("item's own fields")
            << TZemra_SQLServer(QStringLiteral("Shop"), DataSource(), kUser, kPassword).ConnectionString();
    }
    void connectionStringsAreAccepted()
    {
        QFETCH(QString, connectionString);
        auto db = Item(connectionString);
        QCOMPARE(db->Name(), QStringLiteral("Shop"));
        // DB_NAME() returns a column without a name, so the field asked for is the empty name. The
        // answer comes from the session and shows which database the login really reached.
        const QVariantList v = db->GetSQLResult(QStringList{QString()}, QStringLiteral("SELECT DB_NAME()"));
        QCOMPARE(v, QVariantList{QStringLiteral("Shop")});
        // A login request carries the database as its text and the user as a parameter. The size
        // of 1 shows that creating the item and running the query led to a single connection.
        const QList<Request> logins = server.Sent(RequestKind::Login);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].text, QStringLiteral("Shop"));
        QCOMPARE(logins[0].parameter("user").toString(), kUser);
        QCOMPARE(db->SQLSaver().Items(0)->State(), srsExecuted);
    }

    // Passwords the connection dialog may be given, through the item's own
    // connection string.
    void passwordsWithSpecialCharacters_data()
    {
        // Each row holds something with a meaning in connection strings: the separators ; and =, a
        // leading quote that would open a quoted value, outer blanks that a parser may trim, and
        // the braces that ODBC uses for quoting.
        QTest::addColumn<QString>("password");
        QTest::newRow("semicolon") << "pa;ss";
        QTest::newRow("equals") << "pa=ss";
        QTest::newRow("double quote first") << "\"pass";
        QTest::newRow("single quote first") << "'pass";
        QTest::newRow("blanks around") << " pass ";
        QTest::newRow("braces") << "{pa}ss";
        // Written without quoting, this value would end at the semicolon and the rest would count
        // as a second Data Source key, sending the login to another host.
        QTest::newRow("key lookalike") << "x;Data Source=10.0.0.1";
        QTest::newRow("Persian") << QString::fromUtf8("رمز۱۲۳");
    }
    void passwordsWithSpecialCharacters()
    {
        QFETCH(QString, password);
        // The fixture server was started with one fixed password, so each row gets a server that
        // expects the row's password. A successful query then proves that the password arrived
        // unchanged.
        TdsServerConfig config;
        config.user = kUser;
        config.password = password;
        config.databases = {"Shop"};
        TdsTestServer own(config);
        QVERIFY(own.start());
        const QString source = QStringLiteral("127.0.0.1,%1").arg(own.port());
        TZemra_SQLServer fromFields(QStringLiteral("Shop"), source, kUser, password);
        QCOMPARE(ErrorOf([&] { fromFields.GetSQLResult(QStringLiteral("SELECT DB_NAME()")); }),
                 QStringLiteral("<no error>"));
        // The expected text has no Password key at all, not even a masked one, and the other keys
        // keep their order.
        QCOMPARE(fromFields.ConnectionStringWithoutPassword(),
                 QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Initial Catalog=Shop;"
                                "Data Source=") + source);
        // The dialog string goes through the item's parser. Password() and Server() must return
        // the original values, so quoting on writing and unquoting on reading have to match.
        auto fromDialog = Item(TZemra_SQLServer::CreateConnectionString(false, kUser, password, source,
                                                                        QStringLiteral("Shop"), "?"));
        QCOMPARE(fromDialog->Password(), password);
        QCOMPARE(fromDialog->Server(), source);
        QCOMPARE(ErrorOf([&] { fromDialog->GetSQLResult(QStringLiteral("SELECT DB_NAME()")); }),
                 QStringLiteral("<no error>"));
        // Rebuilt from the item's fields after a change.
        fromDialog->SetServer(source);
        QCOMPARE(ErrorOf([&] { fromDialog->GetSQLResult(QStringLiteral("SELECT DB_NAME()")); }),
                 QStringLiteral("<no error>"));
    }

    void credentials_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("message");
        // The server's messages, then the driver's own.
        QTest::newRow("wrong password") << Stored(QStringLiteral("Kh4ne-Sec?"))
                                        << "Login failed for user 'app'.\r\nUnable to connect to data source";
        QTest::newRow("unknown user") << Stored(kPassword, QStringLiteral("nobody"))
                                      << "Login failed for user 'nobody'.\r\nUnable to connect to data source";
        QTest::newRow("unknown database")
            << Stored(kPassword, kUser, QStringLiteral("Nowhere"))
            << "Login failed for user 'app'.\r\nCannot open database \"Nowhere\" requested by the login. The login "
               "failed.\r\nUnable to connect to data source";
        // The sequence }; would end a braced value in an ODBC connection string. No line from the
        // server is expected here, unlike in the rows above, because the refusal does not come
        // from the server.
        QTest::newRow("password the driver can not take")
            << Stored(QStringLiteral("\"Kh4ne-Sec};x\""))
            << "A connection value holds \"};\", which the FreeTDS driver can not take.";
    }
    void credentials()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, message);
        QTemporaryDir dir;
        auto db = Item(connectionString);
        // The file name is set before the first statement, so that the record of the failed
        // attempt is in the file when it is read below.
        db->SQLSaver().SetFileNameForSave(dir.filePath("saved.sql"));
        QCOMPARE(ErrorOf([&] { db->GetSQLResult(QStringLiteral("SELECT 1")); }), message);
        // A statement that fails while connecting is still logged, as one record in the error
        // state, although no batch reached the server.
        QCOMPARE(db->SQLSaver().Count(), 1);
        const TSQLSaverRec *rec = db->SQLSaver().Items(0);
        QCOMPARE(rec->State(), srsError);
        QCOMPARE(rec->Error(), message);
        QVERIFY(!db->Connection().Connected());
        QCOMPARE(server.Sent(RequestKind::Batch).size(), 0);
        // Nothing the user sees holds the password, tried or right.
        QFile saved(dir.filePath("saved.sql"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString seen = db->SQLSaver().Text() + QString::fromLocal8Bit(saved.readAll())
                             + db->Connection().DisplayConnectionString() + db->ConnectionStringWithoutPassword();
        // Checking that the error text is present guards the next check: if the log and file were
        // empty, the search for the password would pass without proving anything.
        QVERIFY(seen.contains(QStringLiteral("Error(") + message + ")"));
        QVERIFY2(!seen.contains(QStringLiteral("Kh4ne-Sec")), qPrintable(seen));

        // The right credentials afterwards: the same item connects.
        db->SetConnectionString(Stored());
        QCOMPARE(db->GetSQLResult(QStringList{QString()}, QStringLiteral("SELECT DB_NAME()")),
                 QVariantList{QStringLiteral("Shop")});
    }

    void lastResultSetAnswers()
    {
        const QString batch = QStringLiteral("SELECT a FROM one\r\nUPDATE two SET b = 1\r\nSELECT Res, Extra FROM three");
        // The reply mixes a first result set, a row count of 5, an informational message and a
        // second result set, so the item has to read through all of these to reach the answer that
        // counts.
        server->addRule(Rule::exact(batch, Reply()
                                               .results(ResultSet{Column::integer("a")}.row({1}).row({2}))
                                               .rowCount(5)
                                               .info(0, "Working")
                                               .results(ResultSet{Column::nvarchar("Res"), Column::integer("Extra")}
                                                            .row({"first", 10})
                                                            .row({"second", 20}))));
        auto db = Item();
        // Of the two result sets only the last is returned; column a with its rows 1 and 2 is
        // passed over.
        const std::unique_ptr<DataSet> ds = db->GetSQLResult(batch);
        QVERIFY(ds);
        QCOMPARE(ds->FieldNames(), QStringList({"Res", "Extra"}));
        QCOMPARE(ds->Rows(), QList<QVariantList>({{"first", 10}, {"second", 20}}));
        // A fresh data set stands on its first record, counted from 0.
        QCOMPARE(ds->RecNo(), 0);
        // This form takes the values from the first row, in the order asked: Extra gives 10, the
        // unknown Missing gives an invalid QVariant that keeps its place, and res finds Res
        // because case is ignored.
        QCOMPARE(db->GetSQLResult(QStringList{"Extra", "Missing", "res"}, batch),
                 QVariantList({10, QVariant(), "first"}));
        // A batch without any result set.
        QVERIFY(!db->GetSQLResult(QStringLiteral("UPDATE two SET b = 1")));
        // Without a result set the two forms differ: the data set form returns a null pointer,
        // which callers must test, and the list form returns an empty list, not a list of null
        // values.
        QCOMPARE(db->GetSQLResult(QStringList{"Res"}, QStringLiteral("UPDATE two SET b = 1")), QVariantList());

        // The version batch sets variables before its final SELECT; asked once.
        server->addRule(Rule::prefix(" Declare @Ver nvarchar(4000)\r\n Select @Ver = @@Version\r\n",
                                     Reply().results(ResultSet{Column::nvarchar("Res")}.row({"16"}))));
        QCOMPARE(db->DBVersion(), QStringLiteral("16"));
        QCOMPARE(db->DBVersion(), QStringLiteral("16"));
        QCOMPARE(Batches().filter("@@Version").size(), 1);
        // The five records are the batch run twice, the UPDATE run twice and the version batch run
        // once; the second DBVersion() call adds none.
        QCOMPARE(db->SQLSaver().Count(), 5);
        for (int i = 0; i < db->SQLSaver().Count(); ++i)
            QCOMPARE(db->SQLSaver().Items(i)->State(), srsExecuted);
    }

    void nullsAndNonLatinText()
    {
        const QString query = QStringLiteral("SELECT Word, Note, Code FROM words WHERE Word <> N'") + kPersian + "'";
        // The rule matches the exact text, so a single character changed on the way to the server
        // would leave the query without this reply. The third row puts an empty string and a zero
        // beside a NULL, values that are easily confused.
        server->addRule(Rule::exact(query, Reply(ResultSet{Column::nvarchar("Word", 100), Column::nvarchar("Note"),
                                                           Column::integer("Code")}
                                                     .row({kPersian, kArabic, 1})
                                                     .row({kArabic, QVariant(), QVariant()})
                                                     .row({QString(""), QVariant(), 0}))));
        auto db = Item();
        const std::unique_ptr<DataSet> ds = db->GetSQLResult(query);
        QVERIFY2(ds, "the Persian query text did not arrive exactly");
        QCOMPARE(ds->RecordCount(), 3);
        QCOMPARE(ds->ValueAt(0, 0).toString(), kPersian);
        QCOMPARE(ds->ValueAt(0, 1).toString(), kArabic);
        QCOMPARE(ds->ValueAt(1, 0).toString(), kArabic);
        QVERIFY(ds->ValueAt(1, 1).isNull());
        QVERIFY(ds->ValueAt(1, 2).isNull());
        // An empty string must come back as a value that is not null, and the 0 below likewise,
        // while the real NULLs stay null.
        QVERIFY(!ds->ValueAt(2, 0).isNull());
        QCOMPARE(ds->ValueAt(2, 0).toString(), QString(""));
        QVERIFY(ds->ValueAt(2, 1).isNull());
        QCOMPARE(ds->ValueAt(2, 2), QVariant(qlonglong(0)));
        // Definitions longer than the driver's read buffer, in nvarchar(max).
        QString definition;
        // Adds whole lines until the text has at least 10000 characters. Arabic lines have even
        // numbers and Persian ones odd, so each part of the long text differs from the next and a
        // lost or repeated piece would be noticed.
        for (int i = 0; definition.size() < 10000; ++i)
            definition += QStringLiteral("  SELECT N'%1 %2'\r\n").arg(i).arg(i % 2 ? kPersian : kArabic);
        Column max = Column::nvarchar("Definition");
        // A length of -1 marks the column as nvarchar(max), whose values are transferred
        // differently from those of a column with a fixed limit.
        max.length = -1;
        server->addRule(Rule::exact("SELECT Definition FROM modules",
                                    Reply(ResultSet{max}.row({definition}).row({QVariant()}))));
        const std::unique_ptr<DataSet> modules = db->GetSQLResult(QStringLiteral("SELECT Definition FROM modules"));
        QCOMPARE(modules->ValueAt(0, 0).toString(), definition);
        QVERIFY(modules->ValueAt(1, 0).isNull());
        // As a parameter, and in the log.
        db->DoSQL(QStringLiteral("UPDATE words SET Note = :Note WHERE Word = :Word"), {kArabic, kPersian});
        // Bound values make the statement an RPC request. The markers are numbered as they appear
        // in the text, so :Note becomes @P1 and :Word becomes @P2.
        const Request rpc = server.Sent(RequestKind::Rpc).last();
        QCOMPARE(rpc.parameter("@P1").toString(), kArabic);
        QCOMPARE(rpc.parameter("@P2").toString(), kPersian);
        QVERIFY(db->SQLSaver().Text().contains(QStringLiteral(":Word=[") + kPersian + "]"));
        // A long server message in Persian.
        const QString message = QString::fromUtf8("خطا: ") + kPersian.repeated(80);
        server->addRule(Rule::exact("EXEC dbo.spAux_Check", Reply().error(50000, message)));
        QCOMPARE(ErrorOf([&] { db->DoSQL(QStringLiteral("EXEC dbo.spAux_Check"), {}); }), message);
        QCOMPARE(db->SQLSaver().Last()->Error(), message);
    }

    void parametersAreTypedAndLogged_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("received");
        QTest::addColumn<QString>("logged");
        // The SQL type follows from the type of the QVariant, and text is declared with its own
        // length: "dbo.Price" has 9 characters and so becomes nvarchar(9).
        QTest::newRow("text") << QVariant("dbo.Price") << "nvarchar(9)" << QVariant("dbo.Price") << "dbo.Price";
        QTest::newRow("integer") << QVariant(42) << "int" << QVariant(42) << "42";
        // 1 shifted by 40 is 1099511627776, beyond the range of int, so a conversion to 32 bits on
        // the way would change the value.
        QTest::newRow("big integer") << QVariant(qint64(1) << 40) << "bigint" << QVariant(qint64(1) << 40)
                                     << "1099511627776";
        QTest::newRow("boolean") << QVariant(true) << "bit" << QVariant(true) << "True";
        QTest::newRow("float") << QVariant(2.5) << "float" << QVariant(2.5) << "2.5";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 120)))
                                       << "datetime2" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 120)))
                                       << "2024-02-29 13:45:30.120";
        // A null has no type to derive from, so it is declared as nvarchar(1). In the log it
        // leaves the brackets empty.
        QTest::newRow("null") << QVariant() << "nvarchar(1)" << QVariant() << "";
        // The value travels apart from the statement, so its quote is not doubled and its :x is
        // not taken for a marker.
        QTest::newRow("quote and colon") << QVariant("it's :x") << "nvarchar(7)" << QVariant("it's :x") << "it's :x";
    }
    void parametersAreTypedAndLogged()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QVariant, received);
        QFETCH(QString, logged);
        server->addRule(Rule::prefix("Exec sp_MShelptype", Reply(ResultSet{Column::nvarchar("rulename")}.row({"r"}))));
        auto db = Item();
        // Only :TypeName is a marker here. :Other stands in a comment and has to stay as it is, so
        // the parser must know comments from code.
        const QString statement = QStringLiteral("Exec sp_MShelptype :TypeName, 'uddt' -- :Other");
        // Two values are passed for one marker. The surplus one is ignored: each request below has
        // a single parameter.
        QVERIFY(db->DoSQL(statement, {value, QStringLiteral("unused")}));
        QCOMPARE(db->GetSQLResult(QStringList{"rulename"}, statement, {value}), QVariantList{"r"});
        const QList<Request> rpc = server.Sent(RequestKind::Rpc);
        QCOMPARE(rpc.size(), 2);
        for (const Request &r : rpc) {
            QCOMPARE(r.text, QStringLiteral("Exec sp_MShelptype @P1, 'uddt' -- :Other"));
            QCOMPARE(r.parameters.size(), 1);
            QCOMPARE(r.parameters[0].type, type);
            QCOMPARE(r.parameters[0].value.isNull(), received.isNull());
            // Date values are compared as text down to the millisecond, so the 120 ms of the
            // sample must survive. A null is covered by the isNull() comparison above.
            if (received.typeId() == QMetaType::QDateTime)
                QCOMPARE(r.parameters[0].value.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"),
                         received.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"));
            else if (!received.isNull())
                QCOMPARE(r.parameters[0].value.toString(), received.toString());
        }
        // DoSQL() logs its parameters as a record of their own before the statement, while
        // GetSQLResult() logs the statement alone. Two calls therefore give three records.
        QCOMPARE(Commands(db->SQLSaver()), QStringList({"-- Parameters:  :TypeName=[" + logged + "]", statement, statement}));
        // The parameter record is a note and is not executed, so its state stays srsNone. Code
        // that expects srsExecuted for each record has to allow for this.
        QCOMPARE(db->SQLSaver().Items(0)->State(), srsNone);
        QCOMPARE(db->SQLSaver().Items(1)->State(), srsExecuted);
    }

    void threeParametersAllAssigned()
    {
        auto db = Item();
        // The last value is null and must still be bound, otherwise @P3 would be used in the
        // statement without being supplied.
        QVERIFY(db->DoSQL(QStringLiteral("INSERT INTO t (a, b, c) VALUES (:A, :B, :C)"),
                          {1, kPersian, QVariant()}));
        const Request rpc = server.Sent(RequestKind::Rpc).last();
        QCOMPARE(rpc.text, QStringLiteral("INSERT INTO t (a, b, c) VALUES (@P1, @P2, @P3)"));
        QCOMPARE(rpc.parameter("@P1").toInt(), 1);
        QCOMPARE(rpc.parameter("@P2").toString(), kPersian);
        QVERIFY(rpc.parameter("@P3").isNull());
        // The first record lists all parameters on one line as :Name=[value]. A null shows as
        // empty brackets, so the log does not tell it from an empty string.
        QCOMPARE(CommandOf(db->SQLSaver().Items(0)),
                 QStringLiteral("-- Parameters:  :A=[1], :B=[") + kPersian + "], :C=[]");
    }

    void serverErrorReachesCallerAndLog_data()
    {
        // Selects the call to test: 0 asks for a data set, 1 for the values of the first row, 2
        // runs a statement with a parameter, and 3 runs a script.
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("sent");   // batches and RPC statements
        QTest::addColumn<QString>("failed");     // the failed record's command
        QTest::newRow("query") << 0 << "SELECT * FROM nothere" << QStringList{"SELECT * FROM nothere"}
                               << "SELECT * FROM nothere";
        QTest::newRow("first row") << 1 << "SELECT * FROM nothere" << QStringList{"SELECT * FROM nothere"}
                                   << "SELECT * FROM nothere";
        QTest::newRow("batch with parameters") << 2 << "SELECT * FROM nothere WHERE a = :A"
                                               << QStringList{"SELECT * FROM nothere WHERE a = @P1"}
                                               << "SELECT * FROM nothere WHERE a = :A";
        // The script stops at the first failing batch: SELECT 2 is not among the texts sent, and
        // the failed record holds only the middle batch, not the whole script.
        QTest::newRow("script") << 3 << "SELECT 1\r\nGo\r\nSELECT * FROM nothere\r\nGo\r\nSELECT 2"
                                << QStringList{"SELECT 1", "SELECT * FROM nothere"} << "SELECT * FROM nothere";
        // The server sends a good result set before the error. Reading must go on to the end of
        // the reply, because a reader that stops at the first result set would report success.
        QTest::newRow("error after a result set")
            << 0 << "SELECT 1 AS a\r\nSELECT * FROM nothere" << QStringList{"SELECT 1 AS a\r\nSELECT * FROM nothere"}
            << "SELECT 1 AS a\r\nSELECT * FROM nothere";
    }
    void serverErrorReachesCallerAndLog()
    {
        QFETCH(int, form);
        QFETCH(QString, sql);
        QFETCH(QStringList, sent);
        QFETCH(QString, failed);
        const QString message = QStringLiteral("Invalid object name 'nothere'.");
        server->addRule(Rule::exact("SELECT 1 AS a\r\nSELECT * FROM nothere",
                                    Reply().results(ResultSet{Column::integer("a")}.row({1})).error(208, message)));
        // Anchored at the start only, the pattern also matches the parameter form ending in @P1.
        // It does not match the two-line batch, which begins with SELECT 1 and has its own rule
        // above.
        server->addRule(Rule::regex("^SELECT \\* FROM nothere", Reply().error(208, message)));
        auto db = Item();
        const QString error = ErrorOf([&] {
            switch (form) {
            case 0:
                db->GetSQLResult(sql);
                break;
            case 1:
                db->GetSQLResult(QStringList{"a"}, sql);
                break;
            case 2:
                db->DoSQL(sql, {5});
                break;
            default:
                db->DoSQL(sql);
            }
        });
        QCOMPARE(error, message);
        QStringList texts;
        // Batches and RPC statements are collected in one list in order of arrival, since the row
        // with parameters is sent as an RPC request. Logins are left out.
        for (const Request &q : server->requests())
            if (q.kind == RequestKind::Batch || q.kind == RequestKind::Rpc)
                texts << q.text;
        QCOMPARE(texts, sent);
        const TSQLSaverRec *rec = db->SQLSaver().Last();
        QCOMPARE(CommandOf(rec), failed);
        QCOMPARE(rec->State(), srsError);
        QCOMPARE(rec->Error(), message);
        QCOMPARE(rec->StateText(), QStringLiteral("Error(") + message + ")");
        QVERIFY(db->SQLSaver().Text().contains("/* Error(" + message + "), Time: "));
        // The connection stays usable.
        QCOMPARE(db->GetSQLResult(QStringList{QString()}, QStringLiteral("SELECT DB_NAME()")),
                 QVariantList{QStringLiteral("Shop")});
        // There is still a single login, so the query after the error ran on the old connection
        // and not on a new one.
        QCOMPARE(server.Sent(RequestKind::Login).size(), 1);
    }

    void transactionsReachTheServer()
    {
        auto db = Item();
        Connection &c = db->Connection();
        c.SetIsolation(IsolationLevel::Serializable);
        c.BeginTrans();
        // With an empty parameter list the statement is sent as a plain batch, so it appears under
        // RequestKind::Batch below.
        db->DoSQL(QStringLiteral("UPDATE t SET a = 1"), {});
        c.CommitTrans();
        c.BeginTrans();
        db->DoSQL(QStringLiteral("DELETE FROM t"), {});
        c.RollbackTrans();
        db->DoSQL(QStringLiteral("INSERT INTO t VALUES (1)"), {});
        c.BeginTrans();
        db->DoSQL(QStringLiteral("UPDATE t SET a = 2"), {});
        // Closing with an open transaction rolls it back.
        db->CloseConnection();

        QStringList seen;
        // Batches are noted with the transaction count they ran under, transaction requests with
        // the count before and after. "[1]" thus means inside a transaction and "[0]" outside.
        for (const Request &q : server->requests()) {
            if (q.kind == RequestKind::Batch)
                seen << QStringLiteral("%1 [%2]").arg(q.text).arg(q.tranCount);
            else if (q.kind == RequestKind::TmBegin || q.kind == RequestKind::TmCommit
                     || q.kind == RequestKind::TmRollback)
                seen << QStringLiteral("%1 %2->%3").arg(kindName(q.kind)).arg(q.tranCount).arg(q.tranCountAfter);
        }
        // Each end of a transaction takes two requests. The commit goes 1->1 because a new
        // transaction is opened at once, and the rollback 1->0 then closes that empty one. Only
        // after this second request is the count 0 again, as the INSERT shows; closing the
        // connection gives the same pair.
        QCOMPARE(seen, QStringList({"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE [0]",
                                    "tm-begin 0->1",
                                    "UPDATE t SET a = 1 [1]",
                                    "tm-commit 1->1",
                                    "tm-rollback 1->0",
                                    "tm-begin 0->1",
                                    "DELETE FROM t [1]",
                                    "tm-rollback 1->1",
                                    "tm-rollback 1->0",
                                    "INSERT INTO t VALUES (1) [0]",
                                    "tm-begin 0->1",
                                    "UPDATE t SET a = 2 [1]",
                                    "tm-rollback 1->1",
                                    "tm-rollback 1->0"}));
        QVERIFY(!db->Connection().InTransaction());
    }

    void stopSendsAttentionAndKeepsTheConnection()
    {
        const QString slow = QStringLiteral("WAITFOR DELAY '00:01:00'");
        // The reply is held back for a minute, so the call can only end early if the stop works.
        server->addRule(Rule::exact(slow, Reply().delay(std::chrono::minutes(1))));
        auto db = Item();
        // Opens the connection beforehand, so that the login count and the session number checked
        // at the end belong to a session that existed before the stop.
        db->GetSQLResult(QStringLiteral("SELECT DB_NAME()"));
        QTimer poll;
        // One stop, once the statement is on the server.
        connect(&poll, &QTimer::timeout, this, [&] {
            // The timer fires while DoSQL() waits, since the waiting call keeps handling events.
            // The test looks for the batch on the server first, because an earlier stop would find
            // nothing to cancel. The poll ends before Stop() is called, so there is just one
            // attention request.
            if (Batches().contains(slow)) {
                poll.stop();
                TSqlThread::Stop();
            }
        });
        poll.start(5);
        QString state;
        const QString error = ErrorOf([&] {
            // ErrorOf() returns only the message, so the SQL state is picked up here and the
            // exception is thrown on to it.
            try {
                db->DoSQL(slow + QStringLiteral("\r\nGo\r\nUPDATE t SET a = 1"));
            } catch (const EDbError &e) {
                state = e.SqlState();
                throw;
            }
        });
        poll.stop();
        // HY008 is the ODBC state for a cancelled operation, which tells the stop from a time-out
        // or a lost connection.
        QCOMPARE(state, QStringLiteral("HY008"));
        QVERIFY(server.Sent(RequestKind::Batch).last().cancelled);
        const QList<Request> attentions = server.Sent(RequestKind::Attention);
        QCOMPARE(attentions.size(), 1);
        const TSQLSaverRec *rec = db->SQLSaver().Last();
        QCOMPARE(CommandOf(rec), slow);
        QCOMPARE(rec->State(), srsError);
        QCOMPARE(rec->Error(), error);
        // The same session goes on.
        QVERIFY(db->Connection().Connected());
        QCOMPARE(db->GetSQLResult(QStringList{QString()}, QStringLiteral("SELECT DB_NAME()")),
                 QVariantList{QStringLiteral("Shop")});
        QCOMPARE(server.Sent(RequestKind::Login).size(), 1);
        // The same session number as in the attention request shows that the server went on with
        // the old session and did not get a new one.
        QCOMPARE(server.Sent(RequestKind::Batch).last().spid, attentions[0].spid);
        // The rest of the script did not run.
        QCOMPARE(Batches(), QStringList({"SELECT DB_NAME()", slow, "SELECT DB_NAME()"}));
        QCOMPARE(db->SQLSaver().Last()->State(), srsExecuted);
    }

    void slowStatementRunsOnTheWorker()
    {
        const QString slow = QStringLiteral("SELECT Res FROM slow");
        server->addRule(Rule::exact(slow, Reply()
                                              .delay(std::chrono::milliseconds(1500))
                                              .results(ResultSet{Column::nvarchar("Res")}.row({kPersian}))));
        auto db = Item();
        // The update's long time-outs must not cut a slow statement short.
        db->InstallWillExecute();
        QThread *ranOn = nullptr;
        // The wrapper calls ADOConnection1WillExecute itself, so the long time-outs are still set,
        // and notes the thread it runs on. Every statement overwrites ranOn; it is read only after
        // all statements have finished.
        Connection::WillExecuteHandler longTimeouts = [&ranOn](Connection &c, const SqlCommand &cmd) {
            TZemra_SQLServer::ADOConnection1WillExecute(c, cmd);
            ranOn = QThread::currentThread();
        };
        db->Connection().SetWillExecute(longTimeouts);
        int ticksDuringStatement = 0;
        bool returned = false;
        QVariantList nested;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            // Ticks count only while the slow statement is on the server and its call has not
            // returned. The counter goes up before the nested query starts, so a tick during that
            // query's own wait does not start another.
            if (returned || !TSqlThread::Running() || !Batches().contains(slow))
                return;
            // A user action during the wait runs its statement on the same
            // connection once the first one is done.
            if (++ticksDuringStatement == 1)
                nested = db->GetSQLResult(QStringList{QString()}, QStringLiteral("SELECT DB_NAME()"));
        });
        tick.start(10);
        const QVariantList v = db->GetSQLResult(QStringList{"Res"}, slow);
        returned = true;
        tick.stop();
        QCOMPARE(v, QVariantList{kPersian});
        // At least one tick proves that the calling thread went on handling events while the
        // statement ran.
        QVERIFY(ticksDuringStatement > 0);
        QCOMPARE(nested, QVariantList{QStringLiteral("Shop")});
        // The nested query was asked for during the wait but reached the server second: statements
        // on one connection run one after the other, and the log keeps the same order.
        QCOMPARE(Batches(), QStringList({slow, "SELECT DB_NAME()"}));
        QCOMPARE(Commands(db->SQLSaver()), QStringList({slow, "SELECT DB_NAME()"}));
        QCOMPARE(db->SQLSaver().Items(0)->State(), srsExecuted);
        QVERIFY(ranOn);
        // Together with the ticks this shows that the statement ran on another thread than the one
        // that called it.
        QVERIFY(ranOn != QThread::currentThread());
        QCOMPARE(db->Connection().CommandTimeout(), 3600000);
        QCOMPARE(db->SQLSaver().Last()->State(), srsExecuted);
    }

    // Existence and dropping go through a connection of their own to the
    // master database, built from the item's fields.
    void masterStatements()
    {
        server->addRule(Rule::exact("SELECT * FROM master.dbo.sysdatabases WHERE name = N'Shop'",
                                    Reply(ResultSet{Column::nvarchar("name")}.row({"Shop"}))));
        // The quote in the database name is doubled inside the literal, so O'Hara is searched as
        // N'O''Hara'. The reply has a column but no row, which Exists() has to read as "not
        // there".
        server->addRule(Rule::exact("SELECT * FROM master.dbo.sysdatabases WHERE name = N'O''Hara'",
                                    Reply(ResultSet{Column::nvarchar("name")})));
        auto db = Item(TZemra_SQLServer::CreateConnectionString(false, kUser, kPassword, DataSource(),
                                                                QStringLiteral("Shop"), "?"));
        QVERIFY(db->Exists());
        // Drop() sends a statement that tests for the database by itself, so it does not rely on
        // the Exists() call before it.
        QVERIFY(db->Drop());
        auto other = Item(Stored(kPassword, kUser, QStringLiteral("O'Hara")));
        QVERIFY(!other->Exists());
        QStringList logins;
        for (const Request &q : server.Sent(RequestKind::Login))
            logins << q.text;
        // Two Exists() calls and one Drop() give three logins, all to master and none to the
        // item's own database. That is why Exists() can answer for O'Hara, a database the server
        // was not given.
        QCOMPARE(logins, QStringList({"master", "master", "master"}));
        QCOMPARE(Batches(), QStringList({"SELECT * FROM master.dbo.sysdatabases WHERE name = N'Shop'",
                                         "IF EXISTS (SELECT name FROM master.dbo.sysdatabases WHERE name = N'Shop')\r\n"
                                         "  DROP DATABASE [Shop]\r\n",
                                         "SELECT * FROM master.dbo.sysdatabases WHERE name = N'O''Hara'"}));
        // Although the statements ran on separate connections, they are in the log of the item
        // that was asked: two for db, while the third belongs to other.
        QCOMPARE(db->SQLSaver().Count(), 2);
        QCOMPARE(db->SQLSaver().Items(1)->State(), srsExecuted);
    }

    // The server goes away inside a transaction: the statement fails with
    // the driver's message, and nothing runs later outside the transaction,
    // not even when the server is back.
    void serverGoneInsideTransaction()
    {
        TdsServerConfig config;
        config.user = kUser;
        config.password = kPassword;
        config.databases = {"Shop"};
        // The server is held by a pointer so that it can be destroyed in the middle of the test
        // while the item lives on.
        auto own = std::make_unique<TdsTestServer>(config);
        QVERIFY(own->start());
        // Keeps the port that was assigned, so the second server listens at the address the item
        // already has. Otherwise a reconnect would fail for the wrong reason.
        config.port = own->port();
        auto db = Item(QStringLiteral("Provider=SQLOLEDB.1;User ID=app;Password=%1;Initial Catalog=Shop;"
                                      "Data Source=127.0.0.1,%2")
                           .arg(kPassword)
                           .arg(config.port));
        db->Connection().BeginTrans();
        QVERIFY(db->DoSQL(QStringLiteral("UPDATE t SET a = 1"), {}));
        own.reset();
        const QString gone = ErrorOf([&] { db->DoSQL(QStringLiteral("UPDATE t SET a = 2"), {}); });
        // The text comes from the driver, so the test asks only that there was an error with a
        // message, and then that the log holds the same message.
        QVERIFY(gone != QLatin1String("<no error>") && !gone.isEmpty());
        QCOMPARE(db->SQLSaver().Last()->State(), srsError);
        QCOMPARE(db->SQLSaver().Last()->Error(), gone);
        own = std::make_unique<TdsTestServer>(config);
        QVERIFY(own->start());
        // The first UPDATE was lost with the old session. If the item quietly connected again,
        // this one would take effect alone and outside a transaction, so it has to fail even
        // though a server is answering again.
        QVERIFY(ErrorOf([&] { db->DoSQL(QStringLiteral("UPDATE t SET a = 3"), {}); }) != QLatin1String("<no error>"));
        // The commit must fail too: reporting success would tell the caller that the lost UPDATE
        // had been saved.
        QVERIFY(ErrorOf([&] { db->Connection().CommitTrans(); }) != QLatin1String("<no error>"));
        // The new server has seen no request of any kind, not even a login, so no reconnect was
        // tried.
        QCOMPARE(own->requests().size(), 0);
    }

    void scriptRunsBatchByBatch_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("batches");
        // Go is recognised in any case and with blanks or tabs around it. The two Go lines in a
        // row enclose an empty batch, which is dropped, so two batches remain.
        QTest::newRow("Go in any case, blanks around")
            << "SELECT 1\r\nGo\r\n  go  \r\nSELECT 2\r\n\tGO\r\n" << QStringList{"SELECT 1", "SELECT 2"};
        QTest::newRow("last batch without Go")
            << "UPDATE t SET a = 1\r\nGo\r\nSELECT 3" << QStringList{"UPDATE t SET a = 1", "SELECT 3"};
        // A line separates batches only if Go stands alone on it. With a comment after it the line
        // is ordinary text, and the whole script goes out as one batch.
        QTest::newRow("Go with a comment stays in the batch")
            << "SELECT 1\r\nGo -- next\r\nSELECT 2" << QStringList{"SELECT 1\r\nGo -- next\r\nSELECT 2"};
        // The script is split into lines and each batch is joined again with CRLF, so LF inside
        // the procedure text becomes CRLF on the server.
        QTest::newRow("several lines, LF ends")
            << "CREATE PROCEDURE p AS\n  SELECT 1\nGo\nEXEC p\n"
            << QStringList{"CREATE PROCEDURE p AS\r\n  SELECT 1", "EXEC p"};
        // A script is run without parameters, so colons in literals and comments are sent as they
        // are and not turned into @P1.
        QTest::newRow("colons are not markers") << "SELECT ':Name', 1 -- :x\r\nGo"
                                                << QStringList{"SELECT ':Name', 1 -- :x"};
        QTest::newRow("Persian text") << QStringLiteral("INSERT INTO t VALUES (N'%1')\r\nGo\r\nSELECT N'%2'")
                                             .arg(kPersian, kArabic)
                                      << QStringList{QStringLiteral("INSERT INTO t VALUES (N'%1')").arg(kPersian),
                                                     QStringLiteral("SELECT N'%1'").arg(kArabic)};
        QTest::newRow("only Go lines") << "Go\r\ngo\r\n" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void scriptRunsBatchByBatch()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, batches);
        auto db = Item();
        // Also true for a script without any batch: having nothing to run is not an error.
        QVERIFY(db->DoSQL(script));
        // The server's batches and the log must both equal the expected list. For the rows without
        // batches this means that nothing is sent and nothing is logged.
        QCOMPARE(Batches(), batches);
        QCOMPARE(Commands(db->SQLSaver()), batches);
        for (int i = 0; i < db->SQLSaver().Count(); ++i)
            QCOMPARE(db->SQLSaver().Items(i)->State(), srsExecuted);
    }
};

// Creates a QCoreApplication without a GUI. The timers in the tests above need its event handling,
// so a plain main() without an application object would not do.
QTEST_GUILESS_MAIN(TestServerItem)
#include "tst_serveritem.moc"
