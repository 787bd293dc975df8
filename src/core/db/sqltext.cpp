// Quoting of names and literals for generated SQL.
#include "db/sqltext.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zemra::sql {

// The prefix, then the text between the two marks with the closing one
// doubled inside.
static QString enclosed(const QString &text, const char *prefix, QChar open, QChar close)
{
    QString r;
    // Room for a one-letter prefix and the two marks; doubled marks make the string grow beyond
    // it.
    r.reserve(text.size() + 3);
    r += QLatin1String(prefix);
    r += open;
    for (QChar c : text) {
        r += c;
        // Only the closing mark is doubled, since it alone could end the name or literal early:
        // "a]b[c" in brackets becomes "[a]]b[c]".
        if (c == close)
            r += c;
    }
    r += close;
    return r;
}

QString BracketName(const QString &name) { return enclosed(name, "", QLatin1Char('['), QLatin1Char(']')); }

QString BracketTwoPart(const QString &schema, const QString &name)
{
    // Each part is bracketed by itself, so a dot inside a name is not taken for the separator:
    // "a.b" and "c" give "[a.b].[c]".
    return BracketName(schema) + QLatin1Char('.') + BracketName(name);
}

static QString quoted(const QString &text, const char *prefix)
{
    return enclosed(text, prefix, QLatin1Char('\''), QLatin1Char('\''));
}

// Adds no quotes of its own: "it's" becomes "it''s". Each level of nesting needs its own pass, so
// a literal inside a literal is doubled twice.
QString InLiteral(const QString &text)
{
    QString r = text;
    return r.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString QuotedLiteral(const QString &text) { return quoted(text, ""); }
// The N prefix makes a Unicode literal in Transact-SQL; without it, characters missing from the
// code page in use may be lost.
QString QuotedNLiteral(const QString &text) { return quoted(text, "N"); }

// The reserved keywords of Transact-SQL, in upper case and in byte order:
// such a word is never a regular identifier.
static const char *const kReservedWords[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN",
    "BETWEEN", "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE",
    "CLUSTERED", "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS",
    "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DBCC",
    "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
    "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC",
    "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN",
    "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING",
    "HOLDLOCK", "IDENTITY", "IDENTITYCOL", "IDENTITY_INSERT", "IF", "IN", "INDEX", "INNER",
    "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "LINENO", "LOAD",
    "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF",
    "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION",
    "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT",
    "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES",
    "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK",
    "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT",
    "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE",
    "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE",
    "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
    "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER",
    "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WRITETEXT",
};

static bool IsReservedWord(const QString &name)
{
    // The longest word in the table has 30 letters, so a name over 32 can't match and skips the
    // conversion.
    if (name.size() > 32)
        return false;
    // The table holds capitals only, so "select" must be raised to "SELECT" to be found.
    const QByteArray upper = name.toUpper().toLatin1();
    // Depends on the table being sorted as strcmp compares: "_" comes after the capital letters,
    // so IDENTITYCOL stands before IDENTITY_INSERT. A word added out of place may be missed, and
    // BareOrBracketed would then leave it without brackets.
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), upper.constData(),
                              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

bool IsRegularIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    // What may open a name may also stand further on; digits and "$" are added only in the loop
    // below. So "a1$" passes and "1a" does not.
    auto first = [](QChar c) {
        return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
    };
    if (!first(name.front()))
        return false;
    for (QChar c : name)
        if (!(first(c) || c.isDigit() || c == QLatin1Char('$')))
            return false;
    return !IsReservedWord(name);
}

QString BareOrBracketed(const QString &name)
{
    // "Orders" stays as it is, while "order" becomes "[order]" because it is reserved and "my
    // name" becomes "[my name]" because of the blank. An empty name gives "[]".
    return IsRegularIdentifier(name) ? name : BracketName(name);
}

QString SQLMerge(const QStringList &ASQLs, const QString &AIndent, const QString &ALineBreak)
{
    QString r;
    for (const QString &s : ASQLs) {
        if (s.isEmpty())
            continue;
        // The break is put before a further text, never after the last. "a", "", "b" with a
        // two-blank indent give "  a", CR LF, "  b"; had the first been "a" with its own CR LF, no
        // second break would follow.
        if (!r.isEmpty() && !ALineBreak.isEmpty() && !r.endsWith(ALineBreak))
            r += ALineBreak;
        r += AIndent + s;
    }
    return r;
}

} // namespace zemra::sql
