// The folder export: file names, file texts and the guarded write.
#include "report/folderexport.h"

#include "model/baseitem.h"
#include "model/baseitems.h"
#include "model/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <set>

namespace zemra::report {

using namespace zemra::model;

namespace {

// Longest stem in UTF-8 bytes before it is cut; leaves room for the hash,
// a collision number and ".sql" within the usual 255-byte limit.
constexpr qsizetype kMaxStemBytes = 180;

// IsExportPath accepts only this ending, in this case. If it changes, entries in existing lists
// are no longer recognised and their files are neither replaced nor removed.
const QString kSuffix = QStringLiteral(".sql");

struct KindFolder
{
    const char *Type; // ObjectTypeFieldValue
    const char *Folder;
};

// The folder names are part of the listed paths, so after a rename the next forced export writes
// the files to the new folder and removes them from the old one. Types not named here are handled
// in ExportFolderOf.
const KindFolder kKindFolders[] = {
    {"Default", "Defaults"},
    {"Rule", "Rules"},
    {"UserDefinedDataType", "Types"},
    {"Table", "Tables"},
    {"View", "Views"},
    {"Procedure", "Procedures"},
    {"Function", "Functions"},
    {"Trigger", "Triggers"},
    {"ForeignKey", "ForeignKeys"},
    {"TypeScript", "TypeScripts"},
    {"Script", "Scripts"},
};

// Device names that Windows reserves with any extension.
bool IsReservedDeviceName(const QString &AText)
{
    // Built once, on the first call: four fixed names and COM1 to COM9, LPT1 to LPT9. The whole
    // text is compared, so "console" does not match.
    static const QStringList names = [] {
        QStringList r{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i)
            r << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        return r;
    }();
    return names.contains(AText, Qt::CaseInsensitive);
}

bool NeedsEscape(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    // The percent sign is included because it starts an escape: otherwise a name "a%2Fb" and a
    // name "a/b" would give the same stem. The tilde is included because Shortened and ExportFiles
    // put it before their hash and number.
    switch (c) {
    case '%': case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

void AppendEscaped(QString &AOut, const QString &AChars)
{
    // Only "%1" is a placeholder in "%%1"; the first percent sign stays. A slash gives "%2F" and a
    // tab "%09", always two digits.
    for (const char b : AChars.toUtf8())
        AOut += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
}

// One part of a stem; AEscapeDots for the schema, whose dot would make
// "a.b" + "c" and "a" + "b.c" the same.
QString EscapedPart(const QString &AText, bool AEscapeDots)
{
    QString r;
    r.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // A complete surrogate pair is copied as it is, both units together, so that neither is
        // taken for a lone half.
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate()) {
            r += c;
            r += AText[++i];
        } else if (c.isSurrogate()) {
            // A lone half has no UTF-8 form; its code unit keeps names apart.
            r += QStringLiteral("%u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        } else if (NeedsEscape(c.unicode()) || (AEscapeDots && c == u'.')) {
            AppendEscaped(r, QString(c));
        } else {
            r += c;
        }
    }
    return r;
}

// The first character as its escape.
QString FirstEscaped(const QString &AText)
{
    // Needs a text that is not empty and starts with a character below U+0100, as the callers'
    // dots, spaces and device names do: ".T" gives "%2ET" and "CON" gives "%43ON".
    return QStringLiteral("%%1").arg(uint(AText.front().unicode()), 2, 16, QLatin1Char('0')).toUpper()
           + AText.mid(1);
}

// The stem cut to kMaxStemBytes at a character boundary (never inside an
// escape or a surrogate pair), then "~" and 16 hex digits of the whole.
QString Shortened(const QString &AStem)
{
    if (AStem.toUtf8().size() <= kMaxStemBytes)
        return AStem;
    // The hash is taken over the whole stem, so two long names that agree in the part kept still
    // get different files. The result has at most 180 + 1 + 16 = 197 bytes, or 201 with the
    // suffix.
    const QByteArray hash =
        QCryptographicHash::hash(AStem.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < AStem.size();) {
        qsizetype len = 1;
        if (AStem[i] == u'%')
            len = (i + 1 < AStem.size() && AStem[i + 1] == u'u') ? 6 : 3;
        else if (AStem[i].isHighSurrogate())
            len = 2;
        // Keeps a piece at the end of the stem from reaching past it.
        len = std::min(len, AStem.size() - i);
        const QString piece = AStem.mid(i, len);
        bytes += piece.toUtf8().size();
        // A piece that does not fit is left out whole: after 179 bytes, "%2F" would make 182, so
        // the cut stays at 179.
        if (bytes > kMaxStemBytes)
            break;
        cut += piece;
        i += len;
    }
    return cut + u'~' + QString::fromLatin1(hash);
}

QString Normalized(QString AText)
{
    // Pairs go first; the other way round each "\r\n" would turn into two line feeds.
    AText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    AText.replace(u'\r', u'\n');
    qsizetype start = 0;
    // In front only line feeds are dropped, so the first line keeps its indentation, while at the
    // end all white space goes: "\r\n  SELECT 1 \r\n" becomes "  SELECT 1".
    while (start < AText.size() && AText[start] == u'\n')
        ++start;
    AText.remove(0, start);
    while (!AText.isEmpty() && AText.back().isSpace())
        AText.chop(1);
    return AText;
}

// Walks the tree depth first and gathers the items that are not collections, in tree order. The
// pointers still belong to the model, which must outlive the list.
void Collect(const TZemra_BaseItem &AItem, std::vector<const TZemra_BaseItem *> &oItems)
{
    for (int i = 0; i < AItem.Count(); ++i) {
        const TZemra_BaseItem *c = AItem.Items(i);
        if (!c || c->IsNull())
            continue;
        // Only collections are entered; what another item may hold below itself is not looked at.
        if (dynamic_cast<const TZemra_BaseItems *>(c))
            Collect(*c, oItems);
        else
            oItems.push_back(c);
    }
}

// A path that an export can have written: "Folder/File.sql", two plain parts.
bool IsExportPath(const QString &APath)
{
    // The test covers new paths and the lines of an existing list alike. Since those lines decide
    // what a forced export removes, "../x.sql", "/x.sql" and "a/b/c.sql" must all fail here.
    const QStringList parts = APath.split(u'/');
    if (parts.size() != 2)
        return false;
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(u'\\')
            || p.contains(QChar(0)))
            return false;
    return parts[1].endsWith(kSuffix);
}

QString ManifestText(const QStringList &APaths)
{
    QString r = QStringLiteral("# The files of a zemra-cli export. A later export with --force replaces or removes\n"
                               "# only the files listed here.\n");
    // One path to a line. On reading, the "#" lines are skipped and the empty text after the last
    // line feed fails IsExportPath.
    for (const QString &p : APaths)
        r += p + u'\n';
    return r;
}

// The list is replaced whole; an object's file is written in place (a
// cut-short export leaves a file that the next one writes again).
bool WriteFile(const QString &AFileName, const QByteArray &AContent, QString &oError)
{
    QSaveFile f(AFileName);
    // QSaveFile writes to a temporary file until commit, so returning earlier leaves the previous
    // list in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(AContent) != AContent.size() || !f.commit()) {
        oError = AFileName + QLatin1String(": ") + f.errorString();
        return false;
    }
    return true;
}

bool WriteObjectFile(const QString &AFileName, const QByteArray &AContent, QString &oError)
{
    QFile f(AFileName);
    // The flush brings out errors of buffered writes, such as a full disk, while they can still be
    // reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(AContent) != AContent.size() || !f.flush()) {
        oError = AFileName + QLatin1String(": ") + f.errorString();
        return false;
    }
    return true;
}

} // namespace

