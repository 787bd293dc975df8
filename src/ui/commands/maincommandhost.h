// The main window as the database commands' host.
#pragma once

#include "ui/commands/commandhost.h"

namespace zemra::ui {

// Declared only, since the reference member needs no full type; the source file includes the
// window's header.
class TZemra_Main;

// Commands work against TZemra_CommandHost, so they need not know the main window. Methods that
// reach into the window's members are defined in the source file, where its type is complete.
class TZemra_MainCommandHost : public TZemra_CommandHost
{
public:
    explicit TZemra_MainCommandHost(TZemra_Main &AMain) : FMain(AMain) {}

    QWidget *hostWindow() override;
    TZemra_Prompter &hostPrompter() override;
    viewer::TZemra_ViewerInfo *hostViewer() override;
    model::TZemra_Database *hostDatabase(int AIndex) const override;
    int hostFocusedDatabase() const override;
    bool hostHasFocusedRecord() const override;
    int hostPinnedDatabase() const override;
    void hostResetGauge(const QString &ATitle, int ACount) override;
    void hostCloseProgress() override;
    void hostReloadBase() override;
    void hostViewerChanged() override;
    int hostFocusedPosition() const override;
    void hostRestoreFocus(int APosition, int ADatabase) override;
    bool hostGetConnection(bool AForceExisting, QString &oConnectionString) override;
    void hostLoadDatabase(const QString &AConnectionString) override;
    QString hostProgramFolder() const override;

private:
    // Not owned: the window must outlive this object.
    TZemra_Main &FMain;
};

} // namespace zemra::ui
