// The object-ordering batch.
#include "catalog/ordering.h"

#include "db/sqltext.h"
#include "model/database.h"
#include "model/table.h"
#include "model/textitems.h"

namespace zemra::catalog {

using namespace zemra::model;

const TZemra_ItemClass *GetObjType(int AoType)
{
    switch (AoType) {
    case okFunction:
        return &TZemra_Function::StaticClass;
    case okView:
        return &TZemra_View::StaticClass;
    case okTable:
        return &TZemra_Table::StaticClass;
    case okProcedure:
        return &TZemra_Procedure::StaticClass;
    case okTrigger:
        return &TZemra_Trigger::StaticClass;
    default:
        return nullptr;
    }
}

namespace {

// The kind code of the object whose id is AId (an expression), as the batch computes it.
QString kindCase(const QString &AId)
{
    auto p = [&AId](const char *AProp) {
        return QStringLiteral("ObjectProperty(") + AId + QStringLiteral(", '") + QLatin1String(AProp)
               + QStringLiteral("') = 1");
    };
    return QStringLiteral("Case When ") + p("IsProcedure") + QStringLiteral(" Then 16 When ") + p("IsView")
           + QStringLiteral(" Then 4 When ") + p("IsInlineFunction") + QStringLiteral(" Or ")
           + p("IsScalarFunction") + QStringLiteral(" Or ") + p("IsTableFunction")
           + QStringLiteral(" Then 1 When ") + p("IsTrigger") + QStringLiteral(" Then 256 When ") + p("IsTable")
           + QStringLiteral(" Then 8 Else 0 End");
}

// The lines of the dependency procedure up to its comment-row variables.
const char *const kProcHead[] = {
    "Create Procedure ##Add_BaseDependencies @Name SysName, @Owner SysName, @Type int As",
    " Set NoCount On",
    " Declare @LastId Int, @Id int",
    " Declare @IsProcedure Bit, @IsView Bit, @IsTrigger Bit, @IsFunction Bit, @IsTable Bit",
    " Select @Id = o.id,",
    "   @IsProcedure = IsNull(ObjectProperty(o.id, 'IsProcedure'), 0),",
    "   @IsView = IsNull(ObjectProperty(o.id, 'IsView'), 0),",
    "   @IsTrigger = IsNull(ObjectProperty(o.id, 'IsTrigger'), 0),",
    "   @IsFunction = Case When ObjectProperty(o.id, 'IsInlineFunction') = 1",
    "                        Or ObjectProperty(o.id, 'IsScalarFunction') = 1",
    "                        Or ObjectProperty(o.id, 'IsTableFunction') = 1 Then 1 Else 0 End,",
    "   @IsTable = IsNull(ObjectProperty(o.id, 'IsTable'), 0)",
    " From SysObjects o",
    " Where o.name = @Name",
    "   And User_Name(o.uid) Collate SQL_Latin1_General_CP1256_CI_AS = @Owner Collate SQL_Latin1_General_CP1256_CI_AS",
};

// The lines after the comment-row variables, before the re-creation.
const char *const kProcMiddle[] = {
    " Select @Type = Case When @IsProcedure = 1 Then 16 When @IsView = 1 Then 4 When @IsFunction = 1 Then 1",
    "                     When @IsTrigger = 1 Then 256 When @IsTable = 1 Then 8 Else 0 End",
    " If( @IsProcedure = 1 ) Exec( 'Drop Procedure ' + QuoteName(@Owner) + '.' + QuoteName(@Name) )",
    " If( @IsView = 1 ) Exec( 'Drop View ' + QuoteName(@Owner) + '.' + QuoteName(@Name) )",
    " If( @IsFunction = 1 ) Exec( 'Drop Function ' + QuoteName(@Owner) + '.' + QuoteName(@Name) )",
    " If( @IsTrigger = 1 ) Exec( 'Drop Trigger ' + QuoteName(@Owner) + '.' + QuoteName(@Name) )",
};

// The lines after the re-creation.
const char *const kProcTail[] = {
    " Select @LastId = IsNull(( Select Max(oId) From ##T ), 0)",
    " Insert Into ##T (ObjId, ObjName, ObjOwner, NeedId, NeedName, NeedOwner, oSequence, oType)",
    " Select Distinct '0', @Name, @Owner, '0', n.name, User_Name(n.uid), 0, @Type",
    " From SysDepends d",
    "   Join SysObjects n On n.id = d.depid",
    " Where d.id = Object_Id(QuoteName(@Owner) + '.' + QuoteName(@Name))",
    "   And ObjectProperty(n.id, 'IsMSShipped') = 0",
    "   And Not ( n.name = @Name",
    "     And User_Name(n.uid) Collate SQL_Latin1_General_CP1256_CI_AS = @Owner Collate SQL_Latin1_General_CP1256_CI_AS )",
    " If( IsNull(( Select Max(oId) From ##T ), 0) = @LastId )",
    "   Insert Into ##T (ObjId, ObjName, ObjOwner, NeedId, NeedName, NeedOwner, oSequence, oType)",
    "   Values ('0', @Name, @Owner, '0', '', '', 1, @Type)",
};

// One line of the procedure appended to @P.
QString appendProcLine(const char *ALine)
{
    return QStringLiteral(" Select @P = @P + ") + sql::QuotedLiteral(QLatin1String(ALine)) + QStringLiteral(" + @Cr");
}

// Moves @P into a new command part once it holds 4000 characters.
const char *const kFlushPart =
    "   If( Len(@P) >= 4000 ) Begin Insert Into ##CommandPart (P) Values (@P) Select @P = '' End";

QStringList batchLines()
{
    const QString kind = kindCase(QStringLiteral("o.id"));
    QStringList l;
    auto add = [&l](const char *ALine) { l << QLatin1String(ALine); };
    add(" SET NOCOUNT on");
    // Work tables.
    add(" If Object_Id('tempdb..##Errors') Is Not Null Drop Table ##Errors");
    add(" Create Table ##Errors (Error int, Severity smallint NULL,"
        " Description nVarChar(255) Collate SQL_Latin1_General_CP1256_CI_AS, MsgLangId smallint NULL)");
    add(" If Object_Id('tempdb..##sp_MSdependencies') Is Not Null Drop Table ##sp_MSdependencies");
    add(" Create Table ##sp_MSdependencies (oType int, oObjId sysname NULL, oObjName sysname, oOwner sysname,"
        " oSequence int, oId int Identity(1, 1))");
    add(" If Object_Id('tempdb..##T') Is Not Null Drop Table ##T");
    add(" Create Table ##T (ObjId sysname NULL, ObjName sysname, ObjOwner sysname, NeedId sysname NULL,"
        " NeedName sysname, NeedOwner sysname, oSequence int, oType int, oId int Identity(1, 1))");
    add(" Declare @P VarChar(8000), @Idx Int, @Cr VarChar(10), @V VarChar(20), @Exec VarChar(8000)");
    add(" Select @Cr = Char(13), @Idx = 1, @Exec = '', @P = ''");
    add(" If Object_Id('tempdb..##CommandPart') Is Not Null Drop Table ##CommandPart");
    add(" Create Table ##CommandPart ([Id] int Identity(1, 1) Primary Key, [P] varChar(8000))");
    // The most comment rows of one object.
    add(" Declare @MaxNoOfRows Int");
    add(" Select @MaxNoOfRows = Max(a.Cnt)");
    add(" From ( Select Cnt = Count(*)");
    add("        From SysComments c");
    add("          Join SysObjects o On o.id = c.id");
    add("        Where ObjectProperty(o.id, 'IsMSShipped') = 0");
    add("        Group By o.name ) a");
    add(" Select @Cr = Char(13), @Idx = 1, @Exec = '', @P = ''");
    // The dependency procedure, built in parts.
    add(" If Object_Id('tempdb..##Add_BaseDependencies') Is Not Null Drop Procedure ##Add_BaseDependencies");
    for (const char *s : kProcHead)
        l << appendProcLine(s);
    add(" While( @Idx <= IsNull(@MaxNoOfRows, 0) ) Begin");
    add("   Select @V = Cast(@Idx As VarChar(20))");
    add("   Select @P = @P + ' Declare @C' + @V + ' nVarchar(4000)' + @Cr");
    add("   Select @P = @P + ' If( @IsTable = 0 ) Select @C' + @V + ' = IsNull(( Select c.text From SysComments c"
        " Where c.id = @Id And c.colid = ' + @V + ' ), '''')' + @Cr");
    add(kFlushPart);
    add("   Select @Idx = @Idx + 1");
    add(" End");
    for (const char *s : kProcMiddle)
        l << appendProcLine(s);
    add(" If( @MaxNoOfRows Is Not Null ) Begin");
    add("   Select @P = @P + '  If( @IsTable = 0 )' + @Cr + '    Exec( ', @Idx = 1");
    add("   While( @Idx <= @MaxNoOfRows ) Begin");
    add("     Select @P = @P + Case When @Idx > 1 Then '+ ' Else '' End + '@C' + Cast(@Idx As VarChar(20))");
    l << QStringLiteral("  ") + QLatin1String(kFlushPart);
    add("     Select @Idx = @Idx + 1");
    add("   End");
    add("   Select @P = @P + ' )' + @Cr");
    add(" End");
    for (const char *s : kProcTail)
        l << appendProcLine(s);
    add(" Insert Into ##CommandPart (P) Values (@P)");
    // The loader: one variable per part, executed as one text.
    add(" Declare @PartCount Int");
    add(" Select @PartCount = IsNull(( Select Max(Id) From ##CommandPart ), 0)");
    add(" Select @P = '', @Exec = '', @Idx = 1");
    add(" While( @Idx <= @PartCount ) Begin");
    add("   Select @V = Cast(@Idx - 1 As VarChar(20))");
    add("   Select @P = @P + ' Declare @C' + @V + ' Varchar(8000)' + @Cr");
    add("   Select @P = @P + ' Select @C' + @V + ' = P From ##CommandPart Where Id = ' + Cast(@Idx As VarChar(20)) + @Cr");
    add("   Select @Exec = @Exec + Case When @Idx > 1 Then '+ ' Else '' End + '@C' + @V");
    add("   Select @Idx = @Idx + 1");
    add(" End");
    add(" Select @P = @P + '    Exec(' + @Exec + ')'");
    add(" Exec( @P )");
    // The objects to order.
    add(" Declare @Dependent_Objects Table (Name SysName, Owner SysName, oType int)");
    add(" Insert Into @Dependent_Objects (Name, Owner, oType)");
    l << QStringLiteral(" Select o.name, User_Name(o.uid), ") + kind;
    add(" From sysobjects o");
    add(" Where ObjectProperty(o.id, 'IsMSShipped') = 0");
    add("   And ( ObjectProperty(o.id, 'IsView') = 1");
    add("         Or ObjectProperty(o.id, 'IsProcedure') = 1");
    add("         Or ObjectProperty(o.id, 'IsTable') = 1");
    add("         Or ObjectProperty(o.id, 'IsTrigger') = 1");
    add("         Or ObjectProperty(o.id, 'IsInlineFunction') = 1");
    add("         Or ObjectProperty(o.id, 'IsScalarFunction') = 1");
    add("         Or ObjectProperty(o.id, 'IsTableFunction') = 1 )");
    add("   And o.name <> 'sysconstraints'");
    add(" Declare @Name SysName, @Owner SysName, @Type int");
    add(" Declare Dependent_Objects_Cursor Cursor Local Fast_Forward For");
    add("   Select Name, Owner, oType From @Dependent_Objects");
    add(" Open Dependent_Objects_Cursor");
    add(" Fetch Next From Dependent_Objects_Cursor Into @Name, @Owner, @Type");
    add(" While( @@Fetch_Status = 0 ) Begin");
    add("   Exec ##Add_BaseDependencies @Name, @Owner, @Type");
    add("   if @@Error <> 0 Return");
    add("   Fetch Next From Dependent_Objects_Cursor Into @Name, @Owner, @Type");
    add(" End");
    add(" Close Dependent_Objects_Cursor");
    add(" Deallocate Dependent_Objects_Cursor");
    // Real ids.
    add(" Update ##T Set ObjId = Object_Id(QuoteName(ObjOwner) + '.' + QuoteName(ObjName)),");
    add("   NeedId = Object_Id(QuoteName(NeedOwner) + '.' + QuoteName(NeedName))");
    // Levels.
    add(" Insert Into ##sp_MSdependencies (oType, oObjId, oObjName, oOwner, oSequence)");
    add(" Select oType, ObjId, ObjName, ObjOwner, oSequence From ##T Where oSequence = 1 Order By oId");
    add(" Declare @S Int");
    add(" Select @S = 1");
    add(" While Exists( Select * From ##T Where oSequence = 0 ) Begin");
    add("   Select @S = @S + 1");
    add("   Update ##T Set oSequence = @S");
    add("   Where oSequence = 0");
    add("     And ObjId Not In ( Select t.ObjId From ##T t");
    add("                        Where t.oSequence = 0 And t.ObjId Is Not Null And t.NeedId Is Not Null");
    add("                          And t.NeedId Not In ( Select d.oObjId From ##sp_MSdependencies d"
        " Where d.oObjId Is Not Null ) )");
    add("   If( @@RowCount = 0 ) Break");
    add("   Insert Into ##sp_MSdependencies (oType, oObjId, oObjName, oOwner, oSequence)");
    add("   Select Distinct oType, ObjId, ObjName, ObjOwner, oSequence From ##T Where oSequence = @S");
    add(" End");
    add(" Insert Into ##sp_MSdependencies (oType, oObjId, oObjName, oOwner, oSequence)");
    add(" Select Distinct oType, ObjId, ObjName, ObjOwner, @S From ##T Where oSequence = 0");
    add(" Select oType, oObjId, oObjName, oOwner, oSequence, oId From ##sp_MSdependencies Order By oSequence, oId");
    return l;
}

} // namespace

QString SQL_GetObjectOrders(const QString &ADBVersion)
{
    static const QString body = batchLines().join(QStringLiteral("\r\n"));
    if (ADBVersion.trimmed().toInt() > 8)
        return QStringLiteral(" set fmtonly off\r\n") + body;
    return body;
}

std::unique_ptr<db::DataSet> GetObjectOrders(TZemra_Database &ADatabase)
{
    return ADatabase.GetSQLResult(SQL_GetObjectOrders(ADatabase.DBVersion()));
}

} // namespace zemra::catalog
