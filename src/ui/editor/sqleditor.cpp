// The SQL editor's pages and the window that holds them.
#include "ui/editor/sqleditor.h"

#include "ui/editor/sqlhighlighter.h"
#include "ui/prompter.h"

#include "db/dberror.h"
#include "db/textfile.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace zemra::ui {

namespace {

// Runs a modal window in which SQL texts are edited side by side. Edit builds the window from the
// records, places it by SQLEditorGeometry, shows it through the prompter and, once accepted,
// copies the page texts back by index. A change in a page's text box reaches the window through
// the FSQLChanged callback, and the window then reads the documents' modified flags to turn Ok on.
// Inside the boxes lines end in a bare LF, while text() hands them out with CR LF. Several pages
// share one width, m_pageWidth, and layoutPages has to run after it changes.
const QString kSqlFilter = QStringLiteral("SQL Files (*.Sql);;Text Files (*.Txt);;All Files (*)");
constexpr int kHeaderHeight = 33;
constexpr int kMinPageWidth = 120;

} // namespace

QString IncludeCommandHelp()
{
    const char *const lines[] = {
        "/*-- Command Help -------------------------------------------------",
        "--<command> Include [Include_File_Path]<Include.Sql>",
        "  Examples:",
        "    1: Includes \"C:\\Test\\MySql.Sql\" file and run it",
        "  --<command> Include C:\\Test\\MySql.Sql",
        "    2: Includes \"MySql.Sql\" file from application position and run it",
        "  --<command> Include MySql.Sql",
        "------------------------------------------------------------------*/",
    };
    QString r;
    // The last line gets its CR LF too, so text inserted at the start of a line pushes that line
    // down whole.
    for (const char *l : lines)
        r += QLatin1String(l) + QStringLiteral("\r\n");
    return r;
}

TZemra_SQLEditorGeometry SQLEditorGeometry(int APages, const QRect &AWorkArea, int AScrollBarExtent)
{
    TZemra_SQLEditorGeometry g;
    const int n = std::max(1, APages);
    // The splitter counts once however many pages there are: two pages need 2 * 713 + 3 = 1429,
    // three need 2142.
    int w = n * Zemra_SQLPageWidth + (n > 1 ? Zemra_SQLSplitterWidth : 0);
    int h = Zemra_SQLPageHeight;
    g.PageWidth = Zemra_SQLPageWidth;
    const int room = AWorkArea.width() - Zemra_SQLEditorScreenMargin;
    // On a work area 1366 wide, room is 1326: one page (713) fits, while two (1429) are cut to
    // 1326 and the window grows by the height of a scroll bar.
    if (w > room) {
        w = std::max(room, kMinPageWidth);
        h += AScrollBarExtent;
        // The division rounds down, so the pair never exceeds the window: 1326 gives (1326 - 3) /
        // 2 = 661 each, 1325 with the splitter.
        if (n == 2)
            g.PageWidth = (w - Zemra_SQLSplitterWidth) / 2;
        g.Scrolls = n > 2;
    }
    // Matters when the work area is too narrow for 713: the single page then shrinks with the
    // window instead of scrolling.
    if (n == 1)
        g.PageWidth = w;
    // Capped only after the scroll bar's height was added, so the sum cannot pass the work area
    // either.
    h = std::min(h, AWorkArea.height());
    // The work area's own origin is added because it need not be 0, 0, for instance on a second
    // screen. One page on 1920 x 1040 at the origin lands at x = 603, y = 265.
    g.Window = QRect(AWorkArea.x() + (AWorkArea.width() - w) / 2, AWorkArea.y() + (AWorkArea.height() - h) / 2, w, h);
    return g;
}

// --- One page ------------------------------------------------------------------

