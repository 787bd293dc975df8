// The sample auxiliary procedures and the batch that creates one.
#include "update/auxtemplates.h"

#include "catalog/auxiliary.h"
#include "catalog/reader.h"
#include "catalog/readerhelpers.h"
#include "db/dberror.h"
#include "db/sqltext.h"
#include "model/auxiliaryinfo.h"
#include "model/database.h"
#include "model/textitems.h"
#include "viewer/viewerinfo.h"

namespace zemra::update {

using namespace zemra::model;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kRule = QStringLiteral("-- =============================================");

QStringList lines(std::initializer_list<const char *> ATexts)
{
    QStringList r;
    for (const char *t : ATexts)
        r << QString::fromLatin1(t);
    return r;
}

// The order of the entries matters beyond the menu: AuxTemplate falls back to the first one when a
// kind is not found.
QList<TZemra_AuxTemplate> makeTemplates()
{
    QList<TZemra_AuxTemplate> r;
    // The active part of this body returns rows whose SQL column holds a ready INSERT guarded by
    // IF NOT EXISTS, one for each Config row with Id below 5. The doubled quotes belong to the
    // T-SQL of the procedure; AuxCreateBatch quotes the lines once more when it builds its batch.
    r << TZemra_AuxTemplate{
        TZemra_AuxTemplateKind::AfterUpdate,
        QStringLiteral("Aux_AfterUpdate_M"),
        QStringLiteral("After Update Sp"),
        QStringLiteral("This is an auxiliary procedure to help updater doing something after updating all objects "
                       "in database"),
        Zemra_AuxPrefix_DoAfterUpdate,
        lines({"--              4.With no resultset:",
               "--                   Updater executes this sp after updating all objects in database",
               "--                With SQL resultset:",
               "--                   Updater executes SQLs returned by this sp (when creating Snapshot) after "
               "updating all objects in database"}),
        lines({"  -- Usage Example ---------------------------",
               "\t--",
               "\t--DECLARE @Cr VARCHAR(2)",
               "\t--SET @Cr = Char(13)+Char(10)",
               "\t--SELECT SQL =",
               "\t--  'IF NOT EXISTS(SELECT [Id] FROM dbo.Config WHERE [key] = '''+ [Key]+ ''')'+ @Cr+",
               "\t--  '  INSERT INTO dbo.Config([ID], [Key], [Value])'+ @Cr+",
               "\t--  '  SELECT [Id] = ISNULL((SELECT MAX([Id]) FROM dbo.Config), 0)+1,'+ @Cr+",
               "\t--  '         [Key] = '''+ [Key]+''','+ @Cr+",
               "\t--  '         [Value] = '''+ CAST([Value] AS NVARCHAR(4000))+ ''''+ @Cr",
               "\t--FROM dbo.Config",
               "\t--WHERE [Id] < 5",
               "",
               "\tDECLARE @Cr VARCHAR(2)",
               "\tSET @Cr = Char(13)+Char(10)",
               "\tSELECT SQL =",
               "\t  'IF NOT EXISTS(SELECT [Id] FROM dbo.Config WHERE [key] = '''+ [Key]+ ''')'+ @Cr+",
               "\t  '  INSERT INTO dbo.Config([ID], [Key], [Value])'+ @Cr+",
               "\t  '  SELECT [Id] = ISNULL((SELECT MAX([Id]) FROM dbo.Config), 0)+1,'+ @Cr+",
               "\t  '         [Key] = '''+ [Key]+''','+ @Cr+",
               "\t  '         [Value] = '''+ CAST([Value] AS NVARCHAR(4000))+ ''''+ @Cr",
               "\tFROM dbo.Config",
               "\tWHERE [Id] < 5"})};
    // The empty body leaves a procedure that does nothing but SET NOCOUNT ON, ready to be filled
    // in.
    r << TZemra_AuxTemplate{
        TZemra_AuxTemplateKind::BeforeUpdate,
        QStringLiteral("Aux_BeforeUpdate_M"),
        QStringLiteral("Before Update Sp"),
        QStringLiteral("This is an auxiliary procedure to help updater doing something before starting to update "
                       "database"),
        Zemra_AuxPrefix_DoBeforeUpdate,
        lines({"--              4.Updater executes this sp before starting to update database"}),
        {}};
    // The sample's last line is live, not commented out, so a freshly created procedure already
    // returns one row, naming dbo.myStoredProcedure.
    r << TZemra_AuxTemplate{
        TZemra_AuxTemplateKind::InNewTran,
        QStringLiteral("Aux_out_of_transaction_M"),
        QStringLiteral("Update out of transaction Sp"),
        QStringLiteral("This is an auxiliary procedure to help updater what objects have to update out of "
                       "transaction"),
        Zemra_AuxPrefix_DoInNewTran,
        lines({"--              4.Updater needs Result of this procedure as a rowset by field names Owner, Name",
               "--              5.The result returns name of objects that should update out of transaction when "
               "updating database",
               "--              6.This procedure runs 2 times: 1- When loading database to creating snapshot.",
               "--                                             2- When loading snapshot to fetch objects of base "
               "database you want to update"}),
        lines({"  -- Usage Example ---------------------------",
               "\t--",
               "\t-- SELECT [Owner] = 'dbo', [Name] = 'myStoredProcedure'",
               "",
               "\tSELECT [Owner] = 'dbo', [Name] = 'myStoredProcedure'"})};
    // Here the live line also returns Column as NULL, which stands for the object as a whole; a
    // column name there narrows the row to that column.
    r << TZemra_AuxTemplate{
        TZemra_AuxTemplateKind::DoNotUpdate,
        QStringLiteral("Aux_dont_update_objects_M"),
        QStringLiteral("Dont update this objects Sp"),
        QStringLiteral("This is an auxiliary procedure to help updater what objects should not update"),
        Zemra_AuxPrefix_DoNotUpdate,
        lines({"--              4.Updater needs Result of this procedure as a rowset by field names Owner, Name, "
               "Column",
               "--              5.Only field \"Column\" can have value NULL",
               "--              6.The result returns name of objects that should not update in updating database",
               "--              7.This procedure runs 2 times: 1- When loading database to creating snapshot.",
               "--                                             2- When loading snapshot to fetch objects of base "
               "database you want to update"}),
        lines({"  -- Usage Example ---------------------------",
               "\t--",
               "\t-- SELECT [Owner] = 'dbo', [Name] = 'myStoredProcedure', [Column] = NULL -- Object "
               "dbo.myStoredProcedure shound not update",
               "\t-- UNION",
               "\t-- SELECT [Owner] = 'myOwner', [Name] = 'myTableName', [Column] = 'MyColumnName' -- Column "
               "MyColumnName from table myOwner.myTableName shound not update",
               "",
               "\tSELECT [Owner] = 'dbo', [Name] = 'myStoredProcedure', [Column] = NULL"})};
    return r;
}

// The text's lines before and after the CREATE PROCEDURE line.
struct TTextParts
{
    QStringList Head;
    QStringList Tail;
};

// Builds the parts shared by AuxProcedureText and AuxCreateBatch. They differ in the CREATE line
// between Head and Tail, which holds a known name in one and the server variable @Name in the
// other, so a change here reaches both texts.
TTextParts textParts(const TZemra_AuxTemplate &T)
{
    TTextParts p;
    p.Head << Zemra_AuxDetectionLine << kRule << QStringLiteral("-- Updater      ????" "-??" "-??_???")
           << QStringLiteral("-- Author\t\t    1392-02-11_Orvan Tesh")
           << QStringLiteral("-- Description  ") + T.Hint + u'.' << QStringLiteral("--")
           << QStringLiteral("-- Note         1.THIS OBJECT WILL NOT CREATED OR UPDATED BY UPDATER BUT IT WILL "
                             "EXECUTE AND ITS RESULT WILL COMPLETE UPDATER DECISIONS")
           << QStringLiteral("--              2.THE NUMBER IN THE NAME OF OBJECT MUST BE GREATER THAN ZERO AND")
           << QStringLiteral("--                (spAux_DoInNewTran_000 or spAux_DoInNewTran_0 or spAux_DoInNewTran_ "
                             "are not accepted)")
           << QStringLiteral("--                (spAux_DoInNewTran_001 or spAux_DoInNewTran_1 or "
                             "spAux_DoInNewTran_10_myDesc are accepted)")
           << QStringLiteral("--              3.THESE PROCEDURES WILL EXECUTE ORDINARY BY THIS NUMBER") << T.Notes
           << kRule;
    // The fixed lines close around T.Body, so a template's body must be complete statements that
    // can stand between BEGIN and END.
    p.Tail << QStringLiteral("AS") << QStringLiteral("BEGIN") << QStringLiteral("  SET NOCOUNT ON") << QString()
           << T.Body << QStringLiteral("END");
    return p;
}

// A fragment without its select list, because the batch uses it twice: to assign @FName while
// searching and to return Name at the end. It needs @Name to be declared and set in the same
// batch.
const QString kFindProcedure = QStringLiteral(
    " from dbo.sysobjects where Name = @Name and User_Name(uid) = 'dbo' and OBJECTPROPERTY(id, N'IsProcedure') = 1");

QString appendLine(const QString &AExpression)
{
    // AExpression must already be a T-SQL expression, not plain text. For example, N'AS' gives the
    // statement Select @SQL = @SQL+ N'AS'+@Cr, which adds one line and its line end to the text
    // being collected.
    return QStringLiteral(" Select @SQL = @SQL+ ") + AExpression + QStringLiteral("+@Cr") + CRLF;
}

} // namespace

