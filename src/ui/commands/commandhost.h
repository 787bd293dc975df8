// What the database commands need of the main window: its databases, the
// focused and pinned bands, the progress window, the load protocol and the
// connection dialog. The window implements it; tests use a stand-in.
#pragma once

#include <QString>

class QWidget;

namespace zemra::model {
class TZemra_Database;
}
namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::ui {

class TZemra_Prompter;

class TZemra_CommandHost
{
public:
    virtual ~TZemra_CommandHost();

    virtual QWidget *hostWindow() = 0;
    virtual TZemra_Prompter &hostPrompter() = 0;
    // The viewer; null before the window made it.
    virtual viewer::TZemra_ViewerInfo *hostViewer() = 0;

    // The database at a viewer position (0 is the base); null when none.
    virtual model::TZemra_Database *hostDatabase(int AIndex) const = 0;
    // The position of the database whose band holds the focused column, -1
    // for the shared band or no focus.
    virtual int hostFocusedDatabase() const = 0;
    // True when the focused view has a focused record.
    virtual bool hostHasFocusedRecord() const = 0;
    // The position of the database whose column is pinned, -1 when none is.
    virtual int hostPinnedDatabase() const = 0;

    // The progress window: reset to a title and a step count, and closed.
    virtual void hostResetGauge(const QString &ATitle, int ACount) = 0;
    virtual void hostCloseProgress() = 0;

    // Reads the base again through the window's load protocol, so that the
    // grid's states show the database as it now is.
    virtual void hostReloadBase() = 0;
    // Items were added to a database's tree and to the viewer: the grid shows them.
    virtual void hostViewerChanged() = 0;
    // The focused grid row (a master-table position, -1 for none), and
    // putting the focus back on a row and a database's band after the grid
    // was rebuilt. A host without a grid has nothing to keep.
    virtual int hostFocusedPosition() const { return -1; }
    virtual void hostRestoreFocus(int APosition, int ADatabase) {}

    // The connection dialog: true with the accepted connection string, false
    // when cancelled. AForceExisting: the database must exist.
    virtual bool hostGetConnection(bool AForceExisting, QString &oConnectionString) = 0;
    // Loads the database of a connection string without the dialog.
    virtual void hostLoadDatabase(const QString &AConnectionString) = 0;

    // The folder of the program (the before-load script lives there), with
    // a trailing separator.
    virtual QString hostProgramFolder() const = 0;
};

} // namespace zemra::ui
