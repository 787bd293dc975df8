// The main window: command panel, action list and its enabling rules,
// the snapshot commands, and the frames that the grid, the compare panel
// and the log panel fill.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QDateTime;
class QListWidget;
class QSplitter;
class QToolButton;

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::ui {

class TZemra_ActionGuard;
class TZemra_Prompter;
class TZemra_SnapshotOptions;

class TZemra_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TZemra_Main(bool developerMode = false, QWidget *parent = nullptr);
    ~TZemra_Main() override;

    // The program's four-part version.
    static QString GetAppVersion();
    // The window caption: product name and version in brackets.
    static QString CaptionText();
    // Proposed name for a saved snapshot: NAME_yyyymmdd_hhmm.zmx.
    static QString SnapshotFileName(const QString &databaseName, const QDateTime &at);

    // Message boxes and file dialogs go through the prompter.
    void setPrompter(std::unique_ptr<TZemra_Prompter> prompter);
    TZemra_Prompter &prompter() const { return *m_prompter; }

    bool isDeveloperMode() const { return m_developerMode; }

    // The execution log's save file from the command line; empty when none.
    void setLogFileName(const QString &fileName) { m_logFileName = fileName; }
    QString logFileName() const { return m_logFileName; }

    // The database whose band holds the focused grid column: its position
    // in the load order, or -1 for the shared band or no focus. Drives the
    // enabling rules of the commands.
    void setFocusedDatabase(int index);
    int focusedDatabase() const { return m_focusedDatabase; }

    // The loaded databases in load order; position 0 is the base.
    int databaseCount() const { return int(m_databases.size()); }
    model::TZemra_Database *database(int index) const;
    // Appends a loaded database and focuses it, as the grid does with the
    // band of a new database. Returns its position (-1 for no database).
    int addDatabase(std::unique_ptr<model::TZemra_Database> db);

    // Load Snapshot without its dialog: reads the file and appends the
    // database it holds (the first one loaded becomes the base). Failures
    // are shown in a box; then nothing is added. True when one was added.
    bool loadSnapshotFile(const QString &fileName);
    // Loads each file in turn as loadSnapshotFile does; a failed one is
    // reported and the next one follows. Returns the number added.
    int loadSnapshotFiles(const QStringList &fileNames);
    // Save Snapshot without its dialog: writes the focused database with
    // the chosen options. Failures are shown in a box. True when written.
    bool saveSnapshotFile(const QString &fileName);

    TZemra_SnapshotOptions *snapshotOptions() const { return SaveSnapshotOptions_Cb; }

    // Actions, by category.
    // Selection
    QAction *MarkSelectedAll_A = nullptr;
    QAction *MarkInvertedSelection_A = nullptr;
    QAction *MarkUnselectedAll_A = nullptr;
    QAction *SetAsSelected_A = nullptr;
    QAction *SetAsUnselected_A = nullptr;
    // Database
    QAction *LoadDatabase_A = nullptr;
    QAction *CreateDatabase_A = nullptr;
    QAction *UpdateDatabase_A = nullptr;
    QAction *UpdateCollation_A = nullptr;
    QAction *BeforeLoadDatabase_A = nullptr;
    QAction *SaveProcessResult_A = nullptr;
    QAction *SampleAuxObjects_A = nullptr;
    QAction *CheckDependenciesFirst_A = nullptr;
    // Snapshot
    QAction *LoadSnapshot_A = nullptr;
    QAction *SaveSnapshot_A = nullptr;
    // TypeScripts
    QAction *BeforeTypeCreate_A = nullptr;
    QAction *AfterTypeCreate_A = nullptr;
    QAction *BeforeTypeDrop_A = nullptr;
    QAction *AfterTypeDrop_A = nullptr;
    QAction *BeforeTypeChange_A = nullptr;
    QAction *AfterTypeChange_A = nullptr;

    // Every action of the window, in list order.
    QList<QAction *> ActionList() const { return m_actions; }

public slots:
    void LoadSnapshot_AExecute();
    void SaveSnapshot_AExecute();

protected:
    void changeEvent(QEvent *event) override;

private:
    QAction *newAction(const char *name, const QString &category, const QString &caption,
                       bool enabledAtStart);
    void createActions();
    QWidget *createCommandPanel();
    QWidget *createInfoPanel();
    QWidget *createDebugPanel();
    QToolButton *addButton(const char *name, QAction *action);
    void bindCheckBox(QCheckBox *box, QAction *action);

    // Disables the command's action until the returned guard goes.
    TZemra_ActionGuard guardCommand(QAction *action);
    // Enabled state that the rules give an action now; true for actions
    // without a rule that are enabled at start.
    bool ruleState(const QAction *action) const;
    void applyRule(QAction *action, bool enabled);
    void applyEnablingRules(int viewerIndex, bool isSnapshot);

    std::unique_ptr<TZemra_Prompter> m_prompter;
    bool m_developerMode;
    QString m_logFileName;
    int m_focusedDatabase = -1;
    bool m_activatedOnce = false;
    QList<QAction *> m_actions;
    std::vector<std::unique_ptr<model::TZemra_Database>> m_databases;
    QHash<const QAction *, bool> m_ruleStates;

    // Command panel
    QWidget *Key_P = nullptr;
    TZemra_SnapshotOptions *SaveSnapshotOptions_Cb = nullptr;
    QListWidget *cxListBox1 = nullptr;
    QCheckBox *CheckDependenciesFirst_k = nullptr;
    QToolButton *SaveType_K = nullptr;
    QToolButton *ResultShower_K = nullptr;
    // Information panel and its frames
    QWidget *Info_P = nullptr;
    QWidget *Debuger_P = nullptr;
    QWidget *Grid_P = nullptr;
    QWidget *SQL_P = nullptr;
    QToolButton *FixToCurrent_K = nullptr;
    // Developer mode log panel
    QSplitter *Body_S = nullptr;
    QWidget *Debug_P = nullptr;
};

} // namespace zemra::ui
