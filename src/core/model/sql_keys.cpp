// Statements of keys and constraints: the common constraint drop, the
// default constraint and primary key built from their fields, and the
// foreign-key drop. Indexes, checks and foreign keys keep the create text
// their reader built.
#include "model/column.h"
#include "model/constraints.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/table.h"

#include "db/sqltext.h"

namespace zemra::model {

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

QString TZemra_Constraint::GetSQL_Add() const { return GetSQL_Create(); }

QString TZemra_Constraint::GetSQL_Drop() const
{
    return QLatin1String(" ALTER TABLE ") + TableNameFullBracket(this) + QLatin1String(" DROP CONSTRAINT ")
           + NameBracket();
}

// The stored SQL_Create is the default expression; the statement names the
// constraint through @Name so that the expression needs no second quoting.
QString TZemra_ConstraintDefault::GetSQL_Create() const
{
    const QString column = FColumn ? FColumn->Name() : QString();
    QString r;
    r += QLatin1String(" Declare @Name sysname") + CRLF;
    r += QLatin1String(" Select @Name = ") + sql::QuotedNLiteral(sql::BareOrBracketed(Name())) + CRLF;
    r += QLatin1String(" Exec('ALTER TABLE ") + sql::InLiteral(TableNameFullBracket(this))
         + QLatin1String(" ADD CONSTRAINT '+ @Name+ ") + QLatin1String("' DEFAULT ") + sql::InLiteral(FSQL_Create)
         + QLatin1String(" FOR ") + sql::InLiteral(sql::BareOrBracketed(column)) + QLatin1String("')") + CRLF;
    r += CRLF;
    r += QLatin1String(" Go") + CRLF;
    return r;
}

QString TZemra_PrimaryKey::GetSQL_Create() const
{
    QString r = QLatin1String(" Exec('ALTER TABLE ") + sql::InLiteral(TableNameFullBracket(this))
                + QLatin1String(" ADD CONSTRAINT ") + sql::InLiteral(NameBracket()) + QLatin1String(" PRIMARY KEY ")
                + (Clustered() ? QString() : QStringLiteral("NON")) + QLatin1String("CLUSTERED (") + CRLF;
    const TZemra_ColumnArray &cols = Columns();
    for (size_t k = 0; k < cols.size(); ++k) {
        if (k > 0)
            r += u',' + CRLF;
        r += QLatin1String("   ") + sql::InLiteral(sql::BracketName(cols[k] ? cols[k]->Name() : QString()));
        if (qsizetype(k) < Desc().size() && Desc().at(qsizetype(k)) == u'1')
            r += QLatin1String(" DESC");
    }
    r += CRLF + QLatin1String(" )");
    if (FillFact() > 0)
        r += QLatin1String(" WITH FILLFACTOR = ") + QString::number(FillFact());
    r += QLatin1String(" ON [PRIMARY]") + QLatin1String("')") + CRLF;
    return r;
}

QString TZemra_ForeignKey::GetSQL_Drop() const
{
    return QLatin1String(" ALTER TABLE ") + (FF_Table ? FF_Table->NameFullBracket() : QString())
           + QLatin1String(" DROP CONSTRAINT ") + sql::BareOrBracketed(Name());
}

} // namespace zemra::model