TZemra_SQLEditor::TZemra_SQLEditor(TZemra_Prompter &APrompter, QWidget *parent)
    : QWidget(parent), m_prompter(APrompter)
{
    setObjectName(QStringLiteral("Zemra_SQLEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("Header_P"));
    header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 2, 4, 2);
    SQL_C = new QLabel(QStringLiteral("SQL Caption"), header);
    SQL_C->setObjectName(QStringLiteral("SQL_C"));
    SQL_C->setAlignment(Qt::AlignCenter);
    QFont bold = SQL_C->font();
    bold.setBold(true);
    SQL_C->setFont(bold);
    row->addWidget(SQL_C, 1);

    Load_A = new QAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Load"), this);
    Load_A->setObjectName(QStringLiteral("Load_A"));
    Load_A->setToolTip(QStringLiteral("Load"));
    Load_A->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    // Every page has the same shortcuts. Limiting them to the page that holds the focus keeps them
    // from being ambiguous when several pages are open.
    Load_A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Save_A = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"), this);
    Save_A->setObjectName(QStringLiteral("Save_A"));
    Save_A->setToolTip(QStringLiteral("Save"));
    Save_A->setShortcut(QKeySequence::Save);
    Save_A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Save_A->setEnabled(false);
    InsertIncludeCommand_A = new QAction(QStringLiteral("Insert Include Command"), this);
    InsertIncludeCommand_A->setObjectName(QStringLiteral("InsertIncludeCommand_A"));
    // The actions are added to the page itself and not just to the tool buttons, because the
    // shortcut context covers the widget that owns the action and its children. The keys thus work
    // while the caret is in the text box.
    addAction(Load_A);
    addAction(Save_A);
    for (QAction *a : {Load_A, Save_A}) {
        auto *b = new QToolButton(header);
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        row->addWidget(b);
    }
    connect(Load_A, &QAction::triggered, this, &TZemra_SQLEditor::Load_AExecute);
    connect(Save_A, &QAction::triggered, this, &TZemra_SQLEditor::Save_AExecute);
    connect(InsertIncludeCommand_A, &QAction::triggered, this, &TZemra_SQLEditor::InsertIncludeCommand_AExecute);
    column->addWidget(header);

    SQL_E = new QPlainTextEdit(this);
    SQL_E->setObjectName(QStringLiteral("SQL_E"));
    SQL_E->setLineWrapMode(QPlainTextEdit::NoWrap);
    SQL_E->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SQL_E->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SQL_E->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured after the fixed font is set, since the distance is in pixels: with characters 8
    // pixels wide a tab spans 32.
    SQL_E->setTabStopDistance(4 * SQL_E->fontMetrics().horizontalAdvance(u' '));
    SQL_E->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SQL_E, &QWidget::customContextMenuRequested, this, &TZemra_SQLEditor::showEditMenu);
    // The document owns its highlighter.
    new TZemra_SQLHighlighter(SQL_E->document());
    connect(SQL_E, &QPlainTextEdit::textChanged, this, [this] {
        Save_A->setEnabled(!SQL_E->document()->isEmpty());
        if (FSQLChanged)
            FSQLChanged();
    });
    column->addWidget(SQL_E, 1);
}

TZemra_SQLEditor::~TZemra_SQLEditor()
{
    // Tearing the text box down must not reach the window any more.
    FSQLChanged = nullptr;
    // The child widgets are deleted by the QWidget destructor, when this class's own members are
    // already gone. A textChanged sent that late would run the lambda on a destroyed FSQLChanged.
    SQL_E->disconnect(this);
}

void TZemra_SQLEditor::SetSQLRec(const TSQLRec &ARec)
{
    FSQLRec = ARec;
    SQL_C->setText(ARec.Caption);
    SQL_E->setPlainText(ARec.SQL);
    // The record's text is the baseline: SQLChanged turns Ok on by this flag, so it must be clear
    // until the user edits.
    SQL_E->document()->setModified(false);
    Save_A->setEnabled(!ARec.SQL.isEmpty());
}

QString TZemra_SQLEditor::caption() const
{
    return SQL_C->text();
}

