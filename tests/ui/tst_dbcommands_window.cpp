// The database commands in the real window, without a server: Before
// Create edits the reference's own script, After Create adds one that the
// grid shows under the type-scripts group; the sample menu stays closed to
// a snapshot.
#include "support/recordingprompter.h"
#include "ui/editor/sqleditor.h"
#include "ui/grid/gridmodel.h"
#include "ui/grid/objectgrid.h"
#include "ui/project/projectcommands.h"
#include "ui/zemra_main.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/script.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace zemra;
using namespace zemra::ui;

class TestDbCommandsWindow : public QObject
{
    Q_OBJECT
private slots:
    void typeScriptsReachTheGrid();
};

void TestDbCommandsWindow::typeScriptsReachTheGrid()
{
    test::TRecordingPrompter::Log log;
    TZemra_Main w;
    w.setMaximizeOnFirstShow(false);
    w.setPrompter(std::make_unique<test::TRecordingPrompter>(log));
    // Two equal trees: every row would be hidden as equal.
    w.projectCommands()->DifferencesOnly_A->setChecked(false);
    const QString ref = QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx");
    QVERIFY(w.loadSnapshotFile(ref));
    QVERIFY(w.loadSnapshotFile(ref));
    w.setFocusedDatabase(1);
    QVERIFY(w.focusedRow() >= 0);
    // Both trees are snapshots: no sample procedures, and the pinned current
    // snapshot is a source for the update commands.
    QVERIFY(!w.SampleAuxObjects_A->isEnabled());
    QVERIFY(w.UpdateDatabase_A->isEnabled());

    QString text = QStringLiteral("PRINT 'before'");
    QStringList captions;
    log.modal = [&](QDialog &ADialog) {
        auto *editor = qobject_cast<TZemra_SQLEditorWindow *>(&ADialog);
        QVERIFY(editor);
        captions << editor->page(0)->caption();
        editor->page(0)->textBox()->setPlainText(text);
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    };
    // The script rows under the type-scripts group of database 1.
    const auto scriptRows = [&] {
        const TZemra_GridModel *m = w.grid()->gridModel();
        for (int pos : m->topPositions())
            if (dynamic_cast<model::TZemra_TypeScripts *>(m->objectAtPosition(pos, 1))) {
                QStringList names;
                for (int c : m->childPositions(pos))
                    if (model::TZemra_BaseItem *i = m->objectAtPosition(c, 1))
                        names << i->Name();
                return names;
            }
        return QStringList();
    };
    QCOMPARE(scriptRows(), QStringList{"Before Create"});
    w.BeforeTypeCreate_A->trigger();
    text = QStringLiteral("PRINT 'after'");
    w.AfterTypeCreate_A->trigger();
    QCOMPARE(captions, QStringList({"Before Create", "After Create"}));
    QCOMPARE(log.errors, QStringList());
    model::TZemra_Database *db = w.database(1);
    const model::TTypeScripts scripts = model::TZemra_TypeScript::Scripts(db);
    QVERIFY(scripts[model::sctBeforeCreate] && scripts[model::sctAfterCreate]);
    QCOMPARE(scripts[model::sctBeforeCreate]->SQL_Create(), QStringLiteral("PRINT 'before'"));
    QCOMPARE(scripts[model::sctAfterCreate]->SQL_Create(), QStringLiteral("PRINT 'after'"));
    QCOMPARE(scriptRows(), QStringList({"Before Create", "After Create"}));
    QCOMPARE(model::TZemra_TypeScript::TypeScriptsGroup(db)->Count(), 2);
    QVERIFY(w.BeforeTypeCreate_A->isEnabled());
}

QTEST_MAIN(TestDbCommandsWindow)
#include "tst_dbcommands_window.moc"
