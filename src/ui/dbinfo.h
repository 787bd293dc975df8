// TDB_Info: one load into the viewer, from a snapshot file or a server,
// with the progress window. A load that fails or is stopped leaves the
// viewer and the grid as they were.
#pragma once

#include <QString>

#include <memory>

namespace zemra::model {
class TZemra_Database;
}
namespace zemra::catalog {
struct TZemra_Source;
}

namespace zemra::ui {

class TZemra_Main;

class TDB_Info
{
public:
    explicit TDB_Info(TZemra_Main &AMain) : FMain(AMain) {}

    // Prepares a load: stops the SQL display and reloads the viewer's
    // before-load script from the program's folder.
    void BeginUpdate();
    // Hands a database read elsewhere to the viewer and fills it (Fill).
    int EndUpdate(std::unique_ptr<model::TZemra_Database> ADatabase);
    // Builds the rows of a database the viewer holds and the grid's
    // columns, focuses and pins its band. The viewer position, or -1 when
    // the viewer load failed or was stopped (the database is then freed and
    // the rows are those of the databases before).
    int Fill(model::TZemra_Database *ADatabase);
    // Reads a source (through the one source loader) and fills it; any
    // failure or stop takes it out again and changes nothing.
    bool Load(const catalog::TZemra_Source &ASource);
    bool LoadFromDatabase(const QString &AConnectionString);
    bool LoadFromFile(const QString &AFileName);

    // Reads the base again from its server and puts the new tree in the
    // old one's place, the current databases loaded against it again (their
    // auxiliary lists resolved anew). A failure or stop leaves everything as
    // it was. False when nothing was replaced.
    bool ReloadBase();

    // Whether another database fits into the viewer; says so when not.
    bool RoomForAnother();
    static QString NoRoomMessage();

private:
    void RebuildRows();

    TZemra_Main &FMain;
};

} // namespace zemra::ui