QString TZemra_SQLEditor::text() const
{
    // The lines as the box holds them, joined by CR LF like the script files.
    return SQL_E->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TZemra_SQLEditor::showEditMenu(const QPoint &APos)
{
    // The caller owns the menu Qt creates here. exec returns only after the menu has closed, so it
    // can be freed at the end of the call; the added action belongs to the page and outlives it.
    std::unique_ptr<QMenu> menu(SQL_E->createStandardContextMenu(SQL_E->mapToGlobal(APos)));
    menu->addSeparator();
    menu->addAction(InsertIncludeCommand_A);
    menu->exec(SQL_E->mapToGlobal(APos));
}

void TZemra_SQLEditor::Load_AExecute()
{
    Load_A->setEnabled(false);
    // Runs on every way out, so Load comes back after a cancelled dialog and after a failed read
    // as well.
    const auto enable = qScopeGuard([this] { Load_A->setEnabled(true); });
    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Load");
    options.directory = QStringLiteral(".");
    options.fileName = QStringLiteral("*.Sql");
    options.filter = kSqlFilter;
    options.defaultSuffix = QStringLiteral("Sql");
    const QString fileName = m_prompter.openFileName(this, options);
    if (fileName.isEmpty())
        return;
    // The file is read completely before the document is touched, so a read that fails with
    // EDbError leaves the page's text as it was.
    try {
        const QString text = db::ReadTextFile(fileName);
        // Replacing the whole text through the cursor keeps it undoable and
        // marks the page modified.
        QTextCursor c(SQL_E->document());
        c.select(QTextCursor::Document);
        // CR LF is folded before lone CR; the other way round each CR LF would turn into two line
        // breaks. "a", CR LF, "b", CR, "c" becomes three lines.
        c.insertText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'));
    } catch (const db::EDbError &e) {
        m_prompter.showError(this, e.Message());
    }
}

void TZemra_SQLEditor::Save_AExecute()
{
    // The slot is public and can be called without the action. A disabled action means an empty
    // text or a save already under way.
    if (!Save_A->isEnabled())
        return;
    Save_A->setEnabled(false);
    // Asks the document again instead of simply enabling, to keep the rule that an empty text
    // cannot be saved.
    const auto enable = qScopeGuard([this] { Save_A->setEnabled(!SQL_E->document()->isEmpty()); });
    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Save");
    options.directory = QStringLiteral(".");
    // Spaces are dropped from the caption for the suggested name: "After Load" gives
    // "AfterLoad.Sql".
    options.fileName = caption().remove(u' ') + QStringLiteral(".Sql");
    options.filter = kSqlFilter;
    options.defaultSuffix = QStringLiteral("Sql");
    const QString fileName = m_prompter.saveFileName(this, options);
    if (fileName.isEmpty())
        return;
    // Saving leaves the modified flag alone, because a file on disk does not put the text into the
    // caller's records; that takes Ok.
    try {
        db::WriteTextFile(fileName, text(), db::TextEncoding::Utf16LE, true);
    } catch (const db::EDbError &e) {
        m_prompter.showError(this, e.Message());
    }
}

void TZemra_SQLEditor::InsertIncludeCommand_AExecute()
{
    QTextCursor c = SQL_E->textCursor();
    // Keeps a line whole when the caret stands in its middle. The move also drops a selection, so
    // the insertion replaces nothing.
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(IncludeCommandHelp().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // textCursor() returned a copy, so the visible caret moves only when it is set back. It ends
    // up below the inserted lines, at the start of the line it was on.
    SQL_E->setTextCursor(c);
}

void TZemra_SQLEditor::Edit(TSQLArr &ASQLRecs, TZemra_Prompter &APrompter, QWidget *parent)
{
    if (ASQLRecs.empty())
        return;
    TZemra_SQLEditorWindow window(ASQLRecs, APrompter, parent);
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The window gets its place before it is shown. Without a screen a work area of 1024 x 768 is
    // assumed.
    window.place(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768),
                 window.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    APrompter.showModal(window);
    if (window.result() != QDialog::Accepted)
        return;
    const std::vector<QString> texts = window.texts();
    // Page i was made from record i. Untouched pages are written back as well, so after Ok every
    // record has CR LF line ends, even one that came in with bare LF.
    for (std::size_t i = 0; i < ASQLRecs.size() && i < texts.size(); ++i)
        ASQLRecs[i].SQL = texts[i];
}

// --- The window ------------------------------------------------------------------

TZemra_SQLEditorWindow::TZemra_SQLEditorWindow(const TSQLArr &ASQLRecs, TZemra_Prompter &APrompter, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SQLEditor_Form"));
    setWindowTitle(ASQLRecs.size() == 1 ? ASQLRecs.front().Caption : QStringLiteral("SQL Editor"));
    setSizeGripEnabled(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Pages_S"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The pages' text boxes take the keys, not the frame around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_container = new QWidget;
    m_container->setObjectName(QStringLiteral("Pages_P"));
    const bool one = ASQLRecs.size() == 1;
    for (const TSQLRec &rec : ASQLRecs) {
        auto *page = new TZemra_SQLEditor(APrompter, m_container);
        page->SetSQLRec(rec);
        // Assigned after SetSQLRec so that filling the page reports no change; SQLChanged works
        // with OkKey, which is created further down.
        page->FSQLChanged = [this] { SQLChanged(); };
        m_pages.push_back(page);
    }
    if (one) {
        auto *l = new QVBoxLayout(m_container);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_pages.front());
        // With one page the layout follows the scroll area's size, so layoutPages has nothing to
        // do.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        Splitter = new QWidget(m_container);
        Splitter->setObjectName(QStringLiteral("Splitter"));
        Splitter->setCursor(Qt::SplitHCursor);
        // A plain QWidget does not fill itself with its palette colour unless asked to; the
        // splitter would be invisible.
        Splitter->setAutoFillBackground(true);
        QPalette p = Splitter->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Mid));
        Splitter->setPalette(p);
        Splitter->installEventFilter(this);
        // The container is sized by layoutPages. A resizable scroll area would stretch or squeeze
        // it to the viewport and override that width.
        m_scroll->setWidgetResizable(false);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The viewport's size follows both the window and the scroll bars, so its resize event is
        // the one that has to trigger a new layout.
        m_scroll->viewport()->installEventFilter(this);
    }
    m_scroll->setWidget(m_container);
    column->addWidget(m_scroll, 1);

    KeyPanel = new QWidget(this);
    KeyPanel->setObjectName(QStringLiteral("KeyPanel"));
    OkKey = new QPushButton(QStringLiteral("Ok"), KeyPanel);
    OkKey->setObjectName(QStringLiteral("OkKey"));
    OkKey->setEnabled(false);
    // Keeps Enter from pressing Ok while the focus is on another widget of the dialog.
    OkKey->setAutoDefault(false);
    connect(OkKey, &QPushButton::clicked, this, &QDialog::accept);
    auto *keys = new QHBoxLayout(KeyPanel);
    keys->setContentsMargins(0, 3, 10, 3);
    keys->addStretch(1);
    keys->addWidget(OkKey);
    KeyPanel->setFixedHeight(OkKey->sizeHint().height() + 2 * 3 + 1);
    column->addWidget(KeyPanel);
    if (!m_pages.empty())
        m_pages.front()->textBox()->setFocus();
}

