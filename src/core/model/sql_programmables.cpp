// Statements of views, procedures, functions and triggers: the stored
// definition as create and add text, the drop texts and the view's
// existence question.
#include "model/database.h"
#include "model/textitems.h"

#include "db/sqltext.h"

namespace zemra::model {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The condition shared by the view's drop and existence texts.
QString ViewCondition(const QString &ANameFullBracket)
{
    return QStringLiteral(" if Exists(Select * From dbo.sysobjects") + QStringLiteral(" Where OBJECTPROPERTY(id, N'IsView') = 1")
           + QStringLiteral(" And Name Not Like N'#%%' And") + QStringLiteral(" Id = Object_Id(")
           + sql::QuotedNLiteral(ANameFullBracket) + QStringLiteral("))") + CRLF;
}

} // namespace

QString TZemra_TextBaseItem::GetSQL_Add() const { return SQL_Create(); }

QString TZemra_View::DropText(const QString &ANameFullBracket)
{
    return ViewCondition(ANameFullBracket) + QStringLiteral("   Drop View ") + ANameFullBracket;
}

bool TZemra_View::GetExists() const
{
    TZemra_Database *db = DataBase();
    if (!db)
        return false;
    const QVariantList v = db->GetSQLResult(QStringList{QStringLiteral("Res")},
                                            ViewCondition(NameFullBracket())
                                                + QStringLiteral("   Select Res = 1 else Select Res = 0"));
    return !v.isEmpty() && v[0].toInt() == 1;
}

QString TZemra_Procedure::GetSQL_Drop() const
{
    // By owner and name: a bare name would be looked up in the login's
    // default schema.
    return QStringLiteral(" IF EXISTS (SELECT name FROM sysobjects") + QStringLiteral(" WHERE id = object_id(")
           + sql::QuotedNLiteral(NameFullBracket()) + QStringLiteral(") AND type = 'P')")
           + QStringLiteral(" DROP PROCEDURE ") + NameFullBracket();
}

QString TZemra_Function::GetSQL_Drop() const
{
    return QStringLiteral(" IF EXISTS (SELECT name FROM sysobjects") + QStringLiteral(" WHERE id = object_id(")
           + sql::QuotedNLiteral(NameFullBracket()) + QStringLiteral(") AND xtype in (N'FN', N'IF', N'TF'))")
           + QStringLiteral(" DROP function ") + NameFullBracket();
}

QString TZemra_Trigger::GetSQL_Drop() const
{
    return QStringLiteral(" IF EXISTS (SELECT name FROM sysobjects") + QStringLiteral(" WHERE name = ")
           + sql::QuotedNLiteral(Name()) + QStringLiteral(" AND User_Name(uid) = ") + sql::QuotedNLiteral(Schema())
           + QStringLiteral(" AND type = 'TR')") + CRLF + QStringLiteral("   DROP TRIGGER ") + NameFullBracket();
}

} // namespace zemra::model
