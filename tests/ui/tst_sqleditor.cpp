// The SQL editor: window sizing for one to many pages, the Ok rule, Load
// and Save (UTF-16 with a byte-order mark), Insert Include Command, the
// keyword colours and the fixed-pitch font.
#include "support/recordingprompter.h"
#include "ui/editor/sqleditor.h"
#include "ui/editor/sqlhighlighter.h"

#include "db/fakeconnection.h"
#include "db/sqlsaver.h"
#include "model/database.h"
#include "model/script.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

using namespace zemra::ui;

namespace {

// Two pages of 713 need 1426 pixels and don't fit into this width of 1280, while kWide below has
// room for four (2852 plus the splitter). The two areas therefore lead to different sizing rules.
const QRect kNarrow(0, 0, 1280, 1000);
const QRect kWide(0, 0, 3200, 1200);
// The scroll bar height is passed in as a fixed number, so the expected heights in geometry_data()
// don't depend on the style the test runs with.
constexpr int kBar = 15;

// Builds numbered records from 1: pages(2) gives "Page 1" with "SELECT 1" and "Page 2" with
// "SELECT 2". Several tests below rely on these exact texts.
TSQLArr pages(int ACount)
{
    TSQLArr r;
    for (int i = 0; i < ACount; ++i)
        r.push_back({QStringLiteral("Page %1").arg(i + 1), QStringLiteral("SELECT %1").arg(i + 1)});
    return r;
}

// Types into a text box as the user does.
void typeInto(QPlainTextEdit *AEdit, const QString &AText)
{
    // The box takes the focus first, as it would when a user clicks into it before typing.
    AEdit->setFocus();
    QTest::keyClicks(AEdit, AText);
}

// The formats the highlighter gave a line, as "start:length:kind".
QStringList formatsOf(QPlainTextEdit *AEdit, int ABlock, const TZemra_SQLHighlighter &AH)
{
    // Each entry is the coloured text itself followed by its kind, such as "select:kw", in the
    // order the layout holds them. Text without a format doesn't appear in the list.
    QStringList r;
    const QTextBlock b = AEdit->document()->findBlockByNumber(ABlock);
    for (const QTextLayout::FormatRange &f : b.layout()->formats()) {
        // A format that equals none of the highlighter's three stays "other", so an unexpected
        // colour shows up as a mismatch and isn't silently dropped.
        QString kind = QStringLiteral("other");
        if (f.format == AH.keywordFormat())
            kind = QStringLiteral("kw");
        else if (f.format == AH.commentFormat())
            kind = QStringLiteral("comment");
        else if (f.format == AH.stringFormat())
            kind = QStringLiteral("string");
        r << b.text().mid(f.start, f.length) + u':' + kind;
    }
    return r;
}

} // namespace

class TestSQLEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. It also drops the modal
    // callback, which in editCopiesBackOnlyOnOk() refers to local variables that are gone once
    // that test returns.
    void init() { answers = {}; }
    void geometry_data();
    void geometry();
    void pagesSideBySide_data();
    void pagesSideBySide();
    void splitterGivesAllPagesTheWidth();
    void okRule();
    void opensReadyToType();
    void editCopiesBackOnlyOnOk_data();
    void editCopiesBackOnlyOnOk();
    void emptyEditDoesNothing();
    void saveWritesUtf16WithMark();
    void clearingDisablesSave();
    void loadReplacesText();
    void insertIncludeCommand();
    void insertedHelpIsInert();
    void highlighting();
    void fixedPitch();
    void render();

private:
    // Shared between a test and its prompter: the test sets the replies (saveAnswer, openAnswer,
    // modal) here and afterwards reads the recorded dialogs and errors from the same object.
    // Replies may still change after the prompter is built, as loadReplacesText() does.
    test::TRecordingPrompter::Log answers;
};