TZemra_SQLEditorWindow::~TZemra_SQLEditorWindow() = default;

void TZemra_SQLEditorWindow::place(const QRect &AWorkArea, int AScrollBarExtent)
{
    const TZemra_SQLEditorGeometry g = SQLEditorGeometry(pageCount(), AWorkArea, AScrollBarExtent);
    // Set before setGeometry, because a resize of the viewport can call layoutPages, which reads
    // this width.
    m_pageWidth = g.PageWidth;
    setGeometry(g.Window);
    m_scroll->setHorizontalScrollBarPolicy(pageCount() > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A window not yet shown receives its resize event later, so the pages are placed here at
    // once.
    layoutPages();
}

std::vector<QString> TZemra_SQLEditorWindow::texts() const
{
    std::vector<QString> r;
    for (const TZemra_SQLEditor *p : m_pages)
        r.push_back(p->text());
    return r;
}

void TZemra_SQLEditorWindow::layoutPages()
{
    // One page is placed by the container's layout, and Splitter is null in that case.
    if (m_pages.size() < 2)
        return;
    int h = m_scroll->viewport()->height();
    const int total = int(m_pages.size()) * m_pageWidth + Zemra_SQLSplitterWidth;
    // The horizontal bar takes its height from the pages when it shows.
    if (total > m_scroll->width() && m_scroll->horizontalScrollBar())
        h = std::max(h, m_scroll->height() - m_scroll->horizontalScrollBar()->sizeHint().height());
    h = std::max(h, 100);
    m_container->resize(total, h);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // Pages after the first are shifted by the splitter: at a width of 713 they start at 0,
        // 716 and 1429.
        const int x = int(i) * m_pageWidth + (i > 0 ? Zemra_SQLSplitterWidth : 0);
        m_pages[i]->setGeometry(x, 0, m_pageWidth, h);
    }
    Splitter->setGeometry(m_pageWidth, 0, Zemra_SQLSplitterWidth, h);
    Splitter->raise();
}

// The modified flags are asked because QPlainTextEdit also emits textChanged when only formatting
// is applied, as the highlighter does.
void TZemra_SQLEditorWindow::SQLChanged()
{
    // Ok once any page's text was changed; it stays on.
    for (const TZemra_SQLEditor *p : m_pages)
        if (p->textBox()->document()->isModified())
            OkKey->setEnabled(true);
}

bool TZemra_SQLEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        layoutPages();
    } else if (watched == Splitter) {
        // Only the mouse events below are QMouseEvents.
        const auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse()->button() == Qt::LeftButton) {
                // Global coordinates are needed because the splitter moves under the mouse during
                // the drag; positions relative to it would shift with every step.
                m_dragStart = int(mouse()->globalPosition().x());
                m_dragWidth = m_pageWidth;
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragStart >= 0) {
                moveSplitter(int(mouse()->globalPosition().x()));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragStart = -1;
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The width comes from the values stored at the press, not from the last step, so the splitter
// meets the pointer again after hitting the lower limit. Pressed at 800 with a width of 713, a
// move to 850 gives 763; a move to 100 gives 13, raised to 120.
void TZemra_SQLEditorWindow::moveSplitter(int AGlobalX)
{
    // Every page takes the first page's new width.
    m_pageWidth = std::max(kMinPageWidth, m_dragWidth + AGlobalX - m_dragStart);
    layoutPages();
}

} // namespace zemra::ui
