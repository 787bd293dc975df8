// The SQL editor: a modal window with one or more named SQL texts side by
// side, each page with Load, Save and Insert Include Command.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace zemra::ui {

class TZemra_Prompter;
class TZemra_SQLHighlighter;

struct TSQLRec
{
    QString Caption;
    QString SQL;
};
using TSQLArr = std::vector<TSQLRec>;

// The eight lines Insert Include Command puts before the caret's line,
// each ended by CR LF.
QString IncludeCommandHelp();

// Where the editing window goes and how wide its pages are.
struct TZemra_SQLEditorGeometry
{
    QRect Window;      // client area, in screen coordinates
    int PageWidth = 0; // every page's width
    bool Scrolls = false;
};

// Designed page size of one text.
inline constexpr int Zemra_SQLPageWidth = 713;
inline constexpr int Zemra_SQLPageHeight = 510;
// The margin the window leaves to the work area's width.
inline constexpr int Zemra_SQLEditorScreenMargin = 40;
// The splitter right of the first page.
inline constexpr int Zemra_SQLSplitterWidth = 3;

// The window for APages pages in AWorkArea: n x 713 wide and 510 high,
// centred; wider than the work area less 40, it takes that width, grows by
// the scroll bar's extent for the horizontal bar, and two pages share the
// width so that both fit; more pages keep their width and scroll.
TZemra_SQLEditorGeometry SQLEditorGeometry(int APages, const QRect &AWorkArea, int AScrollBarExtent);

// One page: the caption row with Load and Save, and the text.
class TZemra_SQLEditor : public QWidget
{
    Q_OBJECT
public:
    TZemra_SQLEditor(TZemra_Prompter &APrompter, QWidget *parent = nullptr);
    ~TZemra_SQLEditor() override;

    // Edits the records in a modal window; nothing happens for none. After
    // Ok every record's SQL holds its page's text; otherwise they stay.
    static void Edit(TSQLArr &ASQLRecs, TZemra_Prompter &APrompter, QWidget *parent = nullptr);

    void SetSQLRec(const TSQLRec &ARec);
    QString caption() const;
    QString text() const;
    QPlainTextEdit *textBox() const { return SQL_E; }

    QAction *Load_A = nullptr;
    QAction *Save_A = nullptr;
    QAction *InsertIncludeCommand_A = nullptr;

    // Raised when the text changed.
    std::function<void()> FSQLChanged;

public slots:
    void Load_AExecute();
    void Save_AExecute();
    void InsertIncludeCommand_AExecute();

private:
    void showEditMenu(const QPoint &APos);

    TZemra_Prompter &m_prompter;
    TSQLRec FSQLRec;
    QLabel *SQL_C = nullptr;
    QPlainTextEdit *SQL_E = nullptr;
};

// The window of one Edit call: the pages side by side over the Ok row.
class TZemra_SQLEditorWindow : public QDialog
{
    Q_OBJECT
public:
    TZemra_SQLEditorWindow(const TSQLArr &ASQLRecs, TZemra_Prompter &APrompter, QWidget *parent = nullptr);
    ~TZemra_SQLEditorWindow() override;

    // Sizes and places the window on the screen of AWorkArea.
    void place(const QRect &AWorkArea, int AScrollBarExtent);
    // The pages' texts, in order.
    std::vector<QString> texts() const;

    int pageCount() const { return int(m_pages.size()); }
    TZemra_SQLEditor *page(int AIndex) const { return m_pages[std::size_t(AIndex)]; }
    QPushButton *okButton() const { return OkKey; }
    int pageWidth() const { return m_pageWidth; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPages();
    void SQLChanged();
    void moveSplitter(int AGlobalX);

    std::vector<TZemra_SQLEditor *> m_pages; // owned by the page container
    QScrollArea *m_scroll = nullptr;
    QWidget *m_container = nullptr;
    QWidget *Splitter = nullptr;
    QWidget *KeyPanel = nullptr;
    QPushButton *OkKey = nullptr;
    int m_pageWidth = Zemra_SQLPageWidth;
    int m_dragStart = -1;
    int m_dragWidth = 0;
};

} // namespace zemra::ui
