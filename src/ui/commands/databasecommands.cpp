// The database commands. Each takes the one busy mark of the window's
// commands, so no other command starts while it runs.
#include "ui/commands/databasecommands.h"

#include "ui/commands/commandguard.h"
#include "ui/commands/commandhost.h"
#include "ui/commands/resultform.h"
#include "ui/prompter.h"

#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "db/textfile.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "update/collation.h"
#include "update/logmessages.h"
#include "update/makedatabase.h"
#include "update/updatequestion.h"
#include "update/updater.h"
#include "viewer/itemrows.h"
#include "viewer/viewerinfo.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QToolButton>

namespace zemra::ui {

using namespace zemra::model;

TZemra_CommandHost::~TZemra_CommandHost() = default;

TZemra_DatabaseCommands::TZemra_DatabaseCommands(TZemra_CommandHost &AHost, const TZemra_DatabaseControls &AControls,
                                                 QObject *parent)
    : QObject(parent), FHost(AHost), FControls(AControls), SampleAuxObjects_M(std::make_unique<QMenu>())
{
    // The handlers call these three through the members, so a replacement assigned after
    // construction takes effect from the next command on.
    ShowResult = [](TResultForm &AForm) { AForm.Show(); };
    EditSQL = [this](TSQLArr &ARecs) { TZemra_SQLEditor::Edit(ARecs, FHost.hostPrompter(), FHost.hostWindow()); };
    PopupMenu = [](QMenu &AMenu, const QPoint &AAt) { return AMenu.exec(AAt); };

    SampleAuxObjects_M->setObjectName(QStringLiteral("SampleAuxObjects_M"));
    SampleAuxObjects_M->setToolTipsVisible(true);
    // The flag lets a single separator in, ahead of the first InNewTran template: with two others
    // before it, the separator becomes the third entry of the menu.
    bool separated = false;
    for (const update::TZemra_AuxTemplate &t : update::AuxTemplates()) {
        if (t.Kind == update::TZemra_AuxTemplateKind::InNewTran && !separated) {
            SampleAuxObjects_M->addSeparator();
            separated = true;
        }
        QAction *a = SampleAuxObjects_M->addAction(t.Caption);
        a->setObjectName(t.MenuName);
        a->setToolTip(t.Hint);
        a->setStatusTip(t.Hint);
        // The kind travels as an int in the action's data; SampleAuxObjects_AExecute turns it back
        // into the enum when the entry is chosen.
        a->setData(int(t.Kind));
    }

    auto on = [this](QAction *AAction, void (TZemra_DatabaseCommands::*AHandler)()) {
        if (AAction)
            connect(AAction, &QAction::triggered, this, AHandler);
    };
    on(FControls.CreateDatabase_A, &TZemra_DatabaseCommands::CreateDatabase_AExecute);
    on(FControls.UpdateDatabase_A, &TZemra_DatabaseCommands::UpdateDatabase_AExecute);
    on(FControls.UpdateCollation_A, &TZemra_DatabaseCommands::UpdateCollation_AExecute);
    on(FControls.SaveProcessResult_A, &TZemra_DatabaseCommands::SaveProcessResult_AExecute);
    on(FControls.BeforeLoadDatabase_A, &TZemra_DatabaseCommands::BeforeLoadDatabase_AExecute);
    on(FControls.BeforeTypeCreate_A, &TZemra_DatabaseCommands::BeforeTypeCreate_AExecute);
    on(FControls.AfterTypeCreate_A, &TZemra_DatabaseCommands::AfterTypeCreate_AExecute);
    on(FControls.SampleAuxObjects_A, &TZemra_DatabaseCommands::SampleAuxObjects_AExecute);
    if (FControls.SaveType_K)
        connect(FControls.SaveType_K, &QToolButton::clicked, this, &TZemra_DatabaseCommands::SaveType_KClick);
    if (FControls.ResultShower_K)
        connect(FControls.ResultShower_K, &QToolButton::clicked, this, &TZemra_DatabaseCommands::ResultShower_KClick);
}

TZemra_DatabaseCommands::~TZemra_DatabaseCommands() = default;

// A pin wins over the focus, but only while a database stands at its position; otherwise the focus
// decides, and it counts only with a focused record. Pin 2 and focus 1 give 2; no pin and focus 0
// give 0; no pin and the shared band give -1.
int TZemra_DatabaseCommands::updateTarget() const
{
    const int pinned = FHost.hostPinnedDatabase();
    if (pinned >= 0 && FHost.hostDatabase(pinned))
        return pinned;
    const int focused = FHost.hostFocusedDatabase();
    return focused >= 0 && FHost.hostHasFocusedRecord() && FHost.hostDatabase(focused) ? focused : -1;
}

// The base passes here too when it is the target, since only the update commands refuse position
// 0. A tree of another class fails the cast and answers null like a snapshot does.
TZemra_SQLServer *TZemra_DatabaseCommands::liveTarget() const
{
    const int target = updateTarget();
    auto *db = target >= 0 ? dynamic_cast<TZemra_SQLServer *>(FHost.hostDatabase(target)) : nullptr;
    return db && db->IsDataBase() ? db : nullptr;
}

bool TZemra_DatabaseCommands::sampleAuxEnabled() const { return liveTarget() != nullptr; }

QString TZemra_DatabaseCommands::ProcessFileName(const QDateTime &AAt, bool AUnicode)
{
    // In the format MM is the month and mm the minute, so their case matters; 14:07 ends the stamp
    // with 1407. Two saves within one minute propose the same name.
    return QStringLiteral("Process_") + AAt.toString(QStringLiteral("yyyyMMdd_HHmm"))
           + (AUnicode ? QStringLiteral("_U.sql") : QStringLiteral("_A.sql"));
}

// Without the button the answer is Unicode. The button's text is the only place where the choice
// is kept.
bool TZemra_DatabaseCommands::saveAsUnicode() const
{
    return !FControls.SaveType_K
           || FControls.SaveType_K->text().compare(QLatin1String("Unicode"), Qt::CaseInsensitive) == 0;
}

// Looks only at position 0. oWhy is written on failure alone, so the caller reads it only after a
// null answer.
TZemra_SQLServer *TZemra_DatabaseCommands::liveBase(QString &oWhy) const
{
    auto *base = dynamic_cast<TZemra_SQLServer *>(FHost.hostDatabase(0));
    if (!base || !base->IsDataBase()) {
        oWhy = QStringLiteral("The base is a snapshot; only a database read from a server can be changed.");
        return nullptr;
    }
    return base;
}

// Having no target ends silently, while the base as target and a base that is a snapshot each show
// their reason. oBase can be used only when the answer is above 0, because the early returns leave
// it as the caller set it.
int TZemra_DatabaseCommands::updateSource(TZemra_SQLServer *&oBase) const
{
    const int target = updateTarget();
    if (target < 0)
        return -1;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    if (target == 0) {
        prompter.showError(FHost.hostWindow(), Zemra_BaseIsNoSource);
        return -1;
    }
    QString why;
    oBase = liveBase(why);
    if (!oBase) {
        prompter.showError(FHost.hostWindow(), why);
        return -1;
    }
    return target;
}

void TZemra_DatabaseCommands::showResult(const QString &AMessage, const TZemra_Database &ABase)
{
    // The state follows the log, not the message: a command that logged nothing leaves nothing to
    // save. UpdateDatabase_AExecute overrides this after a successful update.
    if (FControls.SaveProcessResult_A)
        FControls.SaveProcessResult_A->setEnabled(ABase.SQLSaver().Count() > 0);
    // The previous window goes before its replacement is made.
    FProcessingForm.reset();
    FProcessingForm = std::make_unique<TResultForm>(AMessage, ABase.SQLSaver(), FHost.hostPrompter(),
                                                    FHost.hostWindow());
    // The form stays in FProcessingForm after it was shown, so that ResultShower_KClick can open
    // the same one again until the next result replaces it.
    ShowResult(*FProcessingForm);
    if (FControls.ResultShower_K)
        FControls.ResultShower_K->setEnabled(FProcessingForm != nullptr);
}

// --- Create Database --------------------------------------------------------------

void TZemra_DatabaseCommands::CreateDatabase_AExecute()
{
    // The guard has to come first and live to the end of the handler: the dialogs below let events
    // run, and the held mark turns away any other command triggered meanwhile. A null action is
    // skipped by the guard, but the mark is taken all the same.
    TZemra_CommandGuard guard({FControls.CreateDatabase_A}, {}, RuleState);
    if (!guard.acquired())
        return;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    QString connection;
    // False: the database need not exist yet, as this command is the one that makes it.
    if (!FHost.hostGetConnection(false, connection))
        return;
    const int index = FHost.hostFocusedDatabase();
    if (index < 0 || !FHost.hostHasFocusedRecord())
        return;
    // Any SQL Server tree will do as the model, a snapshot as well; IsDataBase is not asked here.
    // An empty position ends without a message.
    auto *tree = dynamic_cast<TZemra_SQLServer *>(FHost.hostDatabase(index));
    if (!tree) {
        if (FHost.hostDatabase(index))
            prompter.showError(FHost.hostWindow(), QStringLiteral("This tree holds no SQL Server database."));
        return;
    }
    update::TZemra_UpdateCallbacks callbacks;
    callbacks.ShowMessage = [&](const QString &AMessage) {
        prompter.showError(FHost.hostWindow(), update::MakeMessageText(*tree, AMessage));
    };
    bool made = false;
    try {
        made = update::MakeOn(*tree, connection, callbacks);
    } catch (const std::exception &e) {
        prompter.showError(FHost.hostWindow(), db::ErrorText(e));
        return;
    }
    // A plain false adds no message of its own here; what was reported on the way came through the
    // ShowMessage callback.
    if (!made)
        return;
    if (prompter.confirm(FHost.hostWindow(),
                         QStringLiteral("Database created successfully. Do you want to load it?"), true))
        FHost.hostLoadDatabase(connection);
}

// --- Update DB-Base ---------------------------------------------------------------

void TZemra_DatabaseCommands::UpdateDatabase_AExecute()
{
    TZemra_CommandGuard guard({FControls.UpdateDatabase_A}, {}, RuleState);
    if (!guard.acquired())
        return;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    TZemra_SQLServer *base = nullptr;
    const int target = updateSource(base);
    if (target < 0)
        return;
    TZemra_Database *source = FHost.hostDatabase(target);

    const QString question = update::UpdateQuestion(*base, *source);
    // The message starts as the question, so after a No the result window shows what was asked.
    // After a Yes it is cleared and gets text again only on success; the text of an exception goes
    // to failure instead.
    QString message = question;
    QString failure;
    bool updated = false;
    if (prompter.confirm(FHost.hostWindow(), question, false)) {
        FHost.hostResetGauge(QString(), 12);
        message.clear();
        viewer::TZemra_ViewerInfo *viewer = FHost.hostViewer();
        if (viewer)
            viewer->DisableAllControls();
        update::TZemra_UpdateCallbacks callbacks;
        callbacks.ShowMessage = [&](const QString &AMessage) { prompter.showMessage(FHost.hostWindow(), AMessage); };
        // The exception is held back as text so that the controls are enabled, the progress window
        // is closed and the result is shown before the error appears at the end.
        try {
            updated = update::Update(*base, *source, callbacks);
        } catch (const std::exception &e) {
            failure = db::ErrorText(e);
        }
        if (viewer)
            viewer->EnableAllControls();
        if (updated)
            message = Zemra_UpdateSucceeded;
    }
    FHost.hostCloseProgress();
    // From here Save Process Result writes the base's own log again; a text kept from an earlier
    // update no longer counts, even when the user said No.
    FLogKept = false;
    if (FControls.SaveType_K)
        FControls.SaveType_K->setEnabled(true);
    showResult(message, *base);
    if (updated) {
        // The reload makes a new base item; the log of this update stays
        // what Save Process Result writes.
        FKeptLogText = base->SQLSaver().Text();
        FLogKept = true;
        // showResult disabled the action if the log was empty; the kept text can be saved in
        // either case.
        if (FControls.SaveProcessResult_A)
            FControls.SaveProcessResult_A->setEnabled(true);
        // Nothing may use base after this call, since the reload replaces the item it points to.
        // That is why the result window and the copy of the log come before it.
        FHost.hostReloadBase();
    }
    if (!failure.isEmpty())
        prompter.showError(FHost.hostWindow(), failure);
}

// --- Update Collation ---------------------------------------------------------------

void TZemra_DatabaseCommands::UpdateCollation_AExecute()
{
    TZemra_CommandGuard guard({FControls.UpdateCollation_A}, {}, RuleState);
    if (!guard.acquired())
        return;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    TZemra_SQLServer *base = nullptr;
    const int target = updateSource(base);
    if (target < 0)
        return;
    // Only the collation name is read from the target, so a snapshot can give it; the base alone
    // has to be live.
    auto *current = dynamic_cast<TZemra_SQLServer *>(FHost.hostDatabase(target));
    if (!current) {
        prompter.showError(FHost.hostWindow(), QStringLiteral("This tree holds no SQL Server database."));
        return;
    }
    const QString wanted = current->Collation();
    FLogKept = false;
    QString message;
    // Three ways lead to the result window: equal names report that nothing was done, a No shows
    // the question again, and a Yes shows success or the error. The comparison is case-sensitive,
    // so names that differ only in case still lead to the question.
    if (base->Collation() != wanted) {
        const QString question = update::CollationQuestion(*base, wanted);
        message = question;
        if (prompter.confirm(FHost.hostWindow(), question, false)) {
            // Cleared only after the Yes, so that a refused question leaves the log of the
            // previous command in place.
            base->SQLSaver().Clear();
            QString error;
            // The call is evaluated before either branch is chosen, so error is already filled in
            // when it is read.
            message = update::UpdateCollation(*base, wanted, error) ? update::Zemra_CollationUpdated : error;
        }
    } else {
        message = update::CollationNothingDone(wanted);
    }
    showResult(message, *base);
}

// --- Save Process Result ----------------------------------------------------------------

void TZemra_DatabaseCommands::SaveProcessResult_AExecute()
{
    // The rule given here is always true, so the action comes back enabled whatever RuleState
    // would say; the two buttons return to the state they had before.
    TZemra_CommandGuard guard({FControls.SaveProcessResult_A},
                              {FControls.SaveType_K, FControls.ResultShower_K}, [](QAction *) { return true; });
    if (!guard.acquired())
        return;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    // A snapshot is accepted as well, because only the log of the item is read and no server is
    // needed.
    const TZemra_Database *base = FHost.hostDatabase(0);
    if (!base)
        return;
    // Read once, so that the _U or _A in the proposed name and the encoding written below agree.
    const bool unicode = saveAsUnicode();
    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Save Process Result");
    options.fileName = ProcessFileName(Now(), unicode);
    options.filter = QStringLiteral("Sql Files (*.Sql);;All Files (*)");
    options.defaultSuffix = QStringLiteral("sql");
    const QString fileName = prompter.saveFileName(FHost.hostWindow(), options);
    if (fileName.isEmpty())
        return;
    try {
        // Unicode logs are UTF-16 with a byte-order mark like the program's
        // other files; the single-byte form is the log's own (no mark).
        const QString text = FLogKept ? FKeptLogText : base->SQLSaver().Text();
        // The last argument asks for the byte-order mark: Unicode gives UTF-16LE with it, the
        // button's Ansi setting gives UTF-8 without it. A failed write lands in the catch and
        // skips the success message.
        db::WriteTextFile(fileName, text, unicode ? db::TextEncoding::Utf16LE : db::TextEncoding::Utf8, unicode);
    } catch (const std::exception &e) {
        prompter.showError(FHost.hostWindow(), db::ErrorText(e));
        return;
    }
    prompter.showMessage(FHost.hostWindow(), Zemra_ProcessResultSaved);
}

void TZemra_DatabaseCommands::SaveType_KClick()
{
    QToolButton *b = FControls.SaveType_K;
    if (!b)
        return;
    QFont f = b->font();
    // Changing the text is what switches the encoding, since saveAsUnicode reads it back. Any text
    // other than Unicode counts as the single-byte form, so a click then turns to Unicode. Bold
    // marks the Ansi setting.
    if (saveAsUnicode()) {
        b->setText(QStringLiteral("Ansi"));
        f.setBold(true);
    } else {
        b->setText(QStringLiteral("Unicode"));
        f.setBold(false);
    }
    b->setFont(f);
}

void TZemra_DatabaseCommands::ResultShower_KClick()
{
    // There is no form until a command has shown its first result.
    if (!FProcessingForm)
        return;
    TZemra_CommandGuard guard({}, {FControls.ResultShower_K});
    if (!guard.acquired())
        return;
    ShowResult(*FProcessingForm);
}

// --- Before Load Database ---------------------------------------------------------------------

void TZemra_DatabaseCommands::BeforeLoadDatabase_AExecute()
{
    TZemra_CommandGuard guard({FControls.BeforeLoadDatabase_A}, {}, RuleState);
    if (!guard.acquired())
        return;
    viewer::TZemra_ViewerInfo *viewer = FHost.hostViewer();
    if (!viewer)
        return;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    const QString folder = FHost.hostProgramFolder();
    // The file is read only while the viewer holds a blank script; text already in memory is
    // edited as it stands and is not replaced from the file.
    if (viewer->SQL_BeforeLoadDatabase.trimmed().isEmpty())
        viewer->SQL_BeforeLoadDatabase_Load(folder);
    const QString before = viewer->SQL_BeforeLoadDatabase;
    TSQLArr recs{{QStringLiteral("Before Load Database"), before}};
    EditSQL(recs);
    // The editor returns no verdict, so unchanged text is the sign that there is nothing to save.
    // The comparison is with the text after the load above, so loading alone does not cause a
    // save.
    if (recs.front().SQL == before)
        return;
    // Set before saving, and kept in the viewer even when the save fails.
    viewer->SQL_BeforeLoadDatabase = recs.front().SQL;
    // The file is ours: replacing it is asked only when the window has not
    // said otherwise.
    const bool asked = bool(viewer->OnConfirmOverwrite);
    if (!asked)
        viewer->OnConfirmOverwrite = [&](const QString &AQuestion) {
            return prompter.confirm(FHost.hostWindow(), AQuestion, true);
        };
    const bool saved = viewer->SQL_BeforeLoadDatabase_Save(folder);
    // The lambda refers to the local prompter, so it must not stay in the viewer after this
    // handler ends. A callback that was set before is neither replaced nor cleared.
    if (!asked)
        viewer->OnConfirmOverwrite = nullptr;
    if (saved)
        prompter.showMessage(FHost.hostWindow(), QStringLiteral("\"Before Load Database\" script saved automatically."));
    else
        prompter.showError(FHost.hostWindow(),
                           QStringLiteral("Error occurred on saveing \"Before Load Database\" script automatically!"));
}

// --- Type scripts -------------------------------------------------------------------------------

void TZemra_DatabaseCommands::BeforeTypeCreate_AExecute()
{
    editTypeScript(FControls.BeforeTypeCreate_A, sctBeforeCreate);
}

void TZemra_DatabaseCommands::AfterTypeCreate_AExecute()
{
    editTypeScript(FControls.AfterTypeCreate_A, sctAfterCreate);
}

// Edits the one script of the given call type in the focused database. The tree is touched only
// after the text has changed: then the group and the script are made if they are not there, each
// gets a row in the viewer's table, and the text is stored last.
void TZemra_DatabaseCommands::editTypeScript(QAction *AAction, TScriptCallType ACallType)
{
    TZemra_CommandGuard guard({AAction}, {}, RuleState);
    if (!guard.acquired())
        return;
    const int index = FHost.hostFocusedDatabase();
    TZemra_Database *db = index >= 0 && FHost.hostHasFocusedRecord() ? FHost.hostDatabase(index) : nullptr;
    if (!db)
        return;
    // New rows rebuild the grid; the focus comes back where it was.
    const int focusedRow = FHost.hostFocusedPosition();
    // The destructor puts the focus back on each return after Armed is set, the error returns
    // included; returns before that leave the focus alone. It is declared after the guard and so
    // runs first, while the busy mark is still held.
    struct TRefocus
    {
        TZemra_CommandHost &Host;
        int Row, Database;
        bool Armed = false;
        ~TRefocus()
        {
            if (Armed)
                Host.hostRestoreFocus(Row, Database);
        }
    } refocus{FHost, focusedRow, index};
    TZemra_BaseItem *foundGroup = nullptr, *found = nullptr;
    TZemra_TypeScript::FindScript(db, ACallType, foundGroup, found);
    // A script that does not exist yet is edited as empty text, so closing the editor with nothing
    // written creates neither script nor group.
    const QString before = found ? found->SQL_Create() : QString();
    TSQLArr recs{{ScriptCallTypes(ACallType), before}};
    EditSQL(recs);
    if (recs.front().SQL == before)
        return;

    refocus.Armed = true;
    TZemra_TypeScripts *group = TZemra_TypeScript::TypeScriptsGroup(db);
    const bool newGroup = !group;
    if (newGroup)
        group = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(db, &TZemra_TypeScript::StaticClass);
    auto *script = static_cast<TZemra_TypeScript *>(found);
    const bool newScript = !script;
    if (newScript) {
        script = group->AddNew<TZemra_TypeScript>();
        script->SetKind(skType);
        script->SetCallType(ACallType);
    }
    viewer::TZemra_ViewerInfo *viewer = FHost.hostViewer();
    // Without a viewer or its first table the items simply stay in the tree without rows.
    if (viewer::RowTable *ds = viewer ? viewer->DataSets(0) : nullptr) {
        // A new item that gets no row leaves the tree before it is freed.
        auto dropNew = [&](bool AGroupToo) {
            // The script goes before the group because it is looked up as the group's child. Only
            // items made in this call are removed; a script or group that was there before stays.
            if (newScript)
                group->RemoveAt(group->IndexOfChild(script));
            if (AGroupToo && newGroup)
                db->RemoveAt(db->IndexOfChild(group));
        };
        // An id below 1 means the item has no row yet, and the same answer from AddItemTo means
        // that it got none. The group is handled first, so when it fails the table has no new row
        // and the grid needs no refresh.
        if (group->DsId() < 1 && viewer::AddItemTo(ds, group) < 1) {
            dropNew(true);
            FHost.hostPrompter().showError(FHost.hostWindow(), QStringLiteral("Can not add Item \"TypeScripts\" to dataset"));
            return;
        }
        // The group has its row by now and therefore stays, even when it is new. The grid is told
        // of the change because that row may just have been added.
        if (script->DsId() < 1 && viewer::AddItemTo(ds, script) < 1) {
            dropNew(false);
            FHost.hostPrompter().showError(FHost.hostWindow(), QStringLiteral("Can not add Item \"TypeScript\" to dataset"));
            FHost.hostViewerChanged();
            return;
        }
    }
    // Stored after both rows are certain, so a failure above leaves the text of an existing script
    // as it was.
    script->SetSQL_Create(recs.front().SQL);
    FHost.hostViewerChanged();
}

// --- Sample auxiliary procedures -------------------------------------------------------------------

void TZemra_DatabaseCommands::SampleAuxObjects_AExecute()
{
    // Declared outside the block so that the choice outlives the guard. The block must end before
    // createSampleAuxProcedure is called: that method takes the mark itself and would return at
    // once if this guard still held it.
    QAction *chosen = nullptr;
    {
        TZemra_CommandGuard guard({FControls.SampleAuxObjects_A}, {}, RuleState);
        if (!guard.acquired())
            return;
        // The menu is offered for a database read from a server only.
        if (!sampleAuxEnabled())
            return;
        QToolButton *b = FControls.SampleAuxObjects_K;
        // The menu opens at the button's top right corner, for a button 24 wide at its point (24,
        // 0) in screen coordinates; without a button it opens at the mouse.
        const QPoint at = b ? b->mapToGlobal(QPoint(b->width(), 0)) : QCursor::pos();
        chosen = PopupMenu(*SampleAuxObjects_M, at);
    }
    // A menu closed without a choice gives null, and an entry without data carries no kind to
    // create.
    if (chosen && chosen->data().isValid())
        createSampleAuxProcedure(update::TZemra_AuxTemplateKind(chosen->data().toInt()));
}

void TZemra_DatabaseCommands::createSampleAuxProcedure(update::TZemra_AuxTemplateKind AKind)
{
    TZemra_CommandGuard guard({FControls.SampleAuxObjects_A}, {}, RuleState);
    if (!guard.acquired())
        return;
    // Looked up again rather than passed in, because this slot is public and can be called without
    // going through the menu.
    TZemra_SQLServer *db = liveTarget();
    if (!db)
        return;
    TZemra_Prompter &prompter = FHost.hostPrompter();
    const update::TZemra_AuxTemplate &t = update::AuxTemplate(AKind);
    // The log of the last command stays until the user said Yes.
    if (!prompter.confirm(FHost.hostWindow(), update::AuxQuestion(*db, t), false))
        return;
    // This is the focused band, which may differ from the target: with band 2 pinned and band 1
    // focused the procedure is made in 2 and the focus returns to 1. Both values are read before
    // the creation because the refreshed grid may have lost them.
    const int focusedRow = FHost.hostFocusedPosition(), focusedDatabase = FHost.hostFocusedDatabase();
    FHost.hostResetGauge(QString(), 1);
    const update::TZemra_AuxCreateResult r = update::CreateAuxProcedure(*db, t);
    FHost.hostCloseProgress();
    // Without a new item the tree has not grown, so the grid and the focus are left alone; the
    // report below is still made, as it also carries the message of a failed creation.
    if (r.Item) {
        FHost.hostViewerChanged();
        FHost.hostRestoreFocus(focusedRow, focusedDatabase);
    }
    const QString report = update::LogReportText(r.Message, db->SQLSaver());
    if (!report.isEmpty())
        prompter.showMessage(FHost.hostWindow(), report);
}

} // namespace zemra::ui
