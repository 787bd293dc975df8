// The main window: command panel, action list and its enabling rules, the
// viewer with the load protocol, the object grid, the snapshot commands,
// the progress window, and the frames that the compare panel and the log
// panel fill.
#pragma once

#include "connections/connectionparam.h"
#include "ui/compare/sqldisplaydelay.h"
#include "connections/connectionparam.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QDateTime;
class QLineEdit;
class QListWidget;
class QMenu;
class QModelIndex;
class QPushButton;
class QSplitter;
class QToolButton;

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
class TZemra_ItemClass;
}
namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::ui {

class ComparePanel;
class TDB_Info;
class TProgress;
class TZemra_ActionGuard;
class TZemra_DatabaseCommands;
class TZemra_MainCommandHost;
class TZemra_ObjectGrid;
class TZemra_Prompter;
class TZemra_ProjectCommands;
class TZemra_SearchPanel;
class TZemra_SearchResult;
class TZemra_SnapshotOptions;
class TZemra_WindowSettings;

// The bulk mark operations.
enum TCheckFun { cfSelect, cfUnSelect, cfToggle };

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
    // Whether Load Database runs the catalog fix-up statements before a
    // read (they stay in the database); off unless the user asks.
    void setRunFixUps(bool on) { m_runFixUps = on; }
    bool runFixUps() const { return m_runFixUps; }
    // The window is maximised when first shown unless told otherwise.
    // When it has no saved geometry to restore, that is.
    void setMaximizeOnFirstShow(bool on) { m_maximizeOnFirstShow = on; }
    // Where the window's size, splitters, grid columns and compare panel
    // modes are kept: restored when first shown, saved on close. Without
    // one (the default) the window reads and writes no settings.
    void setWindowSettings(std::unique_ptr<TZemra_WindowSettings> settings);
    TZemra_WindowSettings *windowSettings() const { return m_windowSettings.get(); }

    // The execution log's save file from the command line; empty when none.
    void setLogFileName(const QString &fileName) { m_logFileName = fileName; }
    QString logFileName() const { return m_logFileName; }

    // --- Focus, pin and the command target ---------------------------------
    // Focuses the first column of a database's band (-1: "Base DB View").
    void setFocusedDatabase(int index);
    // The viewer position of the band that holds the focused grid column,
    // or -1 for the shared band or no focus. Drives the enabling rules.
    int focusedDatabase() const { return m_focusedDatabase; }
    // The pinned database (the compare panel's current one; the update
    // commands work on it); null when nothing is pinned. The pin follows the
    // database, whatever its position.
    model::TZemra_Database *pinnedDatabase() const;
    int pinnedDatabaseIndex() const;
    void pinDatabase(model::TZemra_Database *db);
    void releasePin();
    // The database a command works on: the pinned one for the update
    // commands when one is pinned, else the focused one; null for none.
    model::TZemra_Database *commandDatabase(bool forUpdate) const;
    // The master-table row of the focused grid row; -1 for none.
    int focusedRow() const;
    // The item a database has in the focused row; null when none.
    model::TZemra_BaseItem *focusedItem(int databaseIndex) const;

    // --- The SQL display -----------------------------------------------------
    // Every focus, selection and mark change calls ShowSQL, which restarts
    // the countdown; when it runs out, sqlDisplayDue() is emitted once.
    void ShowSQL();
    bool isSqlDisplayPending() const { return m_sqlTimer.isActive(); }
    void stopSqlDisplay() { m_sqlTimer.stop(); }
    // Delay of the countdown in milliseconds (60 ticks of 10 ms).
    static constexpr int SqlDisplayDelay = kSqlDisplayDelayMs;

    // --- The viewer and the loaded databases ---------------------------------
    viewer::TZemra_ViewerInfo *viewerInfo() const { return m_viewer.get(); }
    // The loaded databases in load order; position 0 is the base.
    int databaseCount() const;
    model::TZemra_Database *database(int index) const;
    // Hands a database read elsewhere to the load protocol (the first one
    // becomes the base) and focuses its band. Its position, or -1 when the
    // load failed or was stopped (the database is then freed).
    int addDatabase(std::unique_ptr<model::TZemra_Database> db);

    // Load Snapshot without its dialog: reads the file and appends the
    // database it holds (the first one loaded becomes the base). Failures
    // are shown in a box; then nothing changes. True when one was added.
    bool loadSnapshotFile(const QString &fileName);
    // Loads each file in turn as loadSnapshotFile does; a failed one is
    // reported and the next one follows. Returns the number added.
    int loadSnapshotFiles(const QStringList &fileNames);
    // Reads a database from its server and appends it; failures are shown
    // and change nothing. True when added. (Load Database's dialog calls it.)
    bool loadDatabaseFrom(const QString &connectionString);
    // The last connection parameters accepted in the connection dialog.
    connections::TZemra_ConnectionParam ConnectionParam;
    // The connection dialog, opened on the last connection string
    // (AForceExisting: the database must exist). On acceptance
    // ConnectionParam holds the new connection and the connection summary
    // shows it without the password. True when accepted.
    bool GetConnectionParam(bool AForceExisting);
    // Load Database: the connection dialog unless AJustLoad, then the
    // load of ConnectionParam's connection string. True when one was added.
    bool LoadDatabase(bool AJustLoad);
    // Save Snapshot without its dialog: writes the focused database with
    // the chosen options. Failures are shown in a box. True when written.
    bool saveSnapshotFile(const QString &fileName);

    TZemra_SnapshotOptions *snapshotOptions() const { return SaveSnapshotOptions_Cb; }
    TZemra_ObjectGrid *grid() const { return Grid; }
    TProgress *progress() const { return FProgress.get(); }

    // --- Progress --------------------------------------------------------------
    // The callback of every long operation: shows the step, lets events
    // run, keeps the window disabled, and answers whether to stop. The
    // first stop seen in an operation logs "Process truncated by user!" in
    // the database of Sender when logStop.
    bool BetweenProcess(const QString &ActionTitle, model::TZemra_BaseItem *Sender,
                        const model::TZemra_ItemClass *AType, const QString &ASchema, const QStringList &ANames,
                        int AProcessedCount, bool logStop = true);
    void ResetGauge(const QString &ActionTitle, int ACount);
    // Marks the start and the end of a long operation: the window stays
    // disabled from the first progress step until endOperation(), which
    // closes the progress window and enables the window again.
    void beginOperation();
    void endOperation();
    bool isOperationRunning() const { return m_operationDepth > 0; }
    // The widget that takes the keyboard focus when the running operation ends.
    void focusAfterOperation(QWidget *widget) { m_focusAfterOperation = widget; }

    // --- Marks -------------------------------------------------------------------
    // The bulk marks over the focused column of the rows that pass the
    // grid's filter, when the focused row is a level-1 row.
    void CheckAllRecords(TCheckFun AFun);
    // Sets a mark through the viewer, with the same mark on every detail row.
    void SetCheckTo(int position, int database, int fieldKind, bool value);
    // A click on a mark cell of the grid.
    void markCellPressed(const QModelIndex &index);

    // --- Places for other parts of the window --------------------------------
    // The popup menu of the grid.
    QMenu *popupMenu() const { return PopupMenu_Main; }
    // The frame of the compare panel (left of SQL_P) and of the change
    // script list (right); both empty but for the pin button.
    QWidget *comparePanelHost() const { return Compare_P; }
    QWidget *changeScriptHost() const { return Change_P; }
    QToolButton *pinButton() const { return FixToCurrent_K; }
    ComparePanel *comparePanel() const { return m_comparePanel; }
    // The developer-mode log text.
    QWidget *debugPanel() const { return Debug_P; }
    // A screenshot is taken once every gate answers true (see main.cpp).
    void addScreenshotGate(std::function<bool()> ready) { m_screenshotGates.push_back(std::move(ready)); }
    bool screenshotReady() const;
    // The developer-mode text search over the focused band's database; the
    // number of items found (shown in the result panel).
    int runTextSearch(const QString &text);
    TZemra_SearchResult *searchResult() const { return Search_Result_P; }
    // Focuses a row by the owner and name of a level-1 object, expanded.
    bool focusObject(const QString &ownerDotName);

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
    // The comparison of the loaded databases as an HTML file; needs a current database.
    QAction *SaveReport_A = nullptr;
    // TypeScripts
    QAction *BeforeTypeCreate_A = nullptr;
    QAction *AfterTypeCreate_A = nullptr;
    QAction *BeforeTypeDrop_A = nullptr;
    QAction *AfterTypeDrop_A = nullptr;
    QAction *BeforeTypeChange_A = nullptr;
    QAction *AfterTypeChange_A = nullptr;

    // The database commands (create, update, collation, log, scripts).
    TZemra_DatabaseCommands *databaseCommands() const { return m_commands.get(); }

    // The comparison project, differences only and the difference moves.
    TZemra_ProjectCommands *projectCommands() const { return m_project; }

    // Every action of the window, in list order.
    QList<QAction *> ActionList() const { return m_actions; }

signals:
    // The countdown of ShowSQL ran out: show the SQL of focusedRow() in the
    // base and in commandDatabase(true) (or the focused database).
    void sqlDisplayDue();
    // A load finished and the grid shows its rows (also after a failure).
    void databasesChanged();
    // The focused grid column moved to another database's band, or the pin changed.
    void focusedDatabaseChanged(int index);
    void pinChanged();

public slots:
    void LoadDatabase_AExecute();
    void LoadSnapshot_AExecute();
    void SaveSnapshot_AExecute();
    void SaveReport_AExecute();
    void FixToCurrent_KClick();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    void onFocusedColumnChanged(int column);
    void onBandClicked(int band);
    void showPopup(const QPoint &globalPos);
    void createGridPopupMenu();
    bool saveWalk(model::TZemra_Database *db, int position, bool onlySelected, int &saved);
    void refreshPinButton();
    friend class TDB_Info;
    friend class TZemra_MainCommandHost;

    std::unique_ptr<TZemra_Prompter> m_prompter;
    bool m_developerMode;
    QString m_logFileName;
    int m_focusedDatabase = -1;
    bool m_shownOnce = false;
    bool m_maximizeOnFirstShow = true;
    std::unique_ptr<TZemra_WindowSettings> m_windowSettings;
    bool restoreWindowState();
    void saveWindowState();
    bool m_runFixUps = false;
    QList<QAction *> m_actions;
    QHash<const QAction *, bool> m_ruleStates;
    std::unique_ptr<viewer::TZemra_ViewerInfo> m_viewer;
    std::unique_ptr<TProgress> FProgress;
    std::unique_ptr<TDB_Info> m_dbInfo;
    std::unique_ptr<TZemra_MainCommandHost> m_commandHost;
    std::unique_ptr<TZemra_DatabaseCommands> m_commands;
    model::TZemra_Database *m_pinned = nullptr;
    QTimer m_sqlTimer;
    int m_operationDepth = 0;
    bool m_stopLogged = false;
    // Disabling the window takes the keyboard focus away; endOperation()
    // gives it to the widget asked for, else back where it was.
    QPointer<QWidget> m_focusBeforeOperation;
    QPointer<QWidget> m_focusAfterOperation;
    std::vector<std::function<bool()>> m_screenshotGates;
    TZemra_ProjectCommands *m_project = nullptr;

    // Command panel
    QWidget *Key_P = nullptr;
    TZemra_SnapshotOptions *SaveSnapshotOptions_Cb = nullptr;
    QListWidget *ConnectionSummary_List = nullptr;
    QCheckBox *CheckDependenciesFirst_k = nullptr;
    QToolButton *SaveType_K = nullptr;
    QToolButton *ResultShower_K = nullptr;
    // Information panel and its frames
    QWidget *Info_P = nullptr;
    QWidget *Debuger_P = nullptr;
    QWidget *Grid_P = nullptr;
    TZemra_ObjectGrid *Grid = nullptr;
    QMenu *PopupMenu_Main = nullptr;
    TZemra_SearchPanel *Search_InText_P = nullptr;
    TZemra_SearchResult *Search_Result_P = nullptr;
    QWidget *SQL_P = nullptr;
    ComparePanel *m_comparePanel = nullptr;
    QWidget *Compare_P = nullptr;
    QWidget *Change_P = nullptr;
    QToolButton *FixToCurrent_K = nullptr;
    // Developer mode log panel
    QSplitter *Body_S = nullptr;
    QWidget *Debug_P = nullptr;
};

} // namespace zemra::ui
