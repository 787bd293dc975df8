// The result window: which log records it lists and how, copying rows, and
// the workbook export read back from its zip members.
#include "support/recordingprompter.h"
#include "support/zipreader.h"
#include "ui/commands/messagesworkbook.h"
#include "ui/commands/resultform.h"

#include "db/sqlsaver.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra;
using namespace zemra::ui;

namespace {

// A log of one record per line of ASpec: "kind|state|command|error".
void fill(db::TSQLSaver &ALog, const QStringList &ASpec)
{
    // The fields are read by position: f[0] is the outcome, f[1] the command and f[2] the error
    // text. So "error|DROP VIEW V|Cannot drop" adds the command DROP VIEW V, marks it failed and
    // gives it the text "Cannot drop". f[1] is read without a size check, so a spec needs at least
    // one '|', and no field can contain that character itself.
    for (const QString &s : ASpec) {
        const QStringList f = s.split(u'|');
        // A backslash followed by n in a spec stands for a line break and becomes CR LF. replace()
        // edits in place, so it works on a copy of the const field. The record starts as srsNone
        // and stays so for a kind such as "none", which neither branch below matches.
        const int i = ALog.Add(QString(f[1]).replace(QLatin1String("\\n"), QLatin1String("\r\n")), db::srsNone);
        db::TSQLSaverRec *r = ALog.Items(i);
        if (f[0] == QLatin1String("error"))
            r->SetState(db::srsError);
        else if (f[0] == QLatin1String("done"))
            r->SetState(db::srsExecuted);
        // An empty third field leaves the error text unset, which is how "error|DROP TABLE T|"
        // describes a failed statement that has no text.
        if (f.size() > 2 && !f[2].isEmpty())
            r->SetError(QString(f[2]).replace(QLatin1String("\\n"), QLatin1String("\r\n")));
    }
}

// Reads the rows from the form's model and joins only type and text, as in "Occurred Error|boom",
// so that expected rows need no time or duration values.
QStringList rowsOf(const TResultForm &AForm)
{
    QStringList r;
    const TZemra_LogMessagesModel &m = AForm.messages();
    for (int row = 0; row < m.rowCount(); ++row)
        r << m.index(row, TZemra_LogMessagesModel::ColType).data().toString() + u'|'
                 + m.index(row, TZemra_LogMessagesModel::ColText).data().toString();
    return r;
}

} // namespace

// Every test builds its own saver, recording prompter and form, in that order. The test sets the
// dialog answer in the prompter's log before it triggers a save, then reads from the same log
// which dialogs and boxes came up. The log is declared before the prompter and the form, so it is
// still there when they are destroyed.
class TestResultForm : public QObject
{
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void windowShape();
    void copiesSelectedRows();
    void exportReadBack();
    void exportFailureIsShown();
    void exportCancelled();
    void render();
};

void TestResultForm::listing_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("rows");
    // An empty message is replaced by the general error text, even with no failed record in the
    // log. A message that is not empty is shown as it was passed.
    QTest::newRow("failed before anything was logged") << "" << QStringList() << "Some Error Occurred."
                                                       << QStringList();
    // The successful SELECT is left out of the list. The command only marks the second record as a
    // user message, and the text shown comes from its error field.
    QTest::newRow("user message of several lines")
        << "Ok, Database updated successfully."
        << QStringList{"done|SELECT 1|", "none|-- User Message ...|line one\\nline two"}
        << "Ok, Database updated successfully." << QStringList{"User message|line one\r\nline two"};
    QTest::newRow("programmer message, any case")
        << "x" << QStringList{"none|-- programmer message ...|note"} << "x"
        << QStringList{"Programmer message|note"};
    QTest::newRow("message block is an error")
        << "" << QStringList{"none|-- User Message ...\\n/*---\\n--    text|boom"} << "Some Error Occurred."
        << QStringList{"Occurred Error|boom"};
    // One of the three records succeeded and is skipped. A failed statement is listed even when
    // its text is empty, so the first expected row ends right after the '|'.
    QTest::newRow("failed statement without error text")
        << "" << QStringList{"done|SELECT 1|", "error|DROP TABLE T|", "error|DROP VIEW V|Cannot drop"}
        << "Some Error Occurred." << QStringList{"Occurred Error|", "Occurred Error|Cannot drop"};
}

void TestResultForm::listing()
{
    QFETCH(QString, message);
    QFETCH(QStringList, log);
    QFETCH(QString, shown);
    QFETCH(QStringList, rows);
    db::TSQLSaver saver;
    fill(saver, log);
    test::TRecordingPrompter::Log answers;
    test::TRecordingPrompter prompter(answers);
    TResultForm form(message, saver, prompter);
    QCOMPARE(form.resultText(), shown);
    QCOMPARE(rowsOf(form), rows);
}