QString ExportFolderOf(const TZemra_BaseItem &AItem)
{
    const QString type = AItem.ObjectTypeFieldValue();
    for (const KindFolder &k : kKindFolders)
        if (type == QLatin1String(k.Type))
            return QLatin1String(k.Folder);
    // Dots are escaped too, so a type text of ".." becomes "%2E%2E" and cannot name the parent
    // folder.
    const QString other = EscapedPart(type, true);
    return other.isEmpty() ? QStringLiteral("Other") : other;
}

QString SafeFileStem(const QString &ASchema, const QString &AName)
{
    QString schema = EscapedPart(ASchema, true);
    // Windows goes by the part before the first dot, which here is the schema, as its own dots are
    // already escaped: "con" and "T" give "%63on.T".
    if (IsReservedDeviceName(schema))
        schema = FirstEscaped(schema);
    QString stem = schema + u'.' + EscapedPart(AName, false);
    // No hidden file (an empty schema), nothing a file system trims.
    if (stem.front() == u'.' || stem.front() == u' ')
        stem = FirstEscaped(stem);
    // The joining dot means the stem is never empty, so front and back can be read. An empty name
    // turns "dbo." into "dbo%2E".
    if (stem.back() == u' ' || stem.back() == u'.')
        stem = stem.chopped(1) + (stem.back() == u' ' ? QStringLiteral("%20") : QStringLiteral("%2E"));
    // Shortening comes last so that the limit and the hash take in the escapes added above.
    return Shortened(stem);
}

