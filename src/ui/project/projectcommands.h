// The window's comparison project: Save Project, Open Project and the recent
// projects, the differences-only toggle, the state counts in the status bar,
// moving to the next or previous difference, and the window title with the
// project's name and its modified mark.
#pragma once

#include "project/project.h"
#include "viewer/rowtable.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;


namespace zemra::ui {

class TZemra_Main;

class TZemra_ProjectCommands : public QObject
{
    Q_OBJECT
public:
    explicit TZemra_ProjectCommands(TZemra_Main &main);
    ~TZemra_ProjectCommands() override;

    QAction *SaveProject_A = nullptr;
    QAction *OpenProject_A = nullptr;
    QAction *DifferencesOnly_A = nullptr;
    QAction *NextDifference_A = nullptr;
    QAction *PreviousDifference_A = nullptr;
    QMenu *projectMenu() const { return m_menu; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QLabel *stateCountsLabel() const { return m_counts; }

    // The window's comparison as a project that is saved as fileName.
    project::ComparisonProject currentProject(const QString &fileName) const;
    // Writes it; errors are shown. True when written.
    bool saveProject(const QString &fileName);
    // Reads a project and loads its sources through the window's loads, then
    // applies the rest. A snapshot that is missing is reported and the rest
    // loads; objects named but not found are reported once. A database
    // whose password the secret store does not give opens the connection
    // dialog. False when the project could not be read or the window holds
    // databases already (nothing then changes).
    bool openProject(const QString &fileName);
    // Whether an open is still waiting (for a password).
    bool isOpening() const { return m_open != nullptr; }
    QString projectFile() const { return m_projectFile; }
    bool isModified() const { return m_modified; }
    // Asked on close: true when the window may close (saved, or not wanted).
    bool maybeSave();

    // The recent projects, newest first.
    // Newest first; kept in the window's settings, or for this window only
    // when it has none (screenshots, tests).
    QStringList recentProjects() const;
    // Fills the menu again, e.g. once the window got its settings.
    void fillRecentMenu();
    static constexpr int kRecentCount = 8;

    // "3 changed, 2 only in base, 1 new, 120 equal" for a database.
    QString stateCountsText(int database) const;
    // The database the counts and the difference moves use: the focused
    // current one, else the pinned one, else the first current one; -1 none.
    int differenceDatabase() const;
    // Moves the grid's focus to the next (previous) differing row.
    bool moveToDifference(bool forward);

signals:
    void projectOpened();

private:
    struct Opening;
    void SaveProject_AExecute();
    void OpenProject_AExecute();
    void loadNext();
    void loadDatabaseSource(const project::ProjectSource &source);
    void loadConnection(const QString &connectionString);
    void finishOpen();
    void onDatabasesChanged();
    void onValueChanged(int pos, int field);
    void setModified(bool on);
    void updateTitle();
    void updateCounts();
    void addRecent(const QString &fileName);

    TZemra_Main &FMain;
    QMenu *m_menu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QStringList m_recentInMemory;
    QLabel *m_counts = nullptr;
    QString m_projectFile;
    bool m_modified = false;
    bool m_differencesDefaulted = false;
    project::MarkBaseline m_baseline;
    QList<const void *> m_captured;
    QPointer<viewer::RowTable> m_watched;
    std::unique_ptr<Opening> m_open;
};

} // namespace zemra::ui
