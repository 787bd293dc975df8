// Default constraints and check constraints: their catalog queries and
// how the rows (one per stored text piece) become items.
#include "catalog/constraints.h"

#include "catalog/readerhelpers.h"
#include "catalog/tables.h"
#include "db/sqltext.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/table.h"

namespace zemra::catalog {

using namespace model;

namespace {

// Reads the default and check constraints of one table and turns them into items. The two fetch
// functions work alike: they query the whole table, pass over names that are not wanted, and join
// the rows of one constraint into a single text. Both therefore depend on the queries returning
// the pieces of a constraint next to each other and in order. A default keeps only its expression,
// freed of outer parentheses, whereas a check keeps a complete script that creates it again.
const QString CRLF = QStringLiteral("\r\n");

// True when the "(" at the start of ATrimmed is closed by its last
// character; quoted texts and bracketed names are skipped.
bool OuterPairEnclosesAll(const QString &ATrimmed)
{
    // Counts the open parentheses; the first return to 0 marks the partner of the opening one. In
    // "((0))" that is index 4, the last character, so the answer is true. In "(1)+(2)" it is index
    // 2 of 6, so the answer is false and the text keeps its parentheses.
    int depth = 0;
    QChar closing; // the end of the quoted text or name being skipped
    for (qsizetype i = 0; i < ATrimmed.size(); ++i) {
        const QChar ch = ATrimmed.at(i);
        // Parentheses inside quotes or brackets do not count. A doubled quote, as in 'it''s',
        // closes the text and opens it again at once, so the state comes out right.
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"')
            closing = ch;
        else if (ch == u'[')
            closing = u']';
        else if (ch == u'(')
            ++depth;
        else if (ch == u')' && --depth == 0)
            return i == ATrimmed.size() - 1;
    }
    // Reached when the first parenthesis is never closed, for example because a quoted text runs
    // to the end.
    return false;
}

TZemra_ItemList FetchConstraintDefaults(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    // The table is used without a test, so AParent must belong to one; the same holds in
    // FetchConstraintChecks.
    TZemra_Table *t = TableOf(AParent);
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, ConstraintDefaultsSQL(t->Name(), t->Schema(), QStringList()));
    TZemra_ItemList r;
    while (!ds->Eof()) {
        const QString name = ds->AsString(QStringLiteral("Name"));
        if (SkipName(name, AItemNames)) {
            ds->Next();
            continue;
        }
        auto d = TZemra_BaseItem::Create<TZemra_ConstraintDefault>(name, t->Schema());
        d->SetParent(AParent);
        // The default is tied to its column by name among the table's own columns; without a
        // column group the link stays unset.
        if (TZemra_Columns *cols = t->Columns())
            d->SetColumn(dynamic_cast<TZemra_Column *>(
                cols->FindItem(ds->AsString(QStringLiteral("Column_Name")), t->Schema(), nullptr)));
        // The text has to be read before the step to the next row. A stored "((0))" becomes "0"
        // here.
        QString expression = DefaultExpression(ds->AsString(QStringLiteral("FetchedSQL")));
        ds->Next();
        // The loop stops on the first row of the next constraint, which the outer loop then takes
        // up without another step.
        while (!ds->Eof() && ds->AsString(QStringLiteral("Name")) == name) {
            expression += ds->AsString(QStringLiteral("FetchedSQL"));
            ds->Next();
        }
        d->SetSQL_Create(expression);
        r.push_back(std::move(d));
    }
    return r;
}

TZemra_ItemList FetchConstraintChecks(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_Table *t = TableOf(AParent);
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, ConstraintChecksSQL(t->Name(), t->Schema(), QStringList()));
    const QString table = t->NameFullBracket();
    TZemra_ItemList r;
    while (!ds->Eof()) {
        const QString name = ds->AsString(QStringLiteral("Name"));
        if (SkipName(name, AItemNames)) {
            ds->Next();
            continue;
        }
        auto c = TZemra_BaseItem::Create<TZemra_ConstraintCheck>(name, t->Schema());
        c->SetParent(AParent);
        // The server reports a constraint as not trusted when existing rows were not verified
        // against it. Creating it again WITH NOCHECK skips that verification too, so it does not
        // fail on old rows that break the rule.
        const bool withNoCheck = ds->AsInteger(QStringLiteral("WithNoCheck")) == 1;
        const bool notRepl = ds->AsInteger(QStringLiteral("NotRepl")) == 1;
        const bool disabled = ds->AsInteger(QStringLiteral("IsDisabled")) == 1;
        // With all options set, a check on Qty gives: ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD
        // CONSTRAINT [CK_Qty] CHECK NOT FOR REPLICATION (([Qty]>(0))), followed by the statement
        // that disables it.
        QString s = QLatin1String(" ALTER TABLE ") + table;
        if (withNoCheck)
            s += QLatin1String(" WITH NOCHECK");
        s += QLatin1String(" ADD CONSTRAINT ") + c->NameBracket() + QLatin1String(" CHECK ");
        if (notRepl)
            s += QLatin1String("NOT FOR REPLICATION");
        // This parenthesis is closed only after the last piece has been added, so it encloses the
        // whole condition. Parentheses in the stored text are kept inside it.
        s += QLatin1String(" (") + ds->AsString(QStringLiteral("Text"));
        ds->Next();
        while (!ds->Eof() && SameText(ds->AsString(QStringLiteral("Name")), name)) {
            s += ds->AsString(QStringLiteral("Text"));
            ds->Next();
        }
        s += u')';
        // ADD CONSTRAINT has no option to create a check in the disabled state, so a second
        // statement on its own line switches it off.
        if (disabled)
            s += CRLF + QLatin1String(" ALTER TABLE ") + table + QLatin1String(" NOCHECK CONSTRAINT  ") + c->NameBracket();
        c->SetSQL_Create(s);
        r.push_back(std::move(c));
    }
    return r;
}

} // namespace

