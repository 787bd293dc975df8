 BEGIN TRANSACTION
 SET QUOTED_IDENTIFIER ON
 SET TRANSACTION ISOLATION LEVEL SERIALIZABLE
 SET ARITHABORT ON
 SET NUMERIC_ROUNDABORT OFF
 SET CONCAT_NULL_YIELDS_NULL ON
 SET ANSI_NULLS ON
 SET ANSI_PADDING ON
 SET ANSI_WARNINGS ON

 ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [DF_Old]
 ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [DF_Extra]
 CREATE TABLE [dbo].[Temp_Orders_]
 (   [Id] Int IDENTITY (1, 1) NOT NULL
 ,   [Name] nVarChar(80) NOT NULL
 ,   [Note] VarChar(100) NULL
 ,   [Stamp] TimeStamp NOT NULL
 ,   [Total]  As ([Id]*(2))
 ,   [Code] VarChar(10) NULL
 ,   [Qty] Int NOT NULL
 ,   [Flag] Bit NOT NULL
 ,   [Remark] VarChar(10) NULL
 ,   [Seq] Int NOT NULL
 ,   [Extra] Int NULL
 )

 Declare @Name sysname
 Select @Name = N'DF_Qty'
 Exec('ALTER TABLE [dbo].[Temp_Orders_] ADD CONSTRAINT '+ @Name+ ' DEFAULT (0) FOR Qty')

 Go


 IF EXISTS(SELECT * FROM [dbo].[Orders])
 EXEC('BEGIN TRANSACTION
       ALTER TABLE [dbo].[Temp_Orders_] ALTER COLUMN  [Qty] Int NULL
       ALTER TABLE [dbo].[Temp_Orders_] ALTER COLUMN  [Flag] Bit NULL
       If (OBJECTPROPERTY(OBJECT_ID(''[dbo].[Temp_Orders_]''), ''TableHasIdentity'') = 1) SET IDENTITY_INSERT [dbo].[Temp_Orders_] ON
       INSERT INTO [dbo].[Temp_Orders_] ([Id], [Name], [Note], [Code], [Seq], [Extra])
       SELECT Cast([Id] As Int), Cast([Name] As nVarChar(80)), [Note], [Code], [Seq], [Extra] From [dbo].[Orders] TABLOCKX
       If (OBJECTPROPERTY(OBJECT_ID(''[dbo].[Temp_Orders_]''), ''TableHasIdentity'') = 1) SET IDENTITY_INSERT [dbo].[Temp_Orders_] OFF
       IF Not EXISTS(SELECT * FROM [dbo].[Temp_Orders_] Where [Qty] is NULL)
         ALTER TABLE [dbo].[Temp_Orders_] ALTER COLUMN  [Qty] Int NOT NULL
       IF Not EXISTS(SELECT * FROM [dbo].[Temp_Orders_] Where [Flag] is NULL)
         ALTER TABLE [dbo].[Temp_Orders_] ALTER COLUMN  [Flag] Bit NOT NULL
       COMMIT')


 Declare @Name sysname
 Select @Name = N'DF_Remark'
 Exec('ALTER TABLE [dbo].[Temp_Orders_] ADD CONSTRAINT '+ @Name+ ' DEFAULT (''none'') FOR Remark')

 Go

 Declare @Name sysname
 Select @Name = N'DF_Extra'
 Exec('ALTER TABLE [dbo].[Temp_Orders_] ADD CONSTRAINT '+ @Name+ ' DEFAULT (1) FOR Extra')

 Go


 DROP TABLE [dbo].[Orders]
 EXEC sp_rename N'[dbo].[Temp_Orders_]', N'Orders'

 COMMIT