void TestResultForm::windowShape()
{
    // The saver stays empty, because the columns and view settings have to be right without any
    // rows.
    db::TSQLSaver saver;
    test::TRecordingPrompter::Log answers;
    test::TRecordingPrompter prompter(answers);
    TResultForm form(QString(), saver, prompter);
    QCOMPARE(form.windowTitle(), QStringLiteral("ResultForm"));
    QCOMPARE(form.minimumSize(), QSize(600, 300));
    QTableView *v = form.grid();
    QStringList headers;
    // Hidden columns get a suffix, so one comparison covers captions, order and visibility.
    // Command is hidden in the view but stays in the model, and the export writes it too.
    for (int c = 0; c < v->model()->columnCount(); ++c)
        headers << v->model()->headerData(c, Qt::Horizontal).toString() + (v->isColumnHidden(c) ? "(hidden)" : "");
    QCOMPARE(headers, QStringList({"Type", "Time", "Duration", "Text", "Command(hidden)"}));
    QCOMPARE(v->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(v->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Month, day, hour and minute are padded to two digits: 2 March 2024, 9:05 becomes
    // 20240302_0905.
    QCOMPARE(TResultForm::MessagesFileName(QDateTime(QDate(2024, 3, 2), QTime(9, 5))),
             QStringLiteral("Messages_20240302_0905.xlsx"));
}

void TestResultForm::copiesSelectedRows()
{
    db::TSQLSaver saver;
    fill(saver, {"error|A|first", "error|B|second", "error|C|third"});
    test::TRecordingPrompter::Log answers;
    test::TRecordingPrompter prompter(answers);
    TResultForm form(QString(), saver, prompter);
    QTableView *v = form.grid();
    // The third row is selected before the first, so the checks below prove that copying follows
    // the order of the table and not the order of selection. Rows widens the single index to its
    // whole row, and Select without Clear keeps what was selected before.
    v->selectionModel()->select(v->model()->index(2, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    v->selectionModel()->select(v->model()->index(0, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.copySelection();
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    // Two rows must give exactly two lines. A line break after the last row would add an empty
    // third one and fail here.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QLatin1String("Occurred Error\t")));
    // The line ends with the text column, so the hidden command, "A" in this row, does not follow
    // it.
    QVERIFY(lines[0].endsWith(QLatin1String("\tfirst")));
    QVERIFY(lines[1].endsWith(QLatin1String("\tthird")));
}

// The workbook: the captions and every text are shared strings, each cell
// with a value is a string cell (durations and times stay texts), the
// command column is there, and a text too long for a cell is cut.
void TestResultForm::exportReadBack()
{
    QTemporaryDir dir;
    db::TSQLSaver saver;
    // The first text holds '&', '<' and '>', which must be escaped in XML. The second looks like a
    // number but has to be stored as text.
    fill(saver, {"error|DROP TABLE [T]|Cannot drop the table 'T' & <more>", "none|-- User Message ...|1234"});
    const QString huge(40000, u'x');
    saver.AddMessage(QStringLiteral("-- User Message ..."), huge);
    test::TRecordingPrompter::Log answers;
    // This is the path the prompter returns as the user's choice, so it has to be set before the
    // save is triggered.
    answers.saveAnswer = dir.filePath(QStringLiteral("out.xlsx"));
    test::TRecordingPrompter prompter(answers);
    TResultForm form(QString(), saver, prompter);
    // The form takes the time from this replaceable function. Fixing it before the click makes the
    // proposed file name predictable.
    form.Now = [] { return QDateTime(QDate(2024, 3, 2), QTime(9, 5)); };
    form.Save_KClick();

    QCOMPARE(answers.saveDialogs.size(), 1);
    QCOMPARE(answers.saveDialogs[0].fileName, QStringLiteral("Messages_20240302_0905.xlsx"));
    QCOMPARE(answers.saveDialogs[0].defaultSuffix, QStringLiteral("xlsx"));
    // A successful save shows exactly one message, which names the chosen path and not the
    // proposed file name.
    QCOMPARE(answers.messages, QStringList{"Result messages saved as \"" + answers.saveAnswer + "\""});
    QCOMPARE(answers.errors, QStringList());

    const QMap<QString, QByteArray> zip = test::readZip(answers.saveAnswer);
    // The members are checked before they are read, because operator[] on a const QMap returns an
    // empty value for a missing key and the later checks would then fail with a misleading reason.
    QVERIFY2(zip.contains("xl/sharedStrings.xml"), qPrintable(QStringList(zip.keys()).join(", ")));
    QVERIFY(zip.contains("xl/worksheets/sheet1.xml"));
    const QString strings = QString::fromUtf8(zip["xl/sharedStrings.xml"]);
    // The search runs over raw XML, so the expected text is written in its escaped form.
    for (const char *s : {"Type", "Time", "Duration", "Text", "Command", "Occurred Error", "User message",
                          "Cannot drop the table 'T' &amp; &lt;more&gt;", "1234", "DROP TABLE [T]"})
        QVERIFY2(strings.contains(QLatin1String(s)), s);
    // The long text is cut to what a cell holds.
    const QRegularExpression longText(QStringLiteral("<t>(x+)") + QRegularExpression::escape(Zemra_CellCut)
                                      + QStringLiteral("</t>"));
    // The first group catches the run of x characters that is left before the cut marker. The
    // marker is escaped so that its characters are matched literally.
    const QRegularExpressionMatch m = longText.match(strings);
    QVERIFY(m.hasMatch());
    // The marker counts towards the limit, so the kept characters and the marker together fill the
    // cell exactly.
    QCOMPARE(m.capturedLength(1) + Zemra_CellCut.size(), qsizetype(Zemra_CellMaxLength));

    const QString sheet = QString::fromUtf8(zip["xl/worksheets/sheet1.xml"]);
    // Group 1 is the column letters, group 2 the row number, group 3 the remaining attributes and
    // group 5 the content. A self-closing cell matches through "/>" and leaves group 5 empty, so
    // the loop skips it.
    const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+)(\\d+)\"([^>]*?)(/>|>(.*?)</c>)"));
    int valued = 0;
    QSet<QString> columns;
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch c = it.next();
        if (c.captured(5).isEmpty())
            continue;
        ++valued;
        columns << c.captured(1);
        // In a worksheet t="s" means that the cell holds an index into the shared strings. A
        // number cell would lack it.
        QVERIFY2(c.captured(3).contains(QLatin1String("t=\"s\"")), qPrintable(c.captured(0)));
    }
    // Column E is the command, which is exported although the grid hides it.
    QCOMPARE(columns, QSet<QString>({"A", "B", "C", "D", "E"}));
    // Header plus three rows of five cells.
    QCOMPARE(valued, 4 * 5);
}

void TestResultForm::exportFailureIsShown()
{
    db::TSQLSaver saver;
    fill(saver, {"error|A|first"});
    test::TRecordingPrompter::Log answers;
    // The folder does not exist, so the file cannot be created there.
    answers.saveAnswer = QStringLiteral("/nonexistent-folder-zemra/out.xlsx");
    test::TRecordingPrompter prompter(answers);
    TResultForm form(QString(), saver, prompter);
    form.Save_KClick();
    QCOMPARE(answers.messages, QStringList());
    QCOMPARE(answers.errors.size(), 1);
    QVERIFY(answers.errors[0].startsWith(QLatin1String("Result messages not saved as \"")));
    QVERIFY(!QFile::exists(answers.saveAnswer));
    // The button must be usable again after a failed save, so that the user can try another path.
    QVERIFY(form.findChild<QWidget *>(QStringLiteral("Save_K"))->isEnabled());
}

void TestResultForm::exportCancelled()
{
    db::TSQLSaver saver;
    test::TRecordingPrompter::Log answers;
    test::TRecordingPrompter prompter(answers);
    TResultForm form(QString(), saver, prompter);
    // No answer was set, which the form treats as a cancelled dialog: the dialog opens once, and
    // neither a message nor an error follows.
    form.Save_KClick();
    QCOMPARE(answers.saveDialogs.size(), 1);
    QCOMPARE(answers.all(), QStringList());
}

void TestResultForm::render()
{
    // The records mix a long command, an error text of two lines, a user message and a failure
    // without text, to give the picture varied rows.
    db::TSQLSaver saver;
    fill(saver, {"done|SELECT 1|", "error|ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [FK_Orders_Customers]|"
                                   "The ALTER TABLE statement conflicted with the FOREIGN KEY constraint.\\n"
                                   "The conflict occurred in database 'Shop', table 'dbo.Customers'.",
                 "none|-- User Message ...|Customers without orders: 12", "error|DROP VIEW V|"});
    test::TRecordingPrompter::Log answers;
    test::TRecordingPrompter prompter(answers);
    TResultForm form(QStringLiteral("Some Error Occurred."), saver, prompter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The picture is not compared with anything; the test passes once the window is exposed and
    // the image can be written. The file stays in the temporary folder and the next run overwrites
    // it.
    const QString out = QDir::temp().filePath(QStringLiteral("zemra-resultform.png"));
    QVERIFY(form.grab().save(out));
}

QTEST_MAIN(TestResultForm)
#include "tst_resultform.moc"
