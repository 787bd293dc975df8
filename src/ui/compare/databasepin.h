// The database pinned as the current side of the compare panel (and of the
// update commands): held by identity, looked up in the viewer when needed,
// so that it survives rebuilt grid columns and is released once the
// database is no longer loaded.
#pragma once

#include <QObject>

namespace zemra::model {
class TZemra_Database;
}
namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::ui {

class DatabasePin : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Pins the database (null releases the pin).
    void pin(const model::TZemra_Database *database);
    void release() { pin(nullptr); }
    bool isPinned() const { return m_database != nullptr; }

    // The pinned database's position in the viewer, -1 when none is
    // pinned; a pinned database that the viewer no longer holds releases
    // the pin. Only the address is compared: nothing is read through it.
    int resolve(const viewer::TZemra_ViewerInfo &viewer);

signals:
    void changed(bool pinned);

private:
    const model::TZemra_Database *m_database = nullptr;
};

} // namespace zemra::ui
