// The collation command's statements, sent on a connection of their own to
// the master database: a database whose default collation changes must not
// be in use, the item's own connection included.
#include "update/collation.h"

#include "db/dberror.h"
#include "db/sqlrunner.h"
#include "db/sqltext.h"
#include "model/database.h"

namespace zemra::update {

using namespace zemra::model;

namespace {

// Changes the default collation of one database through short-lived connections to the master
// database. ListedCollation turns the wanted name into the server's own spelling, or an empty
// string. UpdateCollation runs it first and goes on to the ALTER only with a name that came back,
// since that name enters the statement without quotes. Both log through the item's own SQLSaver.
const QString CRLF = QStringLiteral("\r\n");

std::unique_ptr<db::Connection> masterConnection(const TZemra_SQLServer &ABase)
{
    const QString q = QStringLiteral("?");
    auto c = db::CreateConnection(ABase.CreateConnectionString(q, q, q, QStringLiteral("Master")));
    c->SetConnectionTimeout(0);
    c->SetCommandTimeout(0);
    return c;
}

} // namespace

QString CollationQuestion(const TZemra_SQLServer &ABase, const QString &ANewCollation)
{
    return QStringLiteral("Really should update collation of \"") + ABase.Server() + u'.' + ABase.Name()
           + QStringLiteral("\" database?") + CRLF + CRLF + QStringLiteral("Current collation is: ")
           + ABase.Collation() + CRLF + QStringLiteral("New collation will be: ") + ANewCollation + CRLF;
}

QString CollationNothingDone(const QString &ACollation)
{
    return QStringLiteral("Nothing done!") + CRLF + CRLF + QStringLiteral("Both clllation are: ") + ACollation;
}

// A blank name returns before a connection is opened. Otherwise the server looks the name up as a
// quoted literal, and the answer must equal ACollation apart from case. A trailing space may still
// match in SQL, where = ignores trailing blanks, but fails the comparison here.
QString ListedCollation(TZemra_SQLServer &ABase, const QString &ACollation)
{
    if (ACollation.trimmed().isEmpty())
        return QString();
    std::unique_ptr<db::Connection> master = masterConnection(ABase);
    db::SqlRunner runner(*master, ABase.SQLSaver());
    const QVariantList row = runner.FirstRow(
        QStringList{QStringLiteral("name")},
        db::SqlCommand{QStringLiteral("SELECT name FROM ::fn_helpcollations() WHERE name = ")
                           + sql::QuotedNLiteral(ACollation),
                       {}});
    master->Close();
    // No row and a null name both become an empty string, which cannot equal the non-blank
    // ACollation and so ends as refused.
    const QString listed = row.isEmpty() || row[0].isNull() ? QString() : row[0].toString();
    // The name goes into the statement bare, so only a plain one is taken.
    if (listed.compare(ACollation, Qt::CaseInsensitive) != 0 || !sql::IsRegularIdentifier(listed))
        return QString();
    return listed;
}

bool UpdateCollation(TZemra_SQLServer &ABase, const QString &ACollation, QString &oError)
{
    oError.clear();
    try {
        const QString listed = ListedCollation(ABase, ACollation);
        if (listed.isEmpty()) {
            oError = QStringLiteral("\"") + ACollation
                     + QStringLiteral("\" is not a collation that the server offers. Nothing changed.");
            return false;
        }
        // Must come before the ALTER, because the item's own connection would count as a use of
        // the database. It is not reopened here.
        ABase.CloseConnection();
        std::unique_ptr<db::Connection> master = masterConnection(ABase);
        db::SqlRunner runner(*master, ABase.SQLSaver());
        runner.Execute(db::SqlCommand{
            QStringLiteral("ALTER DATABASE ") + sql::BracketName(ABase.Name()) + QStringLiteral(" COLLATE ") + listed,
            {}});
        master->Close();
        // Reached only when the ALTER did not raise, so after a server error the item still holds
        // its old collation.
        ABase.SetCollation(listed);
        return true;
    } catch (const db::EDbError &e) {
        oError = e.Message();
    } catch (const EZemra_Error &e) {
        oError = e.Message();
    }
    return false;
}

} // namespace zemra::update
