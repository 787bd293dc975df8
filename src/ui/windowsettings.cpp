/*
 * Keeps the window's layout, grid columns, sort order and recent projects under fixed keys of one
 * settings file. The object owns the QSettings behind it, and the getters and setters work on that
 * directly without a copy of their own. Binary states pass through bytes(), while the column
 * widths form a group with one key per column. Changes may stay in memory until sync() or until
 * QSettings writes them by itself.
 */
#include "ui/windowsettings.h"

#include "connections/connectionstore.h"

#include <QSettings>

namespace zemra::ui {

namespace {

// These texts are stored in users' files, so changing one loses the value saved under it. The
// column key names a group, the others single values.
const QString kGeometry = QStringLiteral("Window/Geometry");
const QString kGridSplit = QStringLiteral("Window/GridSplit");
const QString kLogSplit = QStringLiteral("Window/LogSplit");
const QString kComparePanel = QStringLiteral("Window/ComparePanel");
const QString kColumns = QStringLiteral("Window/GridColumns");
const QString kSortColumn = QStringLiteral("Window/GridSortColumn");
const QString kSortDescending = QStringLiteral("Window/GridSortDescending");
const QString kRecentProjects = QStringLiteral("RecentProjects/Files");
// Where earlier versions kept the geometry.
const QString kOldGeometry = QStringLiteral("MainWindow/Geometry");

} // namespace

TZemra_WindowSettings::TZemra_WindowSettings() : FSettings(connections::OpenProgramSettings()) {}

TZemra_WindowSettings::TZemra_WindowSettings(const QString &iniFileName)
    : FSettings(std::make_unique<QSettings>(iniFileName, QSettings::IniFormat))
{
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the full
// type to delete it.
TZemra_WindowSettings::~TZemra_WindowSettings() = default;

QString TZemra_WindowSettings::FileName() const
{
    return FSettings->fileName();
}

QByteArray TZemra_WindowSettings::bytes(const QString &key) const
{
    const QVariant v = FSettings->value(key);
    return v.canConvert<QByteArray>() ? v.toByteArray() : QByteArray();
}

QByteArray TZemra_WindowSettings::geometry() const
{
    const QByteArray g = bytes(kGeometry);
    // The old key counts only as long as nothing is stored under the new one.
    return g.isEmpty() ? bytes(kOldGeometry) : g;
}

void TZemra_WindowSettings::setGeometry(const QByteArray &value)
{
    FSettings->setValue(kGeometry, value);
    FSettings->remove(kOldGeometry);
}

QByteArray TZemra_WindowSettings::gridSplit() const
{
    return bytes(kGridSplit);
}

void TZemra_WindowSettings::setGridSplit(const QByteArray &value)
{
    FSettings->setValue(kGridSplit, value);
}

QByteArray TZemra_WindowSettings::logSplit() const
{
    return bytes(kLogSplit);
}

void TZemra_WindowSettings::setLogSplit(const QByteArray &value)
{
    FSettings->setValue(kLogSplit, value);
}

QByteArray TZemra_WindowSettings::comparePanel() const
{
    return bytes(kComparePanel);
}

void TZemra_WindowSettings::setComparePanel(const QByteArray &value)
{
    FSettings->setValue(kComparePanel, value);
}

std::map<QString, int> TZemra_WindowSettings::gridColumnWidths() const
{
    std::map<QString, int> r;
    FSettings->beginGroup(kColumns);
    for (const QString &key : FSettings->childKeys()) {
        bool ok = false;
        const int w = FSettings->value(key).toInt(&ok);
        // Widths of 1 and 4000 are taken; 0, 4001 and text that is no number are skipped, and
        // those columns keep their default.
        if (ok && w > 0 && w <= kMaxColumnWidth)
            r[key] = w;
    }
    FSettings->endGroup();
    return r;
}

void TZemra_WindowSettings::setGridColumnWidths(const std::map<QString, int> &widths)
{
    // Clearing the group first drops columns that are missing from the map; otherwise their old
    // widths would come back at the next start.
    FSettings->remove(kColumns);
    FSettings->beginGroup(kColumns);
    for (const auto &[key, w] : widths)
        FSettings->setValue(key, w);
    FSettings->endGroup();
}

QString TZemra_WindowSettings::gridSortColumn() const
{
    return FSettings->value(kSortColumn).toString();
}

bool TZemra_WindowSettings::gridSortDescending() const
{
    return FSettings->value(kSortDescending, false).toBool();
}

void TZemra_WindowSettings::setGridSort(const QString &column, bool descending)
{
    FSettings->setValue(kSortColumn, column);
    FSettings->setValue(kSortDescending, descending);
}

void TZemra_WindowSettings::sync()
{
    FSettings->sync();
}

QStringList TZemra_WindowSettings::recentProjects() const
{
    const QVariant v = FSettings->value(kRecentProjects);
    // An INI file gives a list of one entry back as a plain string, which toStringList turns into
    // a list again.
    return v.canConvert<QStringList>() ? v.toStringList() : QStringList();
}

void TZemra_WindowSettings::setRecentProjects(const QStringList &files)
{
    FSettings->setValue(kRecentProjects, files);
}

} // namespace zemra::ui
