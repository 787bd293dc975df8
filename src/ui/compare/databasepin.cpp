#include "ui/compare/databasepin.h"

#include "viewer/viewerinfo.h"

namespace zemra::ui {

void DatabasePin::pin(const model::TZemra_Database *database)
{
    if (database == m_database)
        return;
    m_database = database;
    emit changed(isPinned());
}

int DatabasePin::resolve(const viewer::TZemra_ViewerInfo &viewer)
{
    if (!m_database)
        return -1;
    const viewer::TViewerInfo_Databases &dbs = viewer.Databases();
    for (int i = 0; i < dbs.Count(); ++i)
        if (dbs.Database(i) == m_database)
            return i;
    release();
    return -1;
}

} // namespace zemra::ui
