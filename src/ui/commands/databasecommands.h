// The window's commands that reach a server or the execution log: Create
// Database, Update DB-Base, Update Collation, Save Process Result and its
// encoding button, the result window button, Before Load Database, the
// type scripts Before Create and After Create, and the sample auxiliary
// procedures.
#pragma once

#include "model/script.h"
#include "ui/editor/sqleditor.h"
#include "update/auxtemplates.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolButton;

namespace zemra::model {
class TZemra_Database;
class TZemra_SQLServer;
} // namespace zemra::model

namespace zemra::ui {

class TResultForm;
class TZemra_CommandHost;

// The window's controls the commands use; any may be null.
struct TZemra_DatabaseControls
{
    QAction *CreateDatabase_A = nullptr;
    QAction *UpdateDatabase_A = nullptr;
    QAction *UpdateCollation_A = nullptr;
    QAction *BeforeLoadDatabase_A = nullptr;
    QAction *SaveProcessResult_A = nullptr;
    QAction *SampleAuxObjects_A = nullptr;
    QAction *BeforeTypeCreate_A = nullptr;
    QAction *AfterTypeCreate_A = nullptr;
    QToolButton *SaveType_K = nullptr;
    QToolButton *ResultShower_K = nullptr;
    QToolButton *SampleAuxObjects_K = nullptr;
};

inline const QString Zemra_UpdateSucceeded = QStringLiteral("Ok, Database updated successfully.");
inline const QString Zemra_ProcessResultSaved = QStringLiteral("Process Result Saved");
inline const QString Zemra_BaseIsNoSource =
    QStringLiteral("The base database can not be updated from itself. Focus or pin a column of a current database.");

class TZemra_DatabaseCommands : public QObject
{
    Q_OBJECT
public:
    // Connects the controls' signals to the handlers; the host and the
    // controls must outlive this object.
    TZemra_DatabaseCommands(TZemra_CommandHost &AHost, const TZemra_DatabaseControls &AControls,
                            QObject *parent = nullptr);
    ~TZemra_DatabaseCommands() override;

    // The database Update DB-Base and Update Collation work on: the pinned
    // one when a column is pinned, else the focused band's; -1 for none.
    // The base (0) is answered too; the commands refuse it.
    int updateTarget() const;
    // The enabling rule of both update commands: a current database is the target.
    bool updateEnabled() const { return updateTarget() > 0; }
    // The enabling rule of the sample procedures: the same database, read from a server.
    bool sampleAuxEnabled() const;

    // Proposed name of the saved log: Process_yyyymmdd_hhmm_U.sql or _A.sql.
    static QString ProcessFileName(const QDateTime &AAt, bool AUnicode);
    // "Unicode" when SaveType_K reads so (any case).
    bool saveAsUnicode() const;

    TResultForm *resultForm() const { return FProcessingForm.get(); }
    QMenu *sampleAuxMenu() const { return SampleAuxObjects_M.get(); }

    // How the modal windows are shown; tests replace them.
    std::function<void(TResultForm &)> ShowResult;
    std::function<void(TSQLArr &)> EditSQL;
    // Opens the menu at a screen point and answers the chosen entry.
    std::function<QAction *(QMenu &, const QPoint &)> PopupMenu;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // The enabling rule of an action, applied when a command ends; unset: enabled.
    std::function<bool(QAction *)> RuleState;

public slots:
    void CreateDatabase_AExecute();
    void UpdateDatabase_AExecute();
    void UpdateCollation_AExecute();
    void SaveProcessResult_AExecute();
    void SaveType_KClick();
    void ResultShower_KClick();
    void BeforeLoadDatabase_AExecute();
    void BeforeTypeCreate_AExecute();
    void AfterTypeCreate_AExecute();
    void SampleAuxObjects_AExecute();
    // One entry of the sample menu.
    void createSampleAuxProcedure(update::TZemra_AuxTemplateKind AKind);

private:
    void editTypeScript(QAction *AAction, model::TScriptCallType ACallType);
    void showResult(const QString &AMessage, const model::TZemra_Database &ABase);
    model::TZemra_SQLServer *liveBase(QString &oWhy) const;
    // The update target when it is a database read from a server; else null.
    model::TZemra_SQLServer *liveTarget() const;
    // The target of an update command with the live base it changes in
    // oBase; -1 (the reason shown) when there is no target, it is the base
    // itself, or the base is a snapshot.
    int updateSource(model::TZemra_SQLServer *&oBase) const;

    TZemra_CommandHost &FHost;
    TZemra_DatabaseControls FControls;
    std::unique_ptr<TResultForm> FProcessingForm;
    // The log of a committed update, kept as text: the base is read again
    // afterwards into a new item with a log of its own.
    QString FKeptLogText;
    bool FLogKept = false;
    std::unique_ptr<QMenu> SampleAuxObjects_M;
};

} // namespace zemra::ui
