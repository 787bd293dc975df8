// Creating a database from a tree: CREATE DATABASE on the master database,
// the schemas' users, then every object of the tree.
#include "update/makedatabase.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/foreignkey.h"
#include "model/textitems.h"

#include "db/sqltext.h"

namespace zemra::update {

using namespace zemra::model;

namespace {

// Creates a database and fills it from a tree, using the tree's own server item for the
// connection. The item is pointed at Master for the CREATE DATABASE and the users, then at the new
// database for the objects, and a guard puts its values back at the end. Objects come first, then
// their after-create scripts, then the foreign keys, and a running index remembers the position
// reached. On failure that index goes out through the message callback, and MakeMessageText can
// turn it into a sentence. The overloads with explicit targets build or take a connection string
// and end in the same Make.
const QString CRLF = QStringLiteral("\r\n");
const QString kCatalogKey = QStringLiteral("Initial Catalog=");

const char *OnOff(bool AValue) { return AValue ? "ON" : "OFF"; }

// Foreign keys stay out of the object passes because they need the tables on both sides; they get
// a pass of their own at the end. Type script groups are run in no pass.
bool IsSkipped(const TZemra_BaseItem &AItem)
{
    return dynamic_cast<const TZemra_ForeignKey *>(&AItem) || dynamic_cast<const TZemra_TypeScripts *>(&AItem);
}

// Points the item at another database of the same server.
void SwitchTo(TZemra_SQLServer &AItem, const QString &ADatabase, const QString &AConnectionString)
{
    // The name has to be set before the connection string, because the setter clears the stored
    // string.
    AItem.SetName(ADatabase);
    AItem.SetConnectionString(
        TZemra_SQLServer::ReplaceConnectionStringPart(AConnectionString, kCatalogKey, ADatabase));
}

// The item's name, server, user, password and connection string, put back
// when the guard goes.
class TItemStateRestore
{
public:
    explicit TItemStateRestore(TZemra_SQLServer &AItem)
        : FItem(AItem), FServer(AItem.Server()), FName(AItem.Name()), FUser(AItem.UserId()),
          FPassword(AItem.Password()), FConnection(AItem.ConnectionString())
    {
    }
    ~TItemStateRestore()
    {
        // An exception that left a destructor would end the program, so a failing close is
        // swallowed and the values below are still put back.
        try {
            FItem.CloseConnection();
        } catch (...) {
        }
        FItem.SetServer(FServer);
        FItem.SetName(FName);
        FItem.SetUserId(FUser);
        FItem.SetPassword(FPassword);
        // The setters above clear the stored string; the item keeps its own.
        FItem.SetConnectionString(FConnection);
    }
    // A copy would put the values back a second time, at a moment when the item may already be in
    // use with others.
    TItemStateRestore(const TItemStateRestore &) = delete;
    TItemStateRestore &operator=(const TItemStateRestore &) = delete;

private:
    // Held by reference, so the item has to outlive the guard.
    TZemra_SQLServer &FItem;
    QString FServer, FName, FUser, FPassword, FConnection;
};

} // namespace

bool Make(TZemra_SQLServer &AItem, const TZemra_UpdateCallbacks &ACallbacks)
{
    // The item points at the master database and the new one meanwhile; it
    // gets its own values back however the creation ends.
    TItemStateRestore restore(AItem);
    const QString connection = AItem.ConnectionString();
    // The new database takes its name from the connection string, not from the item's Name.
    const QString database = TZemra_SQLServer::GetConnectionStringPart(kCatalogKey, connection);
    auto show = [&](const QString &AMessage) {
        if (ACallbacks.ShowMessage)
            ACallbacks.ShowMessage(AMessage);
    };

    if (AItem.GetExists()) {
        show(Zemra_DatabaseExists);
        return false;
    }

    // Distinct schema names in the order the tree first uses them; each becomes a user of the new
    // database.
    QStringList schemas;
    for (int i = 0; i < AItem.Count(); ++i)
        if (const TZemra_BaseItem *c = AItem.Items(i); c && !c->Schema().isEmpty() && !schemas.contains(c->Schema()))
            schemas << c->Schema();

    // Stays -1 until the object loop starts, so a failure in CREATE DATABASE or in the users'
    // batch is shown as "-1" and can be told from one at the first object, "0".
    int index = -1;
    bool ok = false;
    // Runs on both ways out. An open transaction is settled before the connection closes, and the
    // index is shown only on failure.
    auto finish = [&] {
        db::Connection &c = AItem.Connection();
        if (c.InTransaction()) {
            if (ok)
                c.CommitTrans();
            else
                c.RollbackTrans();
        }
        AItem.CloseConnection();
        if (!ok)
            show(QString::number(index));
    };
    // A script that stops before its end has not made its object.
    auto script = [&](const QString &ASQL) {
        // A false result becomes an exception, so a stopped script takes the same way out as a
        // server error: roll back, show the index, rethrow.
        if (!AItem.DoSQL(ASQL))
            throw EZemra_Error(Zemra_ScriptStopped);
    };
    try {
        SwitchTo(AItem, QStringLiteral("Master"), connection);
        AItem.DoSQL(QLatin1String(" CREATE DATABASE ") + sql::BracketName(database) + QLatin1String(" COLLATE ")
                        + sql::BareOrBracketed(AItem.Collation()),
                    QVariantList());
        AItem.CloseConnection();

        // The connection still names Master here, so the batch itself changes to the new database.
        // Each schema gets a guarded block: for "dbo" and "sales", dbo is already a user of a new
        // database and is passed over, and sales is granted access if it is not there yet.
        QString users = QLatin1String(" Use ") + sql::BracketName(database) + CRLF;
        for (const QString &s : schemas)
            users += QLatin1String(" if not exists (select * from ") + sql::BracketName(database)
                     + QLatin1String(".dbo.sysusers where name = ") + sql::QuotedNLiteral(s) + u')' + CRLF
                     + QLatin1String(" begin") + CRLF + QLatin1String("   EXEC sp_grantdbaccess ")
                     + sql::QuotedNLiteral(s) + CRLF + QLatin1String(" end") + CRLF;
        AItem.DoSQL(users, QVariantList());
        AItem.CloseConnection();

        // The Master connection is closed by now, so the one opened next uses the new catalog.
        SwitchTo(AItem, database, connection);
        AItem.Connection().Open();

        // Texts with "Go" lines are run batch by batch.
        for (index = 0; index < AItem.Count(); ++index) {
            TZemra_BaseItem *item = AItem.Items(index);
            if (!item || item->IsNull() || IsSkipped(*item))
                continue;
            const QString sql = item->SQL_Create();
            // The server stores both SET options with a module when it is created, so they have to
            // be set in the same session just before the script. The connection therefore stays
            // open across these statements, and the transaction binds them together.
            if (auto *t = dynamic_cast<TZemra_TextBaseItem *>(item)) {
                db::Connection &c = AItem.Connection();
                // A non-text item before this one has closed the connection.
                if (!c.Connected())
                    c.Open();
                c.BeginTrans();
                AItem.DoSQL(QLatin1String("SET QUOTED_IDENTIFIER ") + QLatin1String(OnOff(t->QuotedIdentifier())),
                            QVariantList());
                AItem.DoSQL(QLatin1String("SET ANSI_NULLS ") + QLatin1String(OnOff(t->AnsiNulls())), QVariantList());
                script(sql);
                AItem.DoSQL(QLatin1String("SET QUOTED_IDENTIFIER ") + QLatin1String(OnOff(!t->QuotedIdentifier())),
                            QVariantList());
                AItem.DoSQL(QLatin1String("SET ANSI_NULLS ") + QLatin1String(OnOff(!t->AnsiNulls())), QVariantList());
                c.CommitTrans();
            } else {
                script(sql);
                AItem.CloseConnection();
            }
        }
        // Runs only after the whole first pass, so an after-create script can refer to objects
        // that come later in the tree. The index starts again at 0 but still means a tree
        // position.
        for (index = 0; index < AItem.Count(); ++index) {
            TZemra_BaseItem *item = AItem.Items(index);
            if (item && !item->IsNull() && !IsSkipped(*item))
                script(item->SQL_AfterCreate());
        }
        // The first round creates all the keys, the second runs their after-create scripts.
        for (bool after : {false, true})
            for (index = 0; index < AItem.Count(); ++index)
                if (auto *fk = dynamic_cast<TZemra_ForeignKey *>(AItem.Items(index)))
                    script(after ? fk->SQL_AfterCreate() : fk->SQL_Create());
        ok = true;
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return ok;
}

bool Make(TZemra_SQLServer &AItem, bool AWinAuthenticate, const QString &AServerName, const QString &ADatabaseName,
          const QString &AUserName, const QString &AUserPassword, const TZemra_UpdateCallbacks &ACallbacks)
{
    const QString q = QStringLiteral("?");
    // Only a value that is exactly "?" is replaced by the item's own; an empty text is passed on
    // as it is. With Windows authentication the user and password go in empty and are not looked
    // up.
    auto keep = [&](const QString &AValue, const QString &AOwn) { return AValue == q ? AOwn : AValue; };
    return MakeOn(AItem,
                  TZemra_SQLServer::CreateConnectionString(
                      AWinAuthenticate, AWinAuthenticate ? QString() : keep(AUserName, AItem.UserId()),
                      AWinAuthenticate ? QString() : keep(AUserPassword, AItem.Password()),
                      keep(AServerName, AItem.Server()), keep(ADatabaseName, AItem.Name()), q),
                  ACallbacks);
}

QString MakeMessageText(const TZemra_SQLServer &AItem, const QString &AMessage)
{
    // Only a text that is a whole number counts as a position: "3" names the item at index 3, "-1"
    // means no object was reached, and a text such as Zemra_DatabaseExists comes back unchanged.
    bool number = false;
    const int at = AMessage.toInt(&number);
    if (!number)
        return AMessage;
    const TZemra_BaseItem *item = AItem.Items(at);
    if (at < 0 || !item)
        return QStringLiteral("Creating the database failed before its objects.");
    return QStringLiteral("Creating the database stopped at ") + item->ClassName() + u' ' + item->NameFull() + u'.';
}

bool MakeOn(TZemra_SQLServer &AItem, const QString &AConnectionString, const TZemra_UpdateCallbacks &ACallbacks)
{
    // Make sets up a guard of its own, which puts back the target's values set below; this outer
    // one then returns the item to what the caller had.
    TItemStateRestore restore(AItem);
    // The existence question and the master statements use the item's
    // values, so they follow the string too.
    const auto target = TZemra_SQLServer::CreateFromConnectionString(AConnectionString);
    AItem.SetServer(target->Server());
    AItem.SetName(target->Name());
    AItem.SetUserId(target->UserId());
    AItem.SetPassword(target->Password());
    // Comes last because the setters above clear the stored string.
    AItem.SetConnectionString(AConnectionString);
    return Make(AItem, ACallbacks);
}

} // namespace zemra::update
