// A schema tree as a folder of scripts: one UTF-8 file per object, in a
// folder per kind, so that a version-control diff of two exports shows
// exactly the objects that changed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
} // namespace zemra::model

namespace zemra::report {

// The list of files an export wrote, kept in the export's folder; the next
// forced export into that folder replaces and removes only these.
inline const QString ExportManifestName = QStringLiteral(".zemra-export");

struct ExportFile
{
    QString Path; // relative to the export folder: "Tables/dbo.Customer.sql"
    QByteArray Content;
};

// The folder of an object's kind ("Tables", "Views", "Procedures", ...).
QString ExportFolderOf(const model::TZemra_BaseItem &AItem);

// A file-name stem for an object: schema, ".", name, with every character
// that a file system or a shell path would read specially written as %XX
// (its UTF-8 bytes), so that different names give different stems. Long
// stems are cut and end with "~" and a hash of the whole stem.
QString SafeFileStem(const QString &ASchema, const QString &AName);

// The object's file text: its create script, and its after-create script
// after a "GO" line; LF line ends, one final line end.
QByteArray ExportText(const model::TZemra_BaseItem &AItem);

// Every file of an export of ADatabase (its top-level objects and the
// members of its groups), sorted by path. Stems that would be the same on
// a case-insensitive file system get "~2", "~3", ... in the order of their
// exact names.
std::vector<ExportFile> ExportFiles(const model::TZemra_Database &ADatabase);

struct ExportOutcome
{
    int Written = 0; // files whose content is new or changed
    int Unchanged = 0;
    int Removed = 0; // files of the earlier export that the tree no longer has
};

// Writes the files into ADir. An existing ADir is refused unless AForce;
// then only files that the earlier export's list names are replaced or
// removed, and a file in the way that the list does not name, or a
// symbolic link in the way, stops the export before anything is written.
// False with a message in oError.
bool WriteExport(const QString &ADir, const std::vector<ExportFile> &AFiles, bool AForce, ExportOutcome &oOutcome,
                 QString &oError);

} // namespace zemra::report