void TestSQLEditor::geometry_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<bool>("scrolls");
    // One page takes its normal 713 by 510 and needs neither a splitter nor room for a scroll bar.
    QTest::newRow("1 narrow") << 1 << kNarrow << 713 << 510 << 713 << false;
    // 2 * 713 is more than 1240, the screen width less 40, so the pages shrink to share that width
    // after the splitter is taken off. The height includes the bar (510 + 15 = 525) although
    // nothing scrolls yet.
    QTest::newRow("2 narrow") << 2 << kNarrow << 1240 << 510 + kBar << (1240 - Zemra_SQLSplitterWidth) / 2 << false;
    // Four pages aren't squeezed as two are: they keep 713 each, 2852 in all, and scroll inside
    // the 1240 window.
    QTest::newRow("4 narrow") << 4 << kNarrow << 1240 << 510 + kBar << 713 << true;
    QTest::newRow("2 wide") << 2 << kWide << 2 * 713 + Zemra_SQLSplitterWidth << 510 << 713 << false;
    // The splitter's width is added once, not between every two pages, because it stands only
    // after the first page.
    QTest::newRow("4 wide") << 4 << kWide << 4 * 713 + Zemra_SQLSplitterWidth << 510 << 713 << false;
    // A screen smaller than a page limits both sizes: the width is 640 - 40 = 600, and the height
    // is cut from 510 to the screen's 480.
    QTest::newRow("1 tiny screen") << 1 << QRect(0, 0, 640, 480) << 600 << 480 << 600 << false;
}

void TestSQLEditor::geometry()
{
    QFETCH(int, count);
    QFETCH(QRect, area);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pageWidth);
    QFETCH(bool, scrolls);
    const TZemra_SQLEditorGeometry g = SQLEditorGeometry(count, area, kBar);
    QCOMPARE(g.Window.size(), QSize(width, height));
    // The window has to be centred from left to right. For the vertical place it is enough that
    // the window lies inside the area, which the last check covers.
    QCOMPARE(g.Window.center().x(), area.center().x());
    QCOMPARE(g.PageWidth, pageWidth);
    QCOMPARE(g.Scrolls, scrolls);
    QVERIFY(area.contains(g.Window));
}

void TestSQLEditor::pagesSideBySide_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("4") << 4 << true;
}

// The real window on a narrow screen: pages in a row at one width and one
// height, the splitter right of the first, a scroll bar only for four.
void TestSQLEditor::pagesSideBySide()
{
    QFETCH(int, count);
    QFETCH(bool, scrolls);
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditorWindow w(pages(count), prompter);
    // The real window draws a real scroll bar, so its thickness comes from the style here and not
    // from kBar.
    w.place(kNarrow, w.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.pageCount(), count);
    const int viewport = w.scrollArea()->viewport()->width();
    for (int i = 0; i < count; ++i) {
        TZemra_SQLEditor *p = w.page(i);
        QCOMPARE(p->caption(), QStringLiteral("Page %1").arg(i + 1));
        QVERIFY(p->height() > 300);
        QCOMPARE(p->height(), w.page(0)->height());
        // A single page fills the whole viewport. With more pages each one has the common width
        // that the window reports.
        if (count == 1)
            QCOMPARE(p->width(), viewport);
        else
            QCOMPARE(p->width(), w.pageWidth());
        // QRect::right() is the last pixel inside the page, so + 1 gives the first free one. The
        // splitter's width is added only for page 1, as later pages touch the page before them.
        if (i > 0)
            QCOMPARE(p->x(), w.page(i - 1)->geometry().right() + 1 + (i == 1 ? Zemra_SQLSplitterWidth : 0));
    }
    QCOMPARE(w.scrollArea()->horizontalScrollBar()->isVisible(), scrolls);
    // Without a scroll bar the last page must end inside the viewport, or part of it could not be
    // reached.
    if (!scrolls)
        QVERIFY(w.page(count - 1)->geometry().right() < viewport);
    // The picture goes to the temp folder, one file per page count, for looking at by eye. The
    // test checks that it could be written, not what it shows.
    const QString out = QDir::temp().filePath(QStringLiteral("zemra-sqleditor-%1.png").arg(count));
    QVERIFY(w.grab().save(out));
}

void TestSQLEditor::splitterGivesAllPagesTheWidth()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditorWindow w(pages(3), prompter);
    w.place(kWide, kBar);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The splitter has no accessor on the window, so it is found by its object name. Renaming that
    // object would break this lookup.
    QWidget *splitter = w.findChild<QWidget *>(QStringLiteral("Splitter"));
    QVERIFY(splitter && splitter->isVisible());
    QCOMPARE(splitter->x(), w.page(0)->width());
    const QPoint from = splitter->rect().center();
    QTest::mousePress(splitter, Qt::LeftButton, {}, from);
    // The move event is built by hand so that it carries the held left button and a matching
    // global position. It goes 200 pixels to the left of the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(200, 0)), QPointF(splitter->mapToGlobal(from - QPoint(200, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, from - QPoint(200, 0));
    // 713 - 200 = 513, read after the release, so letting go of the button must not shift the
    // pages a second time. The loop then checks that all three pages follow, not just the one
    // beside the splitter.
    QCOMPARE(w.pageWidth(), 713 - 200);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w.page(i)->width(), 713 - 200);
    QCOMPARE(w.page(1)->x(), 713 - 200 + Zemra_SQLSplitterWidth);
}

