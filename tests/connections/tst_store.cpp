// The remembered connections: the text codecs, the settings file's layout,
// the choice of an entry, passwords kept out of the file and moved out of
// old entries, connection references and data-link files.
#include "connections/connectionparam.h"
#include "connections/connectionstore.h"
#include "connections/hexcodec.h"
#include "connections/history.h"
#include "connections/remembered.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::connections;

namespace {

// Holds a semicolon and a double quote, so it must be quoted inside a connection string. Its first
// four characters need no quotes and serve as the plain variant.
const QString kPassword = QStringLiteral("Zr-9;k\"q");

// The defaults describe a login with user and password. A test for Windows authentication sets
// WinNT on the result itself.
ConnectionFields Fields(const QString &server, const QString &database, const QString &user = QStringLiteral("app"),
                        const QString &password = kPassword, const QString &provider = QStringLiteral("SQLOLEDB.1"))
{
    ConnectionFields f;
    f.Server = server;
    f.Database = database;
    f.UserId = user;
    f.Password = password;
    f.Provider = provider;
    return f;
}

// The bytes of the UTF-16 code units in the machine's own byte order, two per unit. Used to search
// the settings file for raw text and to build a data-link file.
QByteArray Utf16(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

} // namespace

// Each test starts with an empty settings file and an empty history. Entries go in through
// RememberConnection, which puts the fields into the file and the password into a SecretStore. The
// tests then look at both places, and often at the raw bytes of the file, because the layout and
// the absence of passwords are what must hold.
class TestStore : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString file;

    // Gives an empty array when the file cannot be opened. A test that only checks for missing
    // text must therefore first make sure that there are bytes at all.
    QByteArray FileBytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the number of the entry that was used. The outcome of the password write is ignored
    // here; tests that need it call RememberConnection with a callback of their own.
    int Remember(ConnectionStore &store, SecretStore &secrets, const ConnectionFields &f,
                 const QString &cs = QString())
    {
        return RememberConnection(store, secrets, f, cs, HistoryTimeNow(), [](const SecretResult &) {});
    }

private slots:
    void init()
    {
        file = dir.filePath(QStringLiteral("zemra.ini"));
        // The path is the same for each test, so a file left by the previous one has to go, or its
        // entries would take the low numbers that the tests expect.
        QFile::remove(file);
        HistoryRoot().Clear();
    }

