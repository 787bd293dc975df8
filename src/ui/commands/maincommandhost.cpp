/*
 * Forwards each host call of a database command to the main window, and keeps no state but the
 * reference to that window. Long work is bracketed by hostResetGauge, which begins an operation,
 * and hostCloseProgress, which ends it. The values that hostFocusedPosition and
 * hostFocusedDatabase return have the form hostRestoreFocus takes back.
 */
#include "ui/commands/maincommandhost.h"

#include "ui/dbinfo.h"
#include "ui/grid/objectgrid.h"
#include "ui/zemra_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>

namespace zemra::ui {

QWidget *TZemra_MainCommandHost::hostWindow()
{
    return &FMain;
}

TZemra_Prompter &TZemra_MainCommandHost::hostPrompter()
{
    return FMain.prompter();
}

viewer::TZemra_ViewerInfo *TZemra_MainCommandHost::hostViewer()
{
    return FMain.viewerInfo();
}

model::TZemra_Database *TZemra_MainCommandHost::hostDatabase(int AIndex) const
{
    return FMain.database(AIndex);
}

int TZemra_MainCommandHost::hostFocusedDatabase() const
{
    return FMain.focusedDatabase();
}

bool TZemra_MainCommandHost::hostHasFocusedRecord() const
{
    return FMain.focusedRow() >= 0;
}

int TZemra_MainCommandHost::hostPinnedDatabase() const
{
    return FMain.pinnedDatabaseIndex();
}

void TZemra_MainCommandHost::hostResetGauge(const QString &ATitle, int ACount)
{
    FMain.beginOperation();
    FMain.ResetGauge(ATitle, ACount);
}

// Does nothing when no operation is running, so a command may call it on every way out.
void TZemra_MainCommandHost::hostCloseProgress()
{
    if (FMain.isOperationRunning())
        FMain.endOperation();
}

void TZemra_MainCommandHost::hostReloadBase()
{
    FMain.m_dbInfo->ReloadBase();
}

// The grid is restored before the signal goes out, so directly connected listeners find it already
// restored.
void TZemra_MainCommandHost::hostViewerChanged()
{
    FMain.Grid->restore();
    emit FMain.databasesChanged();
}

int TZemra_MainCommandHost::hostFocusedPosition() const
{
    return FMain.focusedRow();
}

// A negative position means no row had the focus: the grid is then left alone and only the
// database is set. The database comes last, so ADatabase stands whatever focusing the row did.
void TZemra_MainCommandHost::hostRestoreFocus(int APosition, int ADatabase)
{
    if (APosition >= 0)
        FMain.Grid->focusPosition(APosition, false);
    FMain.setFocusedDatabase(ADatabase);
}

// oConnectionString is written only on success; on false it keeps the caller's value.
bool TZemra_MainCommandHost::hostGetConnection(bool AForceExisting, QString &oConnectionString)
{
    if (!FMain.GetConnectionParam(AForceExisting))
        return false;
    oConnectionString = FMain.ConnectionParam.ConnectionString;
    return true;
}

void TZemra_MainCommandHost::hostLoadDatabase(const QString &AConnectionString)
{
    FMain.loadDatabaseFrom(AConnectionString);
}

QString TZemra_MainCommandHost::hostProgramFolder() const
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
}

} // namespace zemra::ui