QByteArray ExportText(const TZemra_BaseItem &AItem)
{
    const QString create = Normalized(AItem.SQL_Create());
    const QString after = Normalized(AItem.SQL_AfterCreate());
    QString r = create;
    // Both parts have lost their trailing white space, so GO lands on a line of its own with one
    // empty line after it. With just one part there is no GO, and with neither the file is empty.
    if (!after.trimmed().isEmpty())
        r += (r.isEmpty() ? QString() : QStringLiteral("\nGO\n\n")) + after;
    if (!r.isEmpty())
        r += u'\n';
    return r.toUtf8();
}

std::vector<ExportFile> ExportFiles(const TZemra_Database &ADatabase)
{
    std::vector<const TZemra_BaseItem *> items;
    Collect(ADatabase, items);

    struct Entry
    {
        QString Folder, Stem, Exact;
        const TZemra_BaseItem *Item;
    };
    std::vector<Entry> entries;
    // The NUL between schema and name keeps "a" + "bc" apart from "ab" + "c" when Exact decides
    // the order.
    for (const TZemra_BaseItem *i : items)
        entries.push_back({ExportFolderOf(*i), SafeFileStem(i->Schema(), i->Name()),
                           i->Schema() + QChar(0) + i->Name(), i});
    // The same key on a case-insensitive file system is one file there.
    auto key = [](const Entry &e) { return (e.Folder + u'/' + e.Stem).toCaseFolded(); };
    // Sorting before numbering makes the numbers depend on the names and not on the order in the
    // model.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        const QString ka = key(a), kb = key(b);
        if (ka != kb)
            return ka < kb;
        return a.Exact < b.Exact;
    });

    std::vector<ExportFile> r;
    std::map<QString, int> seen;
    for (const Entry &e : entries) {
        // With dbo.ORDERS and dbo.Orders the capitals sort first, giving "dbo.ORDERS.sql" and
        // "dbo.Orders~2.sql". A name that itself ends in "~2" cannot take that place, as its tilde
        // is escaped.
        const int n = ++seen[key(e)];
        const QString stem = n == 1 ? e.Stem : e.Stem + u'~' + QString::number(n);
        r.push_back({e.Folder + u'/' + stem + kSuffix, ExportText(*e.Item)});
    }
    // The entries were sorted by case-folded key; the result is put in order of the final paths.
    std::sort(r.begin(), r.end(), [](const ExportFile &a, const ExportFile &b) { return a.Path < b.Path; });
    return r;
}