// Takes off one enclosing pair in each turn: "((0))" becomes "(0)" and then "0", and "((1)+(2))"
// stops at "(1)+(2)". "(getdate())" ends as "getdate()", because it no longer starts with a
// parenthesis.
QString DefaultExpression(const QString &AFetchedSQL)
{
    QString s = AFetchedSQL.trimmed();
    bool removed = false;
    while (!s.isEmpty() && s.startsWith(u'(') && s.endsWith(u')') && OuterPairEnclosesAll(s)) {
        s = s.mid(1, s.size() - 2);
        removed = true;
    }
    // When no pair was removed the text goes back exactly as it came, with its outer spaces.
    return removed ? s : AFetchedSQL;
}

QString ConstraintDefaultsSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    QString r = QStringLiteral(" Select Column_Name = c.Name, FetchedSchema = user_name(d.uid), FetchedSQL = cc.text, "
                               "cc.colid, d.Name"
                               " From SysObjects d"
                               "      join sysobjects t On d.Parent_Obj = t.id"
                               "      join syscolumns c On c.cdefault = d.id"
                               "      join dbo.syscomments cc On cc.id = d.id");
    // This still belongs to the ON clause of the last join, so it has to be added before the Where
    // that follows.
    r += QLatin1String("   And t.XType = 'U' And t.Name = ") + sql::QuotedNLiteral(ATableName);
    r += QLatin1String(" Where d.XType = 'D' And user_name(d.uid) = ") + sql::QuotedNLiteral(ATableSchema);
    if (!AItemNames.isEmpty())
        r += QLatin1String(" And d.Name in(") + QuotedNames(AItemNames) + u')';
    // The object id keeps the pieces of one default together and ColId puts them in order, as
    // FetchConstraintDefaults needs.
    r += QLatin1String(" Order By FetchedSchema, d.id, cc.ColId");
    return r;
}

QString ConstraintChecksSQL(const QString &ATableName, const QString &ATableSchema, const QStringList &AItemNames)
{
    // FetchConstraintChecks reads the columns by these aliases, so a renamed alias has to be
    // changed there too.
    QString r = QStringLiteral(" Select c_obj.name, com.colid, Table_Name = t_obj.Name, Table_Schema = "
                               "user_name(t_obj.uid), [Text] = com.text"
                               "   , [NotRepl] = OBJECTPROPERTY(c_obj.id, 'CnstIsNotRepl')"
                               "   , [WithNoCheck] = OBJECTPROPERTY(c_obj.id, 'CnstIsNotTrusted')"
                               "   , [IsDisabled] = OBJECTPROPERTY(c_obj.id, 'CnstIsDisabled')"
                               " From"
                               "   sysobjects c_obj Join syscomments com On c_obj.id = com.id and c_obj.xtype = 'C'"
                               "   Join sysobjects t_obj On c_obj.Parent_Obj = t_obj.id");
    r += QLatin1String(" Where t_obj.Name = ") + sql::QuotedNLiteral(ATableName);
    r += QLatin1String("   And user_name(t_obj.uid) = ") + sql::QuotedNLiteral(ATableSchema);
    if (!AItemNames.isEmpty())
        r += QLatin1String(" and c_obj.name in(") + QuotedNames(AItemNames) + u')';
    // Sorting by object id before ColId keeps the pieces of two checks on the same table from
    // mixing.
    r += QLatin1String(" Order By Table_Schema, c_obj.id, com.ColId");
    return r;
}

const TZemra_ClassReader ConstraintDefaultReader{&TZemra_ConstraintDefault::StaticClass, &FetchConstraintDefaults,
                                                 nullptr, nullptr, &ConstraintDefaultsSQL};
const TZemra_ClassReader ConstraintCheckReader{&TZemra_ConstraintCheck::StaticClass, &FetchConstraintChecks,
                                               nullptr, nullptr, &ConstraintChecksSQL};

} // namespace zemra::catalog
