// One pass over each line: inside a block comment (carried from the line
// before as the block state), a string literal or a bracketed name nothing
// else counts; "--" comments the rest of the line.
#include "ui/editor/sqlhighlighter.h"

#include <QSet>

namespace zemra::ui {

namespace {

// Colours SQL text one line at a time, on request of Qt's QSyntaxHighlighter. highlightBlock takes
// up the state in which the line before ended, scans once from left to right, sets a format for
// each piece it recognises and stores the state for the next line. Block comments and string
// literals can cross line ends; everything else is settled within its line. Words are cut out by
// m_word and looked up in a keyword set that is built once.
enum BlockState { Normal = 0, InComment = 1, InString = 2 };

const QSet<QString> &keywords()
{
    // Built at the first call and shared afterwards. The entries must be in upper case, since
    // IsKeyword converts the word before looking it up.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w :
             {"ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BREAK", "BY", "CASCADE", "CASE",
              "CAST", "CHECK", "CLUSTERED", "COLLATE", "COLUMN", "COMMIT", "CONSTRAINT", "CONTINUE", "CONVERT",
              "CREATE", "CROSS", "CURSOR", "DATABASE", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DESC",
              "DISTINCT", "DROP", "ELSE", "END", "EXEC", "EXECUTE", "EXISTS", "FETCH", "FOR", "FOREIGN", "FROM",
              "FULL", "FUNCTION", "GO", "GOTO", "GRANT", "GROUP", "HAVING", "IDENTITY", "IF", "IN", "INDEX", "INNER",
              "INSERT", "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE", "NOCOUNT", "NOCHECK", "NONCLUSTERED", "NOT",
              "NULL", "OF", "OFF", "ON", "OPEN", "OR", "ORDER", "OUTER", "OUTPUT", "PRIMARY", "PRINT", "PROC",
              "PROCEDURE", "RAISERROR", "REFERENCES", "RETURN", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "RULE",
              "SELECT", "SET", "TABLE", "THEN", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "UNION",
              "UNIQUE", "UPDATE", "USE", "VALUES", "VIEW", "WHEN", "WHERE", "WHILE", "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

// The word pattern accepts @ and # at the start, so @Order or #Table is taken as one name and its
// tail is not coloured as a keyword.
TZemra_SQLHighlighter::TZemra_SQLHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent), m_word(QStringLiteral("[A-Za-z_@#][A-Za-z0-9_@#$]*"))
{
    m_keyword.setForeground(QColor(0x00, 0x00, 0xC0));
    m_keyword.setFontWeight(QFont::Bold);
    m_comment.setForeground(QColor(0x00, 0x80, 0x00));
    m_comment.setFontItalic(true);
    m_string.setForeground(QColor(0xA0, 0x00, 0x00));
    m_number.setForeground(QColor(0x80, 0x00, 0x80));
}

bool TZemra_SQLHighlighter::IsKeyword(const QString &AWord)
{
    return keywords().contains(AWord.toUpper());
}

void TZemra_SQLHighlighter::highlightBlock(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Qt reports -1 when there is no line before or it has no state yet.
    int state = previousBlockState() < 0 ? Normal : previousBlockState();
    while (i < n) {
        if (state == InComment) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i);
            const qsizetype stop = end < 0 ? n : end + 2;
            setFormat(int(i), int(stop - i), m_comment);
            i = stop;
            if (end >= 0)
                state = Normal;
            continue;
        }
        if (state == InString) {
            qsizetype j = i;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'\'') {
                    // A doubled quote is a quote within the literal: 'it''s' stays one string.
                    if (j + 1 < n && text[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            setFormat(int(i), int(j - i), m_string);
            i = j;
            // Without a closing quote the state stays InString and the literal goes on in the next
            // line.
            if (closed)
                state = Normal;
            continue;
        }
        const QChar c = text[i];
        if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            setFormat(int(i), int(n - i), m_comment);
            // The state is still Normal here, so the comment ends with its line.
            break;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            setFormat(int(i), 2, m_comment);
            i += 2;
            state = InComment;
            continue;
        }
        // Tested before the word match, which would take the N of N'abc' as a name. In IN'abc' the
        // word match has already consumed IN whole, so its last letter is not mistaken for the
        // prefix.
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && text[i + 1] == u'\'')) {
            const qsizetype start = i;
            i += c == u'\'' ? 1 : 2;
            state = InString;
            setFormat(int(start), int(i - start), m_string);
            continue;
        }
        if (c == u'[') {
            // Skipped without a format, so [Order] is not a keyword. An unclosed bracket reaches
            // to the end of this line only.
            const qsizetype end = text.indexOf(u']', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (text[j].isDigit() || text[j] == u'.'))
                ++j;
            setFormat(int(i), int(j - i), m_number);
            i = j;
            continue;
        }
        // The match must begin exactly at i; an unanchored one could find a later word, and adding
        // its length to i would land in the wrong place.
        const QRegularExpressionMatch m = m_word.match(text, i, QRegularExpression::NormalMatch,
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch()) {
            if (IsKeyword(m.captured()))
                setFormat(int(i), int(m.capturedLength()), m_keyword);
            i += m.capturedLength();
            continue;
        }
        ++i;
    }
    // When the stored state differs from the old one, Qt highlights the next line too; this is how
    // a newly opened comment spreads downwards.
    setCurrentBlockState(state);
}

} // namespace zemra::ui
