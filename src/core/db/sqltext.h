// Building blocks for SQL text: every name and value that reaches a
// statement passes through one of these.
#pragma once

#include <QString>
#include <QStringList>

namespace zemra::sql {

// [name] with every "]" inside doubled.
QString BracketName(const QString &name);
// [schema].[name], both parts bracketed (also an empty schema).
QString BracketTwoPart(const QString &schema, const QString &name);

// The text with every "'" doubled: its form inside a string literal that
// the statement itself builds (an Exec('...') text, an N'...' name).
QString InLiteral(const QString &text);

// 'text' with every "'" inside doubled.
QString QuotedLiteral(const QString &text);

// N'text' with every "'" inside doubled.
QString QuotedNLiteral(const QString &text);

// True for a regular identifier: a letter, "_", "@" or "#" first, then
// letters, digits, "_", "@", "#" or "$"; not empty and not a reserved word.
bool IsRegularIdentifier(const QString &name);

// The name as it stands when it is a regular identifier, else BracketName(name).
QString BareOrBracketed(const QString &name);

// Joins texts, skipping empty ones. Before each further text ALineBreak is
// appended unless the text so far already ends with it; every text is
// prefixed with AIndent.
QString SQLMerge(const QStringList &ASQLs, const QString &AIndent = QString(),
                 const QString &ALineBreak = QStringLiteral("\r\n"));

} // namespace zemra::sql
