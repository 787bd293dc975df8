// OLE DB connection strings: parts, masking and the ODBC translation.
#include "db/connstring.h"
#include "db/dberror.h"

#include <QtTest>

using namespace zemra::db;

// Checks the functions that read, change, mask and translate connection strings; none of them
// needs a server. Most tests come in pairs: the slot ending in _data fills a table, and the slot
// of the same name runs once for each row, fetching the columns by name and type. Renaming a
// column or changing its type therefore means changing both slots.
class TestConnString : public QObject
{
    Q_OBJECT

private slots:
    // The whole output is compared, so the order of the keys counts: driver, server, port,
    // database, login, then the encryption keys and the tail. It does not follow the input, where
    // the password may come first. Keys without an ODBC counterpart, such as Provider and Persist
    // Security Info, are dropped.
    void toOdbc_data()
    {
        QTest::addColumn<QString>("oledb");
        QTest::addColumn<bool>("freeTds");
        QTest::addColumn<QString>("odbc");
        // Ends each FreeTDS result, after any encryption key. The Microsoft driver's results go
        // without it.
        const QString tail = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
        QTest::newRow("sql login")
            << "Provider=SQLOLEDB.1;Persist Security Info=True;Password=p;User ID=sa;Initial Catalog=Shop;Data Source=SRV"
            << true << "DRIVER={FreeTDS};SERVER=SRV;DATABASE=Shop;UID=sa;PWD=p" + tail;
        QTest::newRow("named instance")
            << "Provider=SQLOLEDB.1;User ID=sa;Initial Catalog=Shop;Data Source=SRV\\SQL2019" << true
            << "DRIVER={FreeTDS};SERVER=SRV\\SQL2019;DATABASE=Shop;UID=sa" + tail;
        // FreeTDS gets the number after the comma as a PORT key of its own; an instance name, as
        // in the row above, stays in SERVER.
        QTest::newRow("port") << "Data Source=SRV,1444;Initial Catalog=Shop" << true
                              << "DRIVER={FreeTDS};SERVER=SRV;PORT=1444;DATABASE=Shop" + tail;
        // The tcp: prefix and the blank after the comma are dropped, and keys are found in lower
        // case too.
        QTest::newRow("tcp prefix") << "data source=tcp:10.0.0.5, 1433;initial catalog=Shop" << true
                                    << "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=Shop" + tail;
        QTest::newRow("local machine") << "Data Source=(local);Initial Catalog=Shop" << true
                                       << "DRIVER={FreeTDS};SERVER=localhost;DATABASE=Shop" + tail;
        // Integrated Security becomes Trusted_Connection, and neither UID nor PWD is written.
        QTest::newRow("windows login")
            << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Shop;Data Source=SRV"
            << true << "DRIVER={FreeTDS};SERVER=SRV;DATABASE=Shop;Trusted_Connection=Yes" + tail;
        // The OLE DB quotes are removed first, then ODBC braces are added where the value needs
        // them: for a semicolon, an equals sign or a leading blank.
        QTest::newRow("values needing braces")
            << "Password=\"a;b}c\";User ID=' lead';Initial Catalog=x=y;Data Source=SRV" << true
            << "DRIVER={FreeTDS};SERVER=SRV;DATABASE={x=y};UID={ lead};PWD={a;b}c}" + tail;
        // A closing brace alone is enough to put the value in braces, but FreeTDS gets it single.
        QTest::newRow("closing brace, FreeTDS: no doubling") << "Password=a}b;Data Source=SRV" << true
                                                             << "DRIVER={FreeTDS};SERVER=SRV;PWD={a}b}" + tail;
        // Here the brace inside the value is doubled, so a;b}c becomes {a;b}}c}. Compare the
        // FreeTDS row with the same password above.
        QTest::newRow("microsoft driver doubles closing braces")
            << "Password=\"a;b}c\";Data Source=SRV" << false
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;PWD={a;b}}c}";
        // Two single quotes within single quotes stand for one. The resulting it's needs no
        // braces.
        QTest::newRow("doubled quote inside a quoted value")
            << "Password='it''s';User ID=u;Data Source=SRV" << true
            << "DRIVER={FreeTDS};SERVER=SRV;UID=u;PWD=it's" + tail;
        // The Microsoft driver takes prefix and port as part of SERVER, so the data source is
        // passed on unchanged.
        QTest::newRow("microsoft driver, port")
            << "User ID=sa;Password=p;Initial Catalog=Shop;Data Source=tcp:SRV,1444" << false
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=tcp:SRV,1444;DATABASE=Shop;UID=sa;PWD=p";
        // Only the encryption setting is translated for FreeTDS; Trust Server Certificate leaves
        // no trace in the result.
        QTest::newRow("encryption required")
            << "Data Source=SRV,1433;Use Encryption for Data=True;Trust Server Certificate=True" << true
            << "DRIVER={FreeTDS};SERVER=SRV;PORT=1433;Encryption=require" + tail;
        QTest::newRow("encryption strict") << "Data Source=SRV;Encrypt=Strict" << true
                                           << "DRIVER={FreeTDS};SERVER=SRV;Encryption=strict" + tail;
        // For FreeTDS "no" writes no key at all, while the Microsoft driver gets an explicit
        // Encrypt=no below.
        QTest::newRow("encryption off: the driver's default") << "Data Source=SRV;Encrypt=no" << true
                                                              << "DRIVER={FreeTDS};SERVER=SRV" + tail;
        QTest::newRow("microsoft driver, encryption")
            << "Data Source=SRV;Encrypt=yes;TrustServerCertificate=yes" << false
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;Encrypt=yes;TrustServerCertificate=yes";
        QTest::newRow("microsoft driver, encryption optional") << "Data Source=SRV;Use Encryption for Data=False"
                                                               << false
                                                               << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;Encrypt=no";
        QTest::newRow("microsoft driver, instance")
            << "Integrated Security=SSPI;Data Source=SRV\\INST" << false
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV\\INST;Trusted_Connection=Yes";
    }
    void toOdbc()
    {
        QFETCH(QString, oledb);
        QFETCH(bool, freeTds);
        QFETCH(QString, odbc);
        // The name goes into the DRIVER key; the flag selects the rules for ports, braces,
        // encryption and the tail.
        const OdbcDriver driver = freeTds ? OdbcDriver{"FreeTDS", true} : OdbcDriver{"ODBC Driver 18 for SQL Server", false};
        QCOMPARE(OleDbToOdbc(oledb, driver), odbc);
    }

    // FreeTDS gets closing braces undoubled, so the "};" inside this value would look like the end
    // of the braced part. The translation throws instead of writing a string that reads
    // differently.
    void valueFreeTdsCannotTake()
    {
        try {
            OleDbToOdbc("Password=\"x};y\";Data Source=SRV", {"FreeTDS", true});
            QFAIL("no error");
        } catch (const EDbError &e) {
            // The error text may be shown or logged, so it must not quote the password.
            QVERIFY(!e.Message().contains("x};y"));
        }
        // With doubling the same value can be written: x};y becomes {x}};y}.
        QCOMPARE(OleDbToOdbc("Password=\"x};y\";Data Source=SRV", {"ODBC Driver 18 for SQL Server", false}),
                 QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;PWD={x}};y}"));
    }

    void unknownEncryptionRefused()
    {
        // An unknown word raises an error instead of falling back to a default, which could
        // silently change how the connection is encrypted.
        QVERIFY_THROWS_EXCEPTION(EDbError, OleDbToOdbc("Data Source=SRV;Encrypt=maybe", {"FreeTDS", true}));
    }

    void driverByPath()
    {
        // A driver given as a library path is written without braces, unlike a registered name.
        QCOMPARE(OleDbToOdbc("Data Source=SRV", {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", true}),
                 QStringLiteral("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;SERVER=SRV;TDS_Version=7.4;ClientCharset=UTF-8"));
    }

    // The inputs are the user's setting, the text of the driver list and the path of a FreeTDS
    // library. A setting comes first, then a registered FreeTDS driver, then the library itself.
    void chooseDriver_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("freeTds");
        const QString debianIni = "[FreeTDS]\nDescription=TDS driver (Sybase/MS SQL)\nDriver=libtdsodbc.so\nSetup=libtdsS.so\n";
        const QString lib = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
        QTest::newRow("registered FreeTDS") << "" << debianIni << lib << "FreeTDS" << true;
        // The entry is found by the library in its Driver line, not by its section name. The first
        // section names another library and is passed over, and blanks around the equals sign do
        // not matter.
        QTest::newRow("FreeTDS under another name")
            << "" << "[ODBC Driver 18 for SQL Server]\nDriver=/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.so\n"
                     "[Sybase]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n"
            << lib << "Sybase" << true;
        // With no entry to name, the path itself serves as the driver name.
        QTest::newRow("nothing registered: the library") << "" << "" << lib << lib << true;
        // The setting wins over the registered FreeTDS entry, and is accepted although the list
        // has no such section.
        QTest::newRow("setting: Microsoft's driver")
            << "ODBC Driver 18 for SQL Server" << debianIni << lib << "ODBC Driver 18 for SQL Server" << false;
        // The name says nothing about FreeTDS; the section's Driver line does.
        QTest::newRow("setting: a registered FreeTDS name")
            << "Sybase" << "[Sybase]\nDriver=libtdsodbc.so\n" << lib << "Sybase" << true;
        // List and library are empty here, so the flag can only come from the path in the setting.
        QTest::newRow("setting: a library path") << lib << "" << "" << lib << true;
    }
    void chooseDriver()
    {
        QFETCH(QString, setting);
        QFETCH(QString, ini);
        QFETCH(QString, library);
        QFETCH(QString, name);
        QFETCH(bool, freeTds);
        const OdbcDriver d = ChooseOdbcDriver(setting, ini, library);
        QCOMPARE(d.Name, name);
        QCOMPARE(d.FreeTds, freeTds);
    }

    // Masking replaces the value alone: the key keeps its spelling and the other pairs stay as
    // they were. Both OLE DB quotes and ODBC braces have to be understood, or a semicolon inside
    // the password would end the mask too early.
    void maskPassword_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("oledb") << "Provider=SQLOLEDB.1;Password=secret;User ID=sa"
                               << "Provider=SQLOLEDB.1;Password=***;User ID=sa";
        QTest::newRow("last pair, any case") << "User ID=sa;PASSWORD=secret" << "User ID=sa;PASSWORD=***";
        QTest::newRow("quoted with ;") << "Password=\"se;cret\";User ID=sa" << "Password=***;User ID=sa";
        // The doubled brace is part of the value; only the single one before ;DATABASE closes it.
        QTest::newRow("odbc braces") << "DRIVER={FreeTDS};UID=sa;PWD={se;c}}ret};DATABASE=x"
                                     << "DRIVER={FreeTDS};UID=sa;PWD=***;DATABASE=x";
        QTest::newRow("two passwords") << "Password=a;Pwd=b" << "Password=***;Pwd=***";
        // An empty value gets no stars, so a missing password can still be told from a hidden one.
        QTest::newRow("empty password stays") << "Password=;User ID=sa" << "Password=;User ID=sa";
        QTest::newRow("no password") << "User ID=sa;Data Source=SRV" << "User ID=sa;Data Source=SRV";
        // The mask runs on to the next semicolon, not just to the closing quote, since what
        // follows the quote may belong to the password.
        QTest::newRow("text after the closing quote") << "Password=\"secret\"_9911;User ID=sa"
                                                      << "Password=***;User ID=sa";
        QTest::newRow("text after the quote, last pair") << "User ID=sa;PWD='it''s' x" << "User ID=sa;PWD=***";
        QTest::newRow("blank before the quote") << "PWD=\t{x};S=a" << "PWD=***;S=a";
        // Without a closing quote the end of the value is unknown, so everything up to the end of
        // the string is masked, semicolon included.
        QTest::newRow("quote never closed") << "Password=\"se;cret" << "Password=***";
    }
    void maskPassword()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(MaskPassword(in), out);
    }

    // A quoted value reads back as it was written; a bare one stays bare.
    void quotedValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("bare");
        QTest::newRow("plain") << "secret" << true;
        QTest::newRow("semicolon") << "se;cret" << false;
        // Wrapping this value in plain double quotes would end it at the inner one, so the writer
        // has to deal with both characters.
        QTest::newRow("semicolon and double quote") << "se;c\"ret" << false;
        // A quote matters only as the first character, where a reader would take it for the
        // opening one.
        QTest::newRow("double quote inside") << "a\"b" << true;
        QTest::newRow("leading double quote") << "\"ab" << false;
        QTest::newRow("leading single quote") << "'ab" << false;
        QTest::newRow("leading brace") << "{ab}" << false;
        // Unquoted, a blank or tab at either end could be lost when the string is read.
        QTest::newRow("blank at an end") << " ab" << false;
        QTest::newRow("tab at the end") << "ab\t" << false;
    }
    void quotedValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, bare);
        const QString written = QuotedConnectionValue(value);
        QCOMPARE(written == value, bare);
        // The pair stands between two others on purpose. A badly quoted value would be cut at its
        // own semicolon or would swallow ;X=1, and either would show in the comparison.
        QCOMPARE(ConnectionStringValue(QStringLiteral("User ID=sa;Password=") + written + QStringLiteral(";X=1"),
                                       QStringLiteral("Password")),
                 value);
    }

    void passwordHidden_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Password") << "Data Source=S;Password=secret" << "secret" << "login secret failed"
                                  << "login *** failed";
        QTest::newRow("PWD when no Password") << "Data Source=S;PWD=secret" << "secret" << "secret, secret"
                                              << "***, ***";
        // Password is preferred even when PWD comes first. Only the chosen value is hidden, so
        // "other" remains in the text.
        QTest::newRow("Password wins") << "PWD=other;Password=secret" << "secret" << "secret other"
                                       << "*** other";
        // The password is returned without its quotes, which is the form a message would contain.
        QTest::newRow("quoted") << "Password=\"se;cret\"" << "se;cret" << "se;cret" << "***";
        // A password of three characters is not replaced, so abcd comes out whole.
        QTest::newRow("short one left alone") << "Password=abc" << "abc" << "abcd" << "abcd";
        // An empty password must leave the message alone, since an empty search text would match
        // everywhere.
        QTest::newRow("none") << "Data Source=S" << "" << "text" << "text";
    }
    void passwordHidden()
    {
        QFETCH(QString, connection);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(PasswordOf(connection), password);
        QCOMPARE(HidePassword(message, PasswordOf(connection)), shown);
    }

    void trueValues()
    {
        for (const char *v : {"SSPI", "sspi", "True", "yes", "YES"})
            QVERIFY2(IsTrueConnectionValue(QLatin1String(v)), v);
        // The value is compared as it stands: " yes" with its leading blank does not count, nor
        // does "1". Callers have to trim first.
        for (const char *v : {"", "false", "no", "1", " yes"})
            QVERIFY2(!IsTrueConnectionValue(QLatin1String(v)), v);
    }

    // The key is passed with its equals sign. An absent key gives an empty text, so the result
    // does not tell it from a key with an empty value.
    void parts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("any letter case") << "PROVIDER=x;INITIAL CATALOG=Shop;Data Source=S" << "initial catalog=" << "Shop";
        QTest::newRow("last pair to the end") << "User ID=sa;data source=SRV\\I" << "data source=" << "SRV\\I";
        QTest::newRow("absent") << "User ID=sa" << "password=" << "";
    }
    void parts()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(GetConnectionStringPart(key, text), value);
    }

    void replacePart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        // The key keeps the spelling it had in the string, even when the caller writes it in lower
        // case.
        QTest::newRow("middle") << "A=1;Initial Catalog=Old;B=2" << "initial catalog=" << "New"
                                << "A=1;Initial Catalog=New;B=2";
        QTest::newRow("end") << "A=1;Initial Catalog=Old" << "Initial Catalog=" << "New" << "A=1;Initial Catalog=New";
        // An empty new value takes out the whole pair but leaves both semicolons: A=1;;B=2.
        QTest::newRow("removed") << "A=1;Initial Catalog=Old;B=2" << "Initial Catalog=" << "" << "A=1;;B=2";
        // An absent key is not added; the string comes back unchanged.
        QTest::newRow("absent") << "A=1" << "Initial Catalog=" << "New" << "A=1";
    }
    void replacePart()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, result);
        // The string comes first here, while GetConnectionStringPart takes the key first. Both are
        // QStrings, so the compiler does not notice a swap.
        QCOMPARE(ReplaceConnectionStringPart(text, key, value), result);
    }

    void connectTimeout()
    {
        QCOMPARE(OleDbConnectTimeout("Data Source=S;Connect Timeout=45"), 45);
        // -1 means the string sets no time-out, which keeps it apart from an explicit 0.
        QCOMPARE(OleDbConnectTimeout("Data Source=S"), -1);
    }

    void loginTimeout_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<int>("connectionTimeout");
        QTest::addColumn<int>("seconds");
        QTest::newRow("string's own") << "Data Source=S;Connect Timeout=45" << 0 << 45;
        // An explicit 0 in the string is kept as no limit and is not taken for a missing value,
        // even with a connection time-out of 10.
        QTest::newRow("string says no limit") << "Data Source=S;Connect Timeout=0" << 10 << 0;
        QTest::newRow("none: the default") << "Data Source=S" << 0 << kDefaultLoginTimeout;
        // Without a value in the string the default is an upper bound: 3600000 is cut down to it,
        // while 10 in the next row is used as it is. A connection time-out of 0 also gives the
        // default.
        QTest::newRow("none, a long connection time-out") << "Data Source=S" << 3600000 << kDefaultLoginTimeout;
        QTest::newRow("none, a shorter connection time-out") << "Data Source=S" << 10 << 10;
    }
    void loginTimeout()
    {
        QFETCH(QString, connectionString);
        QFETCH(int, connectionTimeout);
        QFETCH(int, seconds);
        QCOMPARE(LoginTimeout(connectionString, connectionTimeout), seconds);
    }

    void checkConnectionString_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("error");
        QTest::newRow("data source") << "Data Source=SRV,1433;User ID=sa" << "";
        QTest::newRow("server key") << "Server=SRV" << "";
        // A string of blanks counts as empty and gets that message, not the one about missing
        // pairs.
        QTest::newRow("empty") << "  " << "the connection string is empty.";
        QTest::newRow("no pair") << "SRV" << "the connection string holds no key=value pair.";
        QTest::newRow("no server") << "User ID=sa;Password=x"
                                   << "the connection string names no server (Data Source=host or host,port).";
        // A server key with a blank value is treated like no server key at all.
        QTest::newRow("empty server") << "Data Source= ;User ID=sa"
                                      << "the connection string names no server (Data Source=host or host,port).";
    }
    void checkConnectionString()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, error);
        QString why;
        // An empty expected error stands for a valid string. The next line then also checks that
        // success leaves the reason empty.
        QCOMPARE(CheckConnectionString(connectionString, &why), error.isEmpty());
        QCOMPARE(why, error);
    }
};

// A single row can be run by giving slot and row name on the command line, as in "maskPassword:two
// passwords".
QTEST_GUILESS_MAIN(TestConnString)
#include "tst_connstring.moc"