void TestSQLEditor::okRule()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditorWindow w(pages(2), prompter);
    w.show();
    // Ok stays disabled until some text has changed. Moving the cursor doesn't count, and the edit
    // made below is on the second page, so a change on a page other than the first is enough.
    QVERIFY(!w.okButton()->isEnabled());
    // Moving around changes nothing.
    w.page(1)->textBox()->moveCursor(QTextCursor::End);
    QVERIFY(!w.okButton()->isEnabled());
    typeInto(w.page(1)->textBox(), QStringLiteral(" -- x"));
    QVERIFY(w.okButton()->isEnabled());
}

// The window opens with the keyboard in the first page's text.
void TestSQLEditor::opensReadyToType()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditorWindow w(pages(2), prompter);
    w.show();
    w.activateWindow();
    // Keyboard focus is reported only for an active window, so the test waits for that before it
    // asks for the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.page(0)->textBox());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-- "));
    // The typed characters stand in front of the text, which shows that the cursor starts at
    // position 0.
    QCOMPARE(w.page(0)->text(), QStringLiteral("-- SELECT 1"));
    QVERIFY(w.okButton()->isEnabled());
}

void TestSQLEditor::editCopiesBackOnlyOnOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("closed") << false;
}

void TestSQLEditor::editCopiesBackOnlyOnOk()
{
    QFETCH(bool, ok);
    test::TRecordingPrompter prompter(answers);
    TSQLArr recs = pages(2);
    bool seen = false;
    // The prompter hands the dialog to this callback, which plays the user: it edits the first
    // page and then closes the window with or without Ok.
    answers.modal = [&](QDialog &ADialog) {
        auto *w = qobject_cast<TZemra_SQLEditorWindow *>(&ADialog);
        // QVERIFY returns only from the callback, not from the test. The seen flag set after it
        // lets the test notice that the dialog never came or had another type.
        QVERIFY(w);
        seen = true;
        QTextCursor c = w->page(0)->textBox()->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("\nGo\nSELECT 3"));
        // The click relies on the inserted text having enabled Ok, since a disabled button ignores
        // the mouse.
        if (ok)
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
        else
            w->reject();
    };
    TZemra_SQLEditor::Edit(recs, prompter);
    QVERIFY(seen);
    // The inserted "\n" line ends come back as "\r\n", so the record holds one kind of line end.
    // After reject() the record keeps its old text, and the untouched second record is the same in
    // both cases.
    QCOMPARE(recs[0].SQL, ok ? QStringLiteral("SELECT 1\r\nGo\r\nSELECT 3") : QStringLiteral("SELECT 1"));
    QCOMPARE(recs[1].SQL, QStringLiteral("SELECT 2"));
}

void TestSQLEditor::emptyEditDoesNothing()
{
    test::TRecordingPrompter prompter(answers);
    TSQLArr none;
    TZemra_SQLEditor::Edit(none, prompter);
    // With no records there is nothing to edit, so not even an empty window may be opened.
    QCOMPARE(answers.modals, QStringList());
}

void TestSQLEditor::saveWritesUtf16WithMark()
{
    QTemporaryDir dir;
    answers.saveAnswer = dir.filePath(QStringLiteral("out.Sql"));
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditor page(prompter);
    page.SetSQLRec({QStringLiteral("Before Create"), QStringLiteral("SELECT N'\u06CC'\r\nGo")});
    page.Save_A->trigger();
    QCOMPARE(answers.saveDialogs.size(), 1);
    // The proposed name is the page's caption without its space, with ".Sql" added: "Before
    // Create" becomes "BeforeCreate.Sql".
    QCOMPARE(answers.saveDialogs[0].fileName, QStringLiteral("BeforeCreate.Sql"));
    QFile f(answers.saveAnswer);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file must start with the little-endian byte-order mark, so the loop below puts the low
    // byte of each character first. U+06CC is written as CC 06, and a plain "S" as 53 00.
    QByteArray expected("\xFF\xFE", 2);
    for (QChar c : QStringLiteral("SELECT N'\u06CC'\r\nGo")) {
        expected.append(char(c.unicode() & 0xFF));
        expected.append(char(c.unicode() >> 8));
    }
    QCOMPARE(bytes, expected);
    QVERIFY(page.Save_A->isEnabled());
}

