// What the main window keeps between runs, in the group "Window" of the
// program's settings file (the file the connection history uses). Every
// key and its default is declared here; a value that is missing or cannot
// be read gives the default.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QSettings;

namespace zemra::ui {

class TZemra_WindowSettings
{
public:
    // The program's own file: QSettings(IniFormat, UserScope, "Zemra", "zemra").
    TZemra_WindowSettings();
    // An explicit INI file.
    explicit TZemra_WindowSettings(const QString &iniFileName);
    ~TZemra_WindowSettings();

    QString FileName() const;

    // QWidget::saveGeometry of the main window; empty: none saved.
    QByteArray geometry() const;
    void setGeometry(const QByteArray &value);
    // QSplitter::saveState of the grid / compare panel split and of the
    // log panel split; empty: the built-in sizes.
    QByteArray gridSplit() const;
    void setGridSplit(const QByteArray &value);
    QByteArray logSplit() const;
    void setLogSplit(const QByteArray &value);
    // ComparePanel::saveState: its splitters and modes; empty: defaults.
    QByteArray comparePanel() const;
    void setComparePanel(const QByteArray &value);
    // Grid column widths the user set, by column key (see
    // TZemra_ObjectGrid::columnWidths); the others keep their default.
    std::map<QString, int> gridColumnWidths() const;
    void setGridColumnWidths(const std::map<QString, int> &widths);
    // Grid sort: column key and order; empty key: the load order.
    QString gridSortColumn() const;
    bool gridSortDescending() const;
    void setGridSort(const QString &column, bool descending);
    // Project files opened or saved, newest first.
    QStringList recentProjects() const;
    void setRecentProjects(const QStringList &files);

    // Widths outside this range are not taken from the file.
    static constexpr int kMaxColumnWidth = 4000;

    void sync();

private:
    QByteArray bytes(const QString &key) const;

    std::unique_ptr<QSettings> FSettings;
};

} // namespace zemra::ui
