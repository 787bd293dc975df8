// Colours for SQL text: keywords, comments, string literals and numbers.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace zemra::ui {

class TZemra_SQLHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TZemra_SQLHighlighter(QTextDocument *parent);

    // True for a word the highlighter marks as a keyword (any case).
    static bool IsKeyword(const QString &AWord);

    QTextCharFormat keywordFormat() const { return m_keyword; }
    QTextCharFormat commentFormat() const { return m_comment; }
    QTextCharFormat stringFormat() const { return m_string; }

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_keyword;
    QTextCharFormat m_comment;
    QTextCharFormat m_string;
    QTextCharFormat m_number;
    QRegularExpression m_word;
};

} // namespace zemra::ui