void TestSQLEditor::clearingDisablesSave()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditor page(prompter);
    page.SetSQLRec({QStringLiteral("After Create"), QStringLiteral("SELECT 1")});
    QVERIFY(page.Save_A->isEnabled());
    page.textBox()->selectAll();
    // The text is deleted with a key press, so Save has to follow the text box itself and not just
    // SetSQLRec().
    QTest::keyClick(page.textBox(), Qt::Key_Delete);
    QVERIFY(!page.Save_A->isEnabled());
    // Triggering a disabled action does nothing in Qt, so no save dialog may be recorded.
    page.Save_A->trigger();
    QCOMPARE(answers.saveDialogs.size(), 0);
}

void TestSQLEditor::loadReplacesText()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.Sql"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros, at which a plain C string would end. It
    // is 2 for the mark and 2 for each of the 7 characters, 16 in all.
    f.write(QByteArray("\xFF\xFE" "S\0E\0L\0\r\0\n\0G\0o\0", 16));
    // Closing writes the buffered bytes to disk, so that Load finds the whole file.
    f.close();
    answers.openAnswer = file;
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditorWindow w(pages(1), prompter);
    w.page(0)->Load_A->trigger();
    QCOMPARE(answers.openDialogs.size(), 1);
    QCOMPARE(answers.openDialogs[0].filter, QStringLiteral("SQL Files (*.Sql);;Text Files (*.Txt);;All Files (*)"));
    QCOMPARE(w.page(0)->text(), QStringLiteral("SEL\r\nGo"));
    // A loaded file counts as a change just as typing does, so Ok becomes available.
    QVERIFY(w.okButton()->isEnabled());
    // A missing file is reported and the text stays.
    answers.openAnswer = dir.filePath(QStringLiteral("missing.Sql"));
    w.page(0)->Load_A->trigger();
    QCOMPARE(answers.errors.size(), 1);
    QCOMPARE(w.page(0)->text(), QStringLiteral("SEL\r\nGo"));
}

void TestSQLEditor::insertIncludeCommand()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditor page(prompter);
    page.SetSQLRec({QStringLiteral("X"), QStringLiteral("SELECT 1\r\nSELECT 2")});
    QTextCursor c = page.textBox()->textCursor();
    // The cursor is put inside the second line, between "SEL" and "ECT", to show that the help
    // block goes in front of the whole line and doesn't split it.
    c.setPosition(page.textBox()->document()->findBlockByNumber(1).position() + 3);
    page.textBox()->setTextCursor(c);
    page.InsertIncludeCommand_A->trigger();
    const QStringList lines = page.text().split(QStringLiteral("\r\n"));
    // One line before, eight lines of help and the untouched second line make 10. The help text
    // has eight line ends, checked last, so "SELECT 2" starts on a line of its own.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines[0], QStringLiteral("SELECT 1"));
    QCOMPARE(lines[1], QStringLiteral("/*-- Command Help -------------------------------------------------"));
    QCOMPARE(lines[2], QStringLiteral("--<command> Include [Include_File_Path]<Include.Sql>"));
    QCOMPARE(lines[5], QStringLiteral("  --<command> Include C:\\Test\\MySql.Sql"));
    QCOMPARE(lines[8], QStringLiteral("------------------------------------------------------------------*/"));
    QCOMPARE(lines[9], QStringLiteral("SELECT 2"));
    QCOMPARE(IncludeCommandHelp().count(QStringLiteral("\r\n")), 8);
}