const QList<TZemra_AuxTemplate> &AuxTemplates()
{
    // Built at the first call and kept until the program ends, so references handed out by
    // AuxTemplate stay valid.
    static const QList<TZemra_AuxTemplate> templates = makeTemplates();
    return templates;
}

const TZemra_AuxTemplate &AuxTemplate(TZemra_AuxTemplateKind AKind)
{
    for (const TZemra_AuxTemplate &t : AuxTemplates())
        if (t.Kind == AKind)
            return t;
    // Reached when no entry has the kind asked for; the caller gets the first template rather than
    // an error.
    return AuxTemplates().constFirst();
}

QString AuxProcedureText(const TZemra_AuxTemplate &ATemplate, const QString &AName)
{
    const TTextParts p = textParts(ATemplate);
    QString r;
    for (const QString &l : p.Head)
        r += l + CRLF;
    // The procedure takes no parameters, so the first Tail line, AS, can follow the name directly.
    r += QStringLiteral("CREATE PROCEDURE [dbo].") + sql::BracketName(AName) + CRLF;
    for (const QString &l : p.Tail)
        r += l + CRLF;
    return r;
}

QString AuxCreateBatch(const TZemra_AuxTemplate &ATemplate)
{
    // The name is only known on the server, so the CREATE line takes it from
    // @Name; the prefix is a fixed text of ours.
    QString b;
    b += QStringLiteral(" SET NOCOUNT ON;") + CRLF;
    // @SQL holds at most 4000 characters, and T-SQL cuts a longer value on assignment without an
    // error. Header, notes and body of a template, with their line ends, must stay within that
    // limit.
    b += QStringLiteral(" Declare @FName sysname, @Name sysname, @I int, @SQL nVarChar(4000), @Cr varChar(2)") + CRLF;
    // @FName starts with a dummy value so that the loop is entered the first time.
    b += QStringLiteral(" Select @I = 0, @FName = '1', @Cr = Char(13)+Char(10)") + CRLF;
    b += QStringLiteral(" while @FName <> '' begin") + CRLF;
    b += QStringLiteral("   Select @I = @I+ 1, @Name = ") + sql::QuotedNLiteral(ATemplate.Prefix)
         + QStringLiteral("+ Cast(@I as varChar(10)), @FName = ''") + CRLF;
    b += QStringLiteral("   select @FName = Name") + CRLF;
    b += QStringLiteral("  ") + kFindProcedure + CRLF;
    b += QStringLiteral(" end") + CRLF;
    // @SQL must start as an empty text, since adding to NULL normally gives NULL and the whole
    // procedure text would be lost.
    b += QStringLiteral(" Select @SQL = ''") + CRLF;
    const TTextParts p = textParts(ATemplate);
    for (const QString &l : p.Head)
        b += appendLine(sql::QuotedNLiteral(l));
    // The variable is joined in at run time; the brackets are literal text on both sides of it.
    b += appendLine(QStringLiteral("N'CREATE PROCEDURE [dbo].['+ @Name+ N']'"));
    for (const QString &l : p.Tail)
        b += appendLine(sql::QuotedNLiteral(l));
    // exec runs the collected text as a batch of its own. That satisfies the rule that CREATE
    // PROCEDURE must come first in its batch, although statements stand before and after it here.
    b += QStringLiteral(" exec(@Sql)") + CRLF;
    b += QStringLiteral(" select Name") + CRLF;
    // The same search now serves as the proof of success: it returns the name only if the
    // procedure really exists.
    b += kFindProcedure + CRLF;
    return b;
}