bool WriteExport(const QString &ADir, const std::vector<ExportFile> &AFiles, bool AForce, ExportOutcome &oOutcome,
                 QString &oError)
{
    // Runs in a fixed order: read the old list, check everything, write a list of old and new
    // paths, write the files, remove what is no longer exported, and last write the list of new
    // paths alone. The counts are reset first and on a later failure tell how far it got.
    oOutcome = {};
    const QFileInfo dirInfo(ADir);
    // The link test is needed as well because exists() follows a link and is false when its target
    // is gone.
    if (dirInfo.exists() || dirInfo.isSymLink()) {
        if (!AForce) {
            oError = ADir + QLatin1String(": exists; give --force to replace the files of an earlier export there.");
            return false;
        }
        if (!dirInfo.isDir()) {
            oError = ADir + QLatin1String(": not a folder.");
            return false;
        }
    }
    const QDir dir(ADir);

    // What the earlier export wrote.
    std::set<QString> owned;
    const QString manifest = dir.filePath(ExportManifestName);
    const QFileInfo manifestInfo(manifest);
    // A folder without a list is accepted under force, but then nothing in it counts as owned:
    // other files stay, and one at a path to be written stops the export.
    if (manifestInfo.exists() || manifestInfo.isSymLink()) {
        QFile f(manifest);
        if (manifestInfo.isSymLink() || !f.open(QIODevice::ReadOnly)) {
            oError = manifest + QLatin1String(": cannot be read as the list of an earlier export.");
            return false;
        }
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!line.startsWith(u'#') && IsExportPath(line))
                owned.insert(line);
    }

    // Every check before the first write: a folder must be a real folder,
    // a file in the way must be one the earlier export wrote.
    std::set<QString> folders, paths;
    for (const ExportFile &f : AFiles) {
        if (!IsExportPath(f.Path)) {
            oError = f.Path + QLatin1String(": not a path an export writes.");
            return false;
        }
        paths.insert(f.Path);
        folders.insert(f.Path.section(u'/', 0, 0));
    }
    // Folders of old files are checked too, since the removal below goes through them.
    for (const QString &o : owned)
        folders.insert(o.section(u'/', 0, 0));
    for (const QString &folder : folders) {
        const QFileInfo fi(dir.filePath(folder));
        if (fi.isSymLink() || (fi.exists() && !fi.isDir())) {
            oError = fi.filePath() + QLatin1String(": in the way of the export (not a plain folder); nothing written.");
            return false;
        }
    }
    for (const QString &p : paths) {
        const QFileInfo fi(dir.filePath(p));
        if (fi.isSymLink() || (fi.exists() && (!fi.isFile() || !owned.count(p)))) {
            oError = fi.filePath()
                     + QLatin1String(": in the way of the export and not written by an earlier one; nothing written.");
            return false;
        }
    }

    if (!QDir().mkpath(ADir)) {
        oError = ADir + QLatin1String(": cannot be made.");
        return false;
    }
    // Until the end the list names old and new files, so that an export
    // cut short still owns everything it wrote.
    std::set<QString> both = owned;
    // With A and B from before and B and C now, the list names A, B and C. If the run stops after
    // writing C, the next one finds C listed and may replace it.
    both.insert(paths.begin(), paths.end());
    if (!WriteFile(manifest, ManifestText(QStringList(both.begin(), both.end())).toUtf8(), oError))
        return false;

    for (const ExportFile &f : AFiles) {
        const QString fileName = dir.filePath(f.Path);
        if (!dir.mkpath(f.Path.section(u'/', 0, 0))) {
            oError = dir.filePath(f.Path.section(u'/', 0, 0)) + QLatin1String(": cannot be made.");
            return false;
        }
        // A file with the same content is left alone and so keeps its modification time.
        QFile old(fileName);
        if (old.exists() && old.open(QIODevice::ReadOnly) && old.readAll() == f.Content) {
            ++oOutcome.Unchanged;
            continue;
        }
        old.close();
        if (!WriteObjectFile(fileName, f.Content, oError))
            return false;
        ++oOutcome.Written;
    }
    // Removal waits until all new files are written, so a failed write costs none of the old ones.
    for (const QString &o : owned) {
        if (paths.count(o))
            continue;
        const QFileInfo fi(dir.filePath(o));
        // A listed file that is already gone is passed over without an error and is not counted.
        if (fi.isFile() && !fi.isSymLink()) {
            if (!QFile::remove(fi.filePath())) {
                oError = fi.filePath() + QLatin1String(": cannot be removed.");
                return false;
            }
            ++oOutcome.Removed;
        }
        dir.rmdir(o.section(u'/', 0, 0)); // only when it became empty
    }
    // Reached only when all went well; after an earlier failure the wider list stays, so a further
    // forced export can finish the work.
    return WriteFile(manifest, ManifestText(QStringList(paths.begin(), paths.end())).toUtf8(), oError);
}

} // namespace zemra::report