    void codecs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("shortHex");
        // The full form writes both bytes of each UTF-16 unit, low byte first: "1" is U+0031 and
        // gives 3100. The short form writes only the low byte, 31.
        QTest::newRow("entry 12") << "12" << "31003200" << "3132";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("Latin") << "Sa" << "53006100" << "5361";
        // The short form loses text here: U+0633 becomes 33, which reads back as the digit 3. That
        // is why only the full form is checked in both directions.
        QTest::newRow("Persian") << QString::fromUtf8("سلام") << "3306440627064506" << "33442745";
        // One character, but two UTF-16 units, D83D and DE00. Each is written separately, so the
        // short form has two bytes as well.
        QTest::newRow("outside the BMP") << QString::fromUtf8("😀") << "3DD800DE" << "3D00";
    }
    void codecs()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QFETCH(QString, shortHex);
        QCOMPARE(HexEncode(text), hex);
        QCOMPARE(HexDecode(hex), text);
        QCOMPARE(ShortHexEncode(text), shortHex);
    }

    void shortHexReading()
    {
        QCOMPARE(ShortHexDecode(QStringLiteral("3132")), QStringLiteral("12"));
        // A single digit left at the end is dropped: 31 and 32 are read, the last 3 is not.
        QCOMPARE(ShortHexDecode(QStringLiteral("31323")), QStringLiteral("12"));
        // Lower-case hex digits are accepted, and a byte above 7F becomes the character with that
        // code.
        QCOMPARE(ShortHexDecode(QStringLiteral("e9")), QString(QChar(0xE9)));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("old");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("2.0.0.0") << "2.0.0.0" << true;
        QTest::newRow("1.9.9.9") << "1.9.9.9" << true;
        QTest::newRow("2.0.0") << "2.0.0" << true;
        QTest::newRow("2.0.0.1") << "2.0.0.1" << false;
        QTest::newRow("2.0.1.16") << "2.0.1.16" << false;
        // Compared as text, "10" would come before "2" and this entry would be decoded with the
        // wrong codec.
        QTest::newRow("10.0.0.1 (after 2 by number)") << "10.0.0.1" << false;
        QTest::newRow("garbage") << "abc" << true;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(bool, old);
        QCOMPARE(IsOldEntryVersion(version), old);
    }

    void fileLayout()
    {
        MemorySecretStore secrets;
        {
            ConnectionStore store(file);
            // Thirteen entries, so that the last number, 12, has two digits. Each server is new,
            // so the entries get the numbers 0 to 12 in turn.
            for (int i = 0; i < 13; ++i)
                QCOMPARE(Remember(store, secrets, Fields(QStringLiteral("SRV%1").arg(i), QStringLiteral("Shop"))), i);
        }
        const QByteArray text = FileBytes();
        QVERIFY(text.contains("[ConnectionParam]"));
        // LastIdx is in the short form, "12" as 3132, although the fields of the entries are in
        // the full form.
        QVERIFY2(text.contains("\nLastIdx=3132"), text.constData());
        QVERIFY(text.contains("\n12\\Server=" + HexEncode(QStringLiteral("SRV12")).toLatin1()));
        // The version is stored as plain text, since it has to be read before the form of the
        // other fields is known.
        QVERIFY(text.contains("\n12\\Version=" ZEMRA_VERSION_TEXT));
        QVERIFY(text.contains("\n0\\WinNT=" + HexEncode(QStringLiteral("False")).toLatin1()));
        // A second store on the same file: what it returns was read back and is not left over from
        // the first object.
        ConnectionStore store(file);
        QCOMPARE(store.LastIdx(), 12);
        const ConnectionEntry e = store.ReadIndex(12);
        QCOMPARE(e.Server, QStringLiteral("SRV12"));
        QCOMPARE(e.Database, QStringLiteral("Shop"));
        QCOMPARE(e.UserId, QStringLiteral("app"));
        QVERIFY(!e.HasOldPassword);
        // The password is found only through the key made from the entry. The entry read from the
        // file has no password of its own.
        QCOMPARE(secrets.Value(SecretKeyOf(e)), kPassword);
    }

    void entryChoice()
    {
        MemorySecretStore secrets;
        ConnectionStore store(file);
        QCOMPARE(Remember(store, secrets, Fields("A", "Shop")), 0);
        QCOMPARE(Remember(store, secrets, Fields("B", "Shop")), 1);
        QCOMPARE(Remember(store, secrets, Fields("C", "Shop")), 2);
        // Letter case aside, the same server, provider and database reuse it.
        QCOMPARE(Remember(store, secrets, Fields("b", "SHOP", "other", "x", "sqloledb.1")), 1);
        // LastIdx names the entry saved last, not the highest number.
        QCOMPARE(store.LastIdx(), 1);
        QCOMPARE(store.ReadIndex(1).UserId, QStringLiteral("other"));
        // Another provider is another entry.
        QCOMPARE(Remember(store, secrets, Fields("B", "Shop", "app", kPassword, "MSOLEDBSQL")), 3);
        // A deletion leaves a gap that the next new connection fills; the
        // walk still sees the entries after it.
        QCOMPARE(ForgetConnection(store, secrets, "b", "SQLOLEDB.1", "shop"), 1);
        QCOMPARE(store.EntryNumbers(), (QList<int>{0, 2, 3}));
        QCOMPARE(store.FindEntry("C", "", "Shop"), 2);
        QCOMPARE(Remember(store, secrets, Fields("D", "Shop")), 1);
        // An entry without version is free.
        QSettings raw(file, QSettings::IniFormat);
        raw.remove(QStringLiteral("ConnectionParam/0/Version"));
        raw.sync();
        QCOMPARE(Remember(store, secrets, Fields("E", "Shop")), 0);
        // Numbers 0 to 3 are all in use again at this point, so the new connection goes to the
        // end.
        QCOMPARE(Remember(store, secrets, Fields("F", "Shop")), 4);
    }

    void forgettingTheLastOne()
    {
        MemorySecretStore secrets;
        ConnectionStore store(file);
        Remember(store, secrets, Fields("A", "Shop"));
        Remember(store, secrets, Fields("B", "Shop"));
        // The key is taken before the deletion, because it is made from the entry, which cannot be
        // read afterwards.
        const QString key = SecretKeyOf(store.ReadIndex(1));
        QVERIFY(secrets.Contains(key));
        // Forgetting removes the entry and its password together and returns the number. LastIdx
        // moves back to the remaining entry 0, written as 30, and a second attempt finds nothing
        // and returns -1.
        QCOMPARE(ForgetConnection(store, secrets, "B", "SQLOLEDB.1", "Shop"), 1);
        QVERIFY(!secrets.Contains(key));
        QCOMPARE(store.EntryNumbers(), QList<int>{0});
        QVERIFY(FileBytes().contains("LastIdx=30"));
        QCOMPARE(ForgetConnection(store, secrets, "B", "SQLOLEDB.1", "Shop"), -1);
    }

    // The stored connection string loses its password pairs however they are
    // written; nothing of the password reaches the file.
    void noPasswordInTheFile_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("none") << QString();
        QTest::newRow("Password") << "Provider=SQLOLEDB.1;Password=" + kPassword.left(4) + ";User ID=app;Data Source=S";
        // Inside double quotes a quote is written twice and a semicolon does not end the value.
        // Cutting at the first semicolon would leave the end of the password in the file.
        QTest::newRow("quoted, with ; and quote")
            << "Provider=SQLOLEDB.1;Password=\"Zr-9;k\"\"q\";User ID=app;Data Source=S";
        // Inside single quotes the double quote stands for itself. The short key name in lower
        // case must be recognised as well.
        QTest::newRow("PWD in lower case") << "Provider=SQLOLEDB.1;pwd='Zr-9;k\"q';UID=app;Data Source=S";
        // No semicolon follows, so the end of the string has to end the pair.
        QTest::newRow("password last") << "Data Source=S;PASSWORD=\"Zr-9;k\"\"q\"";
    }
    void noPasswordInTheFile()
    {
        QFETCH(QString, connectionString);
        MemorySecretStore secrets;
        {
            ConnectionStore store(file);
            Remember(store, secrets, Fields("S", "Shop"), connectionString);
            // Only the password pairs are taken out. The data source must survive, or dropping the
            // whole string would pass the checks below.
            QCOMPARE(store.ReadIndex(0).ConnectionString.contains(QLatin1String("Data Source=S")),
                     !connectionString.isEmpty());
        }
        const QByteArray bytes = FileBytes();
        // The checks below look for text that must be missing and would all succeed on an empty
        // file.
        QVERIFY(!bytes.isEmpty());
        // The first part is searched for as well, because a password cut at its semicolon would
        // not match as a whole. Each is looked for as plain text, in both hex forms and as raw
        // UTF-16.
        for (const QString &secret : {kPassword, kPassword.left(4), QStringLiteral("Zr-9")}) {
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY(!bytes.contains(HexEncode(secret).toLatin1()));
            QVERIFY(!bytes.contains(ShortHexEncode(secret).toLatin1()));
            QVERIFY(!bytes.contains(Utf16(secret)));
        }
        // This concerns the key name: values are stored in hex, so a readable "Password" would be
        // a key of an entry.
        QVERIFY(!bytes.contains("Password"));
    }

    void oldEntryIsReadAndItsPasswordMoved()
    {
        {
            // Old entries are written directly, since the store no longer writes this layout. The
            // block ends before the store is opened, and the QSettings destructor writes the file.
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue("ConnectionParam/LastIdx", ShortHexEncode("2"));
            raw.setValue("ConnectionParam/2/Version", "2.0.0.0");
            raw.setValue("ConnectionParam/2/WinNT", ShortHexEncode("False"));
            raw.setValue("ConnectionParam/2/Provider", QString());
            raw.setValue("ConnectionParam/2/UserId", ShortHexEncode("sa"));
            raw.setValue("ConnectionParam/2/Password", ShortHexEncode("old-Secret"));
            raw.setValue("ConnectionParam/2/Server", ShortHexEncode("OLDSRV"));
            raw.setValue("ConnectionParam/2/Database", ShortHexEncode("Shop"));
            // Month first, the way old entries wrote it. Seen from December 31 this is three days
            // ago, as checked below.
            raw.setValue("ConnectionParam/2/Time", ShortHexEncode("12/28/2026 10:00:00"));
            // Written by a hex version before passwords left the file.
            raw.setValue("ConnectionParam/5/Version", "2.0.1.16");
            raw.setValue("ConnectionParam/5/Server", HexEncode("NEWSRV"));
            raw.setValue("ConnectionParam/5/UserId", HexEncode(QString::fromUtf8("کاربر")));
            raw.setValue("ConnectionParam/5/Password", HexEncode(QString::fromUtf8("رمز-Hex")));
        }
        ConnectionStore store(file);
        QCOMPARE(store.LastIdx(), 2);
        const ConnectionEntry old = store.ReadIndex(2);
        QCOMPARE(old.Server, QStringLiteral("OLDSRV"));
        // The entry was stored with an empty provider, which reads as the default one.
        QCOMPARE(old.Provider, QStringLiteral("SQLOLEDB.1"));
        QCOMPARE(old.UserId, QStringLiteral("sa"));
        QCOMPARE(old.OldPassword, QStringLiteral("old-Secret"));
        QCOMPARE(HistoryAgeInDays(old.Time, QDate(2026, 12, 31)), 3);
        const ConnectionEntry hex = store.ReadIndex(5);
        QCOMPARE(hex.UserId, QString::fromUtf8("کاربر"));
        QCOMPARE(hex.OldPassword, QString::fromUtf8("رمز-Hex"));

        MemorySecretStore secrets;
        // Puts the password of each old entry into the secret store under the entry's key, then
        // removes it from the file. The entries were read beforehand so that their keys and old
        // passwords can be compared.
        MoveOldPasswords(store, secrets);
        QCOMPARE(secrets.Value(SecretKeyOf(old)), QStringLiteral("old-Secret"));
        QCOMPARE(secrets.Value(SecretKeyOf(hex)), QString::fromUtf8("رمز-Hex"));
        const QByteArray bytes = FileBytes();
        QVERIFY(!bytes.contains("Password"));
        QVERIFY(!bytes.contains(ShortHexEncode("old-Secret").toLatin1()));
        // The rest of the old entry stays as it was.
        QCOMPARE(ConnectionStore(file).ReadIndex(2).Server, QStringLiteral("OLDSRV"));
    }

    void oldPasswordStaysWhenTheStoreIsUnreachable()
    {
        // A secret store that refuses each request at once, as on a desktop without a keyring. It
        // calls the callback before returning, so no event loop is needed.
        struct Unreachable : SecretStore
        {
            void Read(const QString &, Done done) override { done(Refusal()); }
            void Write(const QString &, const QString &, Done done) override { done(Refusal()); }
            void Remove(const QString &, Done done) override { done(Refusal()); }
            static SecretResult Refusal()
            {
                SecretResult r;
                r.status = SecretResult::Unavailable;
                r.error = QStringLiteral("No keyring.");
                return r;
            }
        };
        {
            QSettings raw(file, QSettings::IniFormat);
            // No version is written, so the entry counts as old and its fields are read in the
            // short form.
            raw.setValue("ConnectionParam/0/Server", ShortHexEncode("OLDSRV"));
            raw.setValue("ConnectionParam/0/Password", ShortHexEncode("old-Secret"));
        }
        // The fallback takes ownership of the refusing store and keeps in memory what that store
        // does not accept.
        FallbackSecretStore fallback(std::make_unique<Unreachable>());
        ConnectionStore store(file);
        MoveOldPasswords(store, fallback);
        // Kept until exit in memory, and still in the old entry until its next save.
        QCOMPARE(ReadSecretWaiting(fallback, SecretKeyOf(store.ReadIndex(0)), 1000).password,
                 QStringLiteral("old-Secret"));
        // The copy in memory is gone when the program ends, so the password may not leave the file
        // yet, or it would be lost to the next run.
        QVERIFY(FileBytes().contains("Password"));
        // Starts as true, so the check below also fails if the callback never runs.
        bool remembered = true;
        RememberConnection(store, fallback, Fields("OLDSRV", ""), QString(), HistoryTimeNow(),
                           [&](const SecretResult &r) { remembered = r.remembered; });
        QVERIFY(!remembered);
        // Saving the connection again writes the entry without a password, even though the secret
        // store still refuses. From then on the password lasts only until the program ends, which
        // is what "not remembered" tells the caller.
        QVERIFY(!FileBytes().contains("Password"));
    }

    void historyRowsOfTheEntries()
    {
        MemorySecretStore secrets;
        ConnectionStore store(file);
        Remember(store, secrets, Fields("A", "Shop"), "Provider=SQLOLEDB.1;Password=" + kPassword.left(4) + ";Data Source=A");
        Remember(store, secrets, Fields("B", "Stock"));
        // An entry with nothing but an empty version must not become a history row, so the count
        // below stays at two. The temporary object writes the file at the end of the statement.
        QSettings(file, QSettings::IniFormat).setValue("ConnectionParam/7/Version", QString());
        LoadConnectionHistory(store);
        THistory *h = HistoryOf(kConnectionHistoryKey);
        QVERIFY(h);
        QCOMPARE(h->Count(), 2);
        // The connection saved last comes first, so the first one, A, is in row 1.
        const THistoryItem *row = h->Items(1);
        QCOMPARE(row->Count(), 8);
        QCOMPARE(row->Items(chServer), QStringLiteral("A"));
        // The password column stays in the row to keep the other columns in place, but it is
        // empty, and the stored string has lost its password pair.
        QCOMPARE(row->Items(chPassword), QString());
        QCOMPARE(row->Items(chConnection), QStringLiteral("Provider=SQLOLEDB.1;Data Source=A"));
    }

    void references_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("error");
        // Entry 1 has no stored string, so this one is built from its fields, with the password
        // from the secret store. The quote inside the password is doubled.
        const QString one = "Provider=SQLOLEDB.1;Persist Security Info=True;Password=\"Zr-9;k\"\"q\";User ID=app;"
                            "Initial Catalog=Shop;Data Source=SRV1";
        QTest::newRow("@1") << "@1" << one << "";
        // Server and database are matched without regard to letter case, and the result is the
        // same as for the number.
        QTest::newRow("@server/database") << "@srv1/SHOP" << one << "";
        // Entry 0 has a stored string, which is used as it is, keeping the order of its parts.
        // Only the password is added at the end.
        QTest::newRow("stored string") << "@0" << "Provider=SQLOLEDB.1;Data Source=SRV0;Initial Catalog=Shop;Password=\"Zr-9;k\"\"q\"" << "";
        // With Windows authentication no password is added, though the entry was saved with one,
        // and Persist Security Info is False.
        QTest::newRow("integrated") << "@2"
                                    << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                       "User ID=app;Initial Catalog=Stock;Data Source=SRV2"
                                    << "";
        QTest::newRow("unknown number") << "@9" << ""
                                        << "no remembered connection 9 (zemra-cli connections lists them).";
        QTest::newRow("unknown server") << "@X/Shop" << ""
                                        << "no remembered connection to X/Shop (zemra-cli connections lists them).";
    }
    void references()
    {
        QFETCH(QString, reference);
        QFETCH(QString, connectionString);
        QFETCH(QString, error);
        MemorySecretStore secrets;
        ConnectionStore store(file);
        // The order of the three calls gives the numbers 0, 1 and 2 that the references above use.
        Remember(store, secrets, Fields("SRV0", "Shop"), "Provider=SQLOLEDB.1;Data Source=SRV0;Initial Catalog=Shop");
        Remember(store, secrets, Fields("SRV1", "Shop"));
        ConnectionFields integrated = Fields("SRV2", "Stock");
        integrated.WinNT = true;
        Remember(store, secrets, integrated);
        QString message, warning;
        QCOMPARE(ResolveConnectionReference(store, secrets, reference, 1000, &message, &warning), connectionString);
        QCOMPARE(message, error);
        QCOMPARE(warning, QString());
    }

    void referenceWithoutItsPassword()
    {
        MemorySecretStore secrets;
        ConnectionStore store(file);
        Remember(store, secrets, Fields("SRV1", "Shop"));
        // The entry was saved with another secret store, so this one has nothing under its key.
        // That is a warning and not an error: the string is still built, without a password and
        // with Persist Security Info=False.
        MemorySecretStore empty;
        QString message, warning;
        QCOMPARE(ResolveConnectionReference(store, empty, "@0", 1000, &message, &warning),
                 QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=app;Initial Catalog=Shop;"
                                "Data Source=SRV1"));
        QCOMPARE(warning, QStringLiteral("the secret store holds no password for @0."));
    }

    void fieldsOfConnectionStrings_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("fields"); // winNT|provider|user|password|server|database
        QTest::newRow("integrated")
            << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Shop;Data Source=SRV"
            << "1|SQLOLEDB.1|||SRV|Shop";
        // Key names are matched in any letter case, while values keep theirs, which matters for
        // passwords.
        QTest::newRow("upper-case keys keep value case")
            << "PROVIDER=MSOLEDBSQL;DATA SOURCE=Srv\\Inst;INITIAL CATALOG=ShOp;USER ID=App;PASSWORD=Pw"
            << "0|MSOLEDBSQL|App|Pw|Srv\\Inst|ShOp";
        QTest::newRow("no provider") << "Data Source=SRV" << "0|SQLOLEDB.1|||SRV|";
        // The quoted value contains something that looks like a key. Splitting at each semicolon
        // would take the server from inside the password.
        QTest::newRow("a key inside a quoted password")
            << "Data Source=SRV;Password=\"x;Data Source=10.0.0.1\";User ID=u"
            << "0|SQLOLEDB.1|u|x;Data Source=10.0.0.1|SRV|";
        // The short key names mean the same fields. Braces around a value are removed, and the
        // port after the comma stays part of the server.
        QTest::newRow("other names") << "Server=tcp:h,1433;Database=D;UID=u;PWD={p}" << "0|SQLOLEDB.1|u|p|tcp:h,1433|D";
    }
    void fieldsOfConnectionStrings()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, fields);
        const ConnectionFields f = FieldsOfConnectionString(connectionString);
        QCOMPARE(QStringList({f.WinNT ? "1" : "0", f.Provider, f.UserId, f.Password, f.Server, f.Database}).join(u'|'),
                 fields);
    }

    void summaryLines_data()
    {
        QTest::addColumn<bool>("winNT");
        QTest::addColumn<bool>("addPassword");
        QTest::addColumn<QStringList>("lines");
        const QString cs = "Provider=SQLOLEDB.1;Persist Security Info=True;Password=pw1;User ID=app;"
                           "Initial Catalog=Shop;Data Source=SRV";
        // The same string without its password pair. Leaving out the password line alone would not
        // be enough, since the last line shows the whole connection string.
        const QString bare = "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Initial Catalog=Shop;Data Source=SRV";
        QTest::newRow("login, no password")
            << false << false
            << QStringList{"Server:SRV", "User Name:app", "Database:Shop", "Provider:SQLOLEDB.1",
                           "ConnectionString:" + bare};
        QTest::newRow("login with password")
            << false << true
            << QStringList{"Server:SRV", "User Name:app", "Password:pw1", "Database:Shop", "Provider:SQLOLEDB.1",
                           "ConnectionString:" + cs};
        // One line for Windows authentication takes the place of the user name, but the connection
        // string keeps its User ID.
        QTest::newRow("integrated")
            << true << false
            << QStringList{"Server:SRV", "Windows Authentication", "Database:Shop", "Provider:SQLOLEDB.1",
                           "ConnectionString:Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=True;"
                           "User ID=app;Initial Catalog=Shop;Data Source=SRV"};
    }
    void summaryLines()
    {
        QFETCH(bool, winNT);
        QFETCH(bool, addPassword);
        QFETCH(QStringList, lines);
        TZemra_ConnectionParam p;
        p.Initial(winNT, "SRV", "Shop", "app", "pw1", "SQLOLEDB.1");
        // The entry already in the list must be gone afterwards: InitialList replaces the contents
        // and does not append.
        QStringList list{"stale"};
        p.InitialList(list, addPassword);
        QCOMPARE(list, lines);
    }

    void dataLinkFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("connectionString");
        const QString text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                             "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Shop;Data Source=SRV\r\n";
        // The byte order mark is given with its length and put before the UTF-16 text. The next
        // row has the same text as UTF-8 without a mark, so the reader has to tell the two apart.
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE", 2) + Utf16(text)
                                           << "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Shop;Data Source=SRV";
        QTest::newRow("UTF-8") << text.toUtf8()
                               << "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Shop;Data Source=SRV";
        // Without the [oledb] section the line is not taken as a connection string, although it
        // looks like one.
        QTest::newRow("no section") << QByteArray("Provider=X\r\n") << "";
    }
    void dataLinkFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, connectionString);
        const QString udl = dir.filePath(QStringLiteral("shop.udl"));
        QFile f(udl);
        // The file name is the same for each row and init does not remove it, so the old contents
        // are cut off here. Closing it below writes the bytes out before they are read.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // The key is matched in lower case and the rest is the path. A string without that key
        // gives an empty name, so it is not taken for a data-link file.
        QCOMPARE(DataLinkFileName("file name=" + udl), udl);
        QCOMPARE(DataLinkFileName("Provider=X"), QString());
        QString error;
        QCOMPARE(ReadDataLinkFile(udl, &error), connectionString);
        // Exactly one of the two is filled: a connection string, or an error that says why there
        // is none.
        QCOMPARE(error.isEmpty(), !connectionString.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