QString AuxQuestion(const TZemra_SQLServer &ADatabase, const TZemra_AuxTemplate &ATemplate)
{
    return QStringLiteral("Do you want to add sample auxiliary procedures to \"") + ADatabase.Server() + u'.'
           + ADatabase.Name() + QStringLiteral("\" database?") + CRLF + ATemplate.Hint + u'.';
}

TZemra_AuxCreateResult CreateAuxProcedure(TZemra_SQLServer &ADatabase, const TZemra_AuxTemplate &ATemplate)
{
    TZemra_AuxCreateResult r;
    // Cleared before anything runs, so what the log holds afterwards comes from this call.
    ADatabase.SQLSaver().Clear();
    // Closes the connection on each way out, including the early returns below. It is declared
    // before the first server call so that a failure there is covered as well.
    struct TClose
    {
        TZemra_SQLServer &Db;
        ~TClose()
        {
            // An exception leaving a destructor would end the program, so a failure to close is
            // swallowed.
            try {
                Db.CloseConnection();
            } catch (...) {
            }
        }
    } close{ADatabase};

    try {
        const QVariantList v = ADatabase.GetSQLResult(QStringList{QStringLiteral("Name")}, AuxCreateBatch(ATemplate));
        // No row and a NULL name are treated alike: both give an empty name, which ends the work
        // below without an item.
        r.Name = v.isEmpty() || v[0].isNull() ? QString() : v[0].toString().trimmed();
    } catch (const db::EDbError &) {
        return r; // the runner logged the failure
    } catch (const EZemra_Error &) {
        return r;
    }
    if (r.Name.isEmpty())
        return r;

    // With no reader for procedures, or one without FetchAll, the item list stays empty. The
    // result then has a Name but neither Item nor Message.
    const catalog::TZemra_ClassReader *reader = catalog::ReaderOf(&TZemra_Procedure::StaticClass);
    TZemra_ItemList items;
    try {
        if (reader && reader->FetchAll) {
            // The guard's scope is limited to this block, so it lasts just for the one read.
            catalog::TSchemaGuard schema(ADatabase, QStringLiteral("dbo"));
            items = reader->FetchAll(QStringList{r.Name}, &ADatabase);
        }
    } catch (const std::exception &e) {
        // Created on the server, but its reading (an auxiliary procedure is
        // run as it is read) failed: the log holds the server's error.
        r.Message = QStringLiteral("Auxiliary procedure \"") + r.Name
                    + QStringLiteral("\" was created, but reading it back failed: ") + db::ErrorText(e);
        return r;
    }
    // Takes the first item that matches both the created name and the dbo schema, ignoring case.
    // Null entries are passed over.
    for (auto &item : items) {
        if (!item || item->Name().compare(r.Name, Qt::CaseInsensitive) != 0
            || item->Schema().compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
            continue;
        // The item is moved into the database's tree, and r.Item is a plain pointer to it that the
        // caller must not delete. The list entry is spent after the move, so the loop ends here.
        r.Item = ADatabase.AddChild(std::move(item));
        break;
    }
    if (!r.Item)
        return r;
    // The marks are worked out after the item has joined the tree and before the viewer loads it.
    // A failure does not undo the creation.
    if (TZemra_AuxiliaryInfo *info = r.Item->AuxiliaryInfo()) {
        try {
            catalog::InitialFinals(*info);
        } catch (const std::exception &) {
            // Unresolved names only leave the procedure's marks unset.
        }
    }
    // A database without viewer info skips this step and still reports success.
    if (viewer::TZemra_ViewerInfo *v = ADatabase.ViewerInfo())
        v->LoadItemsToDatabase(&ADatabase, TZemra_BaseItemArray{r.Item});
    // Message is also filled when reading back failed, so a caller that needs to know whether all
    // went well should look at Item, which is set only on the path to this line.
    r.Message = QStringLiteral("Ok, Auxiliary procedures \"") + r.Name + QStringLiteral("\" created successfully.");
    return r;
}

} // namespace zemra::update