// A type script that still holds the inserted help block runs it as a
// comment: no include is tried and the statements around it are sent.
void TestSQLEditor::insertedHelpIsInert()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditor page(prompter);
    page.SetSQLRec({QStringLiteral("Before Create"), QStringLiteral("SELECT 1\r\nGo\r\nSELECT 2")});
    // The cursor is still at the start of the text, so the help lands in front of "SELECT 1" and
    // becomes part of the first batch.
    page.InsertIncludeCommand_A->trigger();
    const QString text = page.text();
    QVERIFY(text.contains(QLatin1String("--<command> Include MySql.Sql")));

    zemra::db::FakeServer server;
    zemra::model::TZemra_SQLServer db(QStringLiteral("Shop"), QStringLiteral("S"), QStringLiteral("?"),
                                      QStringLiteral("?"));
    zemra::model::TZemra_TypeScript script;
    script.SetParent(&db);
    script.SetCallType(zemra::model::sctBeforeCreate);
    script.SetSQL_Create(text);
    QVERIFY(script.Run(&db, 0));
    const QStringList sent = server.Statements();
    // "Go" separates the batches: the help with "SELECT 1" is one, "SELECT 2" the other. The
    // help's own "--<command> Include" lines sit inside a block comment and must not add or remove
    // a batch.
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].startsWith(QLatin1String("/*-- Command Help")));
    QVERIFY(sent[0].trimmed().endsWith(QLatin1String("SELECT 1")));
    QCOMPARE(sent[1].trimmed(), QStringLiteral("SELECT 2"));
    // A failed include could leave its error with the saver even if both batches were sent, so
    // each entry is checked as well.
    for (int i = 0; i < db.SQLSaver().Count(); ++i)
        QCOMPARE(db.SQLSaver().Items(i)->Error(), QString());
}

void TestSQLEditor::highlighting()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditor page(prompter);
    // The sample puts keywords where they must not be coloured as such: in brackets, inside a
    // string and in comments. The doubled quote in 'it''s select' must not end the string, or the
    // rest of the line would be split wrongly.
    page.SetSQLRec({QStringLiteral("X"), QStringLiteral("select [from] from T where a = 'it''s select' -- drop\n"
                                                         "/* create\ntable */ Go\nN'x' update")});
    // The highlighter is a child object of the page, so it can be found by type. Its own formats
    // then serve as the reference for formatsOf().
    auto *h = page.findChild<TZemra_SQLHighlighter *>();
    QVERIFY(h);
    const TZemra_SQLHighlighter &probe = *h;
    // The line has two words "from", but only the one outside the brackets is listed.
    QCOMPARE(formatsOf(page.textBox(), 0, probe),
             QStringList({"select:kw", "from:kw", "where:kw", "'it''s select':string", "-- drop:comment"}));
    QCOMPARE(formatsOf(page.textBox(), 1, probe), QStringList({"/* create:comment"}));
    QCOMPARE(formatsOf(page.textBox(), 2, probe), QStringList({"table */:comment", "Go:kw"}));
    // The N prefix belongs to the string and is coloured with it.
    QCOMPARE(formatsOf(page.textBox(), 3, probe), QStringList({"N'x':string", "update:kw"}));
}

void TestSQLEditor::fixedPitch()
{
    test::TRecordingPrompter prompter(answers);
    TZemra_SQLEditor page(prompter);
    // Narrow and wide letters take the same room (fontconfig calls some
    // monospaced fonts, Noto Sans Mono among them, not fixed-pitch).
    const QFontMetrics metrics(page.textBox()->font());
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('.')), metrics.horizontalAdvance(QLatin1Char('M')));
    // Without wrapping, each line of SQL stays on one row, and long lines scroll sideways.
    QCOMPARE(page.textBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// Draws two pages with typical SQL, comments, brackets and strings included, and saves the picture
// for looking at. Apart from the window appearing and the file being written, nothing is compared.
void TestSQLEditor::render()
{
    test::TRecordingPrompter prompter(answers);
    TSQLArr recs{{QStringLiteral("Before Create"),
                  QStringLiteral("-- prepare\r\nIF OBJECT_ID(N'dbo.Config') IS NULL\r\n  CREATE TABLE dbo.Config ([Id] int NOT "
                                 "NULL, [Key] nvarchar(100))\r\nGo\r\nINSERT INTO dbo.Config VALUES (1, N'Version')")},
                 {QStringLiteral("After Create"), QStringLiteral("/* done */\r\nSELECT COUNT(*) FROM dbo.Config")}};
    TZemra_SQLEditorWindow w(recs, prompter);
    w.place(QRect(0, 0, 1280, 800), w.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("zemra-sqleditor-render.png"))));
}

QTEST_MAIN(TestSQLEditor)
#include "tst_sqleditor.moc"
