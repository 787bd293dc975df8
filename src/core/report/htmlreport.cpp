// The HTML comparison report.
#include "report/htmlreport.h"

#include "compare/textcompare.h"
#include "model/baseitem.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/equality.h"
#include "update/objecttexts.h"
#include "viewer/viewerinfo.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <map>

namespace zemra::report {

using namespace zemra::model;
using namespace zemra::viewer;

namespace {

// A state is an index into the arrays here and also the digit in the classes e0 to e4, h0 to h4
// and s0 to s4. kStyle, the grid's first class list and the one-database case in Grid spell all
// five out, so a new state has to be added in each of them.
constexpr int kStates = 5;
// Sizes the per-database arrays in Row. Collect cuts FDbCount to it, so a loop up to FDbCount
// stays inside them.
constexpr int kMaxDatabases = ViewerInfo_MaxDatabaseCount + 1;

// The cell colour of a state in the grid; its image is the window's.
const char *const kCellColours[kStates] = {"#f3f3f3", "#fde2df", "#e3f4e6", "#dde9fc", "#fdefd6"};

// An icon that cannot be opened gives empty bytes; its style rule then holds an empty image and
// the report is still written.
QByteArray StateIcon(int AState)
{
    QFile f(QStringLiteral(":/report/equality_%1.svg").arg(AState));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The legend's order is the window's: by state value.
const int kLegendOrder[kStates] = {e_NotExists, e_DeletedFromBase, e_Equal, e_AddedToBase, e_IsNotEqual};

// e_NotExists counts as no difference, like e_Equal: a row whose current databases hold only these
// two gets no link and no section.
bool Differs(int AState) { return AState == e_DeletedFromBase || AState == e_AddedToBase || AState == e_IsNotEqual; }

// An SVG as a CSS url(): line breaks and the characters that end or break
// it percent-encoded.
QString DataUrl(const QByteArray &ASvg)
{
    // Works on bytes, not characters, so each byte of a UTF-8 sequence is encoded by itself: "#"
    // gives %23, and the two bytes C3 A9 give %C3%A9. Encoding the double quote keeps the url()
    // closed where it should be, encoding "%" keeps a percent sign of the SVG literal, and
    // encoding ">" means no "]]>" can end the CDATA block in Head.
    QString r = QStringLiteral("url(\"data:image/svg+xml,");
    for (const char c : ASvg) {
        const uchar u = uchar(c);
        if (u < 0x20 || u >= 0x7F || c == '<' || c == '>' || c == '#' || c == '"' || c == '%')
            r += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            r += QLatin1Char(c);
    }
    return r + QLatin1String("\")");
}

// Grid rows are hidden by default. A row shows when the table has a class sN and the row has the
// hN of the same number, so the script filters by changing the table's class alone.
const char *const kStyle = R"(
body{font:13px/1.4 system-ui,sans-serif;margin:16px;color:#202124}
h1{font-size:20px;margin:0 0 4px}h2{font-size:16px;margin:20px 0 6px}
.sub{color:#5f6368;margin:0 0 12px}
table{border-collapse:collapse}
th,td{border:1px solid #d8d8d8;padding:2px 6px;text-align:left;vertical-align:top}
th{background:#f1f3f4;font-weight:600}
td.n{text-align:right;font-variant-numeric:tabular-nums}
.ico{display:inline-block;width:16px;height:16px;vertical-align:-3px;margin-right:4px;background-repeat:no-repeat}
.legend span.it{margin-right:16px;white-space:nowrap}
#filters{margin:8px 0;padding:6px 8px;background:#f8f9fa;border:1px solid #e0e0e0}
#filters label{margin-right:12px;white-space:nowrap}
#grid td.st{width:22px;min-width:22px;background-position:center;background-repeat:no-repeat}
#grid td.b{text-align:center;color:#5f6368}
#grid tr.r{display:none}
#grid.s0 tr.h0,#grid.s1 tr.h1,#grid.s2 tr.h2,#grid.s3 tr.h3,#grid.s4 tr.h4{display:table-row}
details.obj{border:1px solid #d8d8d8;margin:4px 0;background:#fff}
details.obj>summary{cursor:pointer;padding:3px 6px;background:#f8f9fa}
details.obj>div{padding:4px 8px}
h3{font-size:14px;margin:10px 0 4px}h4{font-size:13px;margin:8px 0 4px}
table.sbs{width:100%;table-layout:fixed;font:12px/1.35 ui-monospace,Consolas,monospace}
table.sbs td{border:none;border-right:1px solid #e8e8e8;white-space:pre-wrap;overflow-wrap:anywhere;padding:0 4px}
table.sbs td.ln{width:3.5em;text-align:right;color:#80868b;background:#fafafa}
table.sbs th{font:600 12px system-ui,sans-serif}
table.sbs tr.chg td.t{background:#ffe4dd}
table.sbs tr.add td.t2,table.sbs tr.del td.t1{background:#c1f9fd}
table.sbs tr.add td.t1,table.sbs tr.del td.t2{background:repeating-linear-gradient(135deg,#fff 0 4px,#f3d6f3 4px 6px)}
table.sbs span.x{color:#d00;background:#ffc9bd}
pre.script{font:12px/1.35 ui-monospace,Consolas,monospace;background:#fbfbf3;border:1px solid #e6e6d8;padding:4px 6px;margin:0;overflow:auto;max-height:40em}
.none{color:#5f6368;font-style:italic}
)";

// Reacts to the user only: the filter changes one class list, and a link
// to a section opens it.
const char *const kScript = R"(
(function(){
var g=document.getElementById('grid'),f=document.getElementById('filters'),t=document.getElementById('tf');
function apply(){var c=['grid'];var b=f.querySelectorAll('input.sf');for(var i=0;i<b.length;i++){if(b[i].checked){c.push('s'+b[i].value);}}if(t.value!==''){c.push('ty'+t.value);}g.className=c.join(' ');}
f.addEventListener('change',apply);
function show(){var id=location.hash.substring(1);var e=id?document.getElementById(id):null;if(e&&e.tagName.toLowerCase()==='details'){e.open=true;}}
window.addEventListener('hashchange',show);show();
})();
)";

// Output collected in a text buffer and written out as UTF-8 in large pieces.
class Writer
{
public:
    // The extra 4096 leaves room for the piece that passes the limit, as the size is checked only
    // after an append. The device is only referenced and must outlive the Writer.
    explicit Writer(QIODevice &AOut) : FOut(AOut) { FBuf.reserve(kChunk + 4096); }

    Writer &operator<<(QLatin1StringView AText)
    {
        FBuf += AText;
        return Check();
    }
    // For markup literals in ASCII: the bytes are read as Latin-1, so a UTF-8 literal with other
    // characters would come out garbled. Such text goes through the QString overload, as the check
    // mark in Grid does.
    Writer &operator<<(const char *AText) { return *this << QLatin1StringView(AText); }
    // Appends the text as it stands, for markup and CSS built here. Names, captions and scripts
    // have to go through Text instead, or a "<" in them would break the document.
    Writer &operator<<(const QString &AText)
    {
        FBuf += AText;
        return Check();
    }
    Writer &operator<<(int AValue)
    {
        FBuf += QString::number(AValue);
        return Check();
    }
    // Character data or an attribute value.
    Writer &Text(QStringView AText)
    {
        AppendEscaped(FBuf, AText);
        return Check();
    }
    // After one failed or short write nothing more is written, so the output never continues
    // behind a gap. The failure is kept, and every later call returns false.
    bool Flush()
    {
        if (FFailed)
            return false;
        const QByteArray bytes = FBuf.toUtf8();
        FBuf.clear();
        if (FOut.write(bytes) != bytes.size())
            FFailed = true;
        return !FFailed;
    }
    bool Failed() const { return FFailed; }

    // Static, so that HtmlEscaped can use the same rules without a device.
    static void AppendEscaped(QString &AOut, QStringView AText);

private:
    // Counted in UTF-16 units of the buffer, not in output bytes: 1,048,576 units, or about 2 MB
    // of memory.
    static constexpr qsizetype kChunk = 1 << 20;
    // The result of Flush is dropped here so that output can be chained; a failure stays in
    // FFailed and comes out at the last Flush in WriteHtmlReport.
    Writer &Check()
    {
        if (FBuf.size() >= kChunk)
            Flush();
        return *this;
    }

    QIODevice &FOut;
    QString FBuf;
    bool FFailed = false;
};

// The surrogate range D800 to DFFF is left out. AppendEscaped passes single UTF-16 units and steps
// over valid pairs before calling, so a surrogate that arrives here is a lone one and is refused.
bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Copies unchanged runs in one go and stops only at characters to replace. For "a<b" the "<" at 1
// copies "a", adds "&lt;" and sets plain to 2; the last copy(3) adds "b".
void Writer::AppendEscaped(QString &AOut, QStringView AText)
{
    const qsizetype n = AText.size();
    qsizetype plain = 0; // start of the run not yet copied
    auto copy = [&](qsizetype AUpTo) {
        if (AUpTo > plain)
            AOut += AText.mid(plain, AUpTo - plain);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AText[i].unicode();
        const char *ref = nullptr;
        switch (c) {
        case '&': ref = "&amp;"; break;
        case '<': ref = "&lt;"; break;
        case '>': ref = "&gt;"; break;
        case '"': ref = "&quot;"; break;
        // The numeric form is read alike by HTML and XML parsers.
        case '\'': ref = "&#39;"; break;
        default: break;
        }
        if (ref) {
            copy(i);
            AOut += QLatin1StringView(ref);
            plain = i + 1;
            continue;
        }
        // The quick way out for nearly all text: nothing from the blank up to the surrogates needs
        // a replacement once the five characters above are handled.
        if (c >= 0x20 && c < 0xD800)
            continue;
        // Both halves of a valid pair stay in the run to be copied. A half without its partner,
        // also one at the end of the text, falls through and becomes U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(AText[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!AllowedInXml(c)) {
            copy(i);
            AOut += QChar(0xFFFD);
            plain = i + 1;
        }
    }
    copy(n);
}

// Position 0 gives "DB -Base- [0 - server.name]", position 2 gives "DB [2 - server.name]"; a
// snapshot's name follows the bracket. The result is not escaped, so callers write it with Text.
QString BandCaption(const TZemra_Database &ADb, int APos)
{
    QString r = QLatin1String("DB ") + (APos == 0 ? QLatin1String("-Base- ") : QLatin1String("")) + u'['
                + QString::number(APos) + QLatin1String(" - ") + ADb.Server() + u'.' + ADb.NameFull() + u']';
    if (ADb.IsSnapShot())
        r += u' ' + ADb.SnapShotName();
    return r;
}

// Null gives false, as a dynamic_cast of a null pointer is null; Collect relies on this for rows
// without an object.
bool IsGroup(const TZemra_BaseItem *AItem) { return dynamic_cast<const TZemra_BaseItems *>(AItem); }

struct Row
{
    // Position in the viewer's row table, kept because FRows is sorted afterwards and Section
    // still needs it to fetch the texts.
    int Pos = 0;
    // Makes the anchor "o" + Id that links a grid row to its section, and breaks ties in the sort.
    int Id = 0;
    // Index into FTypes, and the number in the row's class tN that the type filter selects by.
    int TypeIndex = 0;
    QString Type, Owner, Name;
    std::array<int, kMaxDatabases> States{};
    // Null where the database lacks the object. Only the base's entry is read later, for the check
    // mark.
    std::array<TZemra_BaseItem *, kMaxDatabases> Items{};
    // Set from the current databases alone; it decides whether the row gets a link and a section.
    bool Differs = false;
};

// Collect has to run first, since Head already writes one style rule per type and the other parts
// read the rows. Collect appends to the fields without clearing them, so Write is for one call per
// object. The viewer, writer and options are held by reference.
class Report
{
public:
    Report(const TZemra_ViewerInfo &AViewer, Writer &AOut, const HtmlReportOptions &AOptions)
        : FViewer(AViewer), FOut(AOut), FOptions(AOptions)
    {
    }

    HtmlReportFigures Write()
    {
        Collect();
        Head();
        Counts();
        Grid();
        Sections();
        // The script holds "<" and "&&", which an XML parser accepts only inside CDATA; the "//"
        // hides the markers from JavaScript. kScript starts and ends with a line break, without
        // which the first "//" would comment out code. It stands at the end of the body because it
        // looks up the grid and the filters as soon as it runs.
        FOut << "<script>//<![CDATA[" << kScript << "//]]></script>\n</body>\n</html>\n";
        return {int(FRows.size()), FDiffering};
    }

private:
    void Collect();
    void Head();
    void Counts();
    void Grid();
    void Sections();
    void Section(const Row &ARow);
    void SideBySide(const QString &ABase, const QString &ACurrent);
    void MarkedLine(const QString &ALine, const std::vector<compare::CharRun> &ARuns);
    void Icon(int AState) { FOut << "<span class=\"ico e" << AState << "\"></span>"; }

    const TZemra_ViewerInfo &FViewer;
    Writer &FOut;
    const HtmlReportOptions &FOptions;
    int FDbCount = 0;
    std::vector<TZemra_Database *> FDbs;
    QStringList FTypes; // in order of first appearance
    std::vector<Row> FRows;
    int FDiffering = 0;
    compare::TextCompare FCompare;
};

// Goes over the viewer's rows twice: first to find the groups, then to take the objects. Without a
// row table the lists stay empty, and the report still shows the databases.
void Report::Collect()
{
    FDbCount = std::min(FViewer.Databases().Count(), kMaxDatabases);
    for (int d = 0; d < FDbCount; ++d)
        FDbs.push_back(FViewer.Databases().Database(d));
    const RowTable *t = FViewer.DataSets(0);
    if (!t || FDbCount == 0)
        return;

    // Takes the object from the first database that has one, because a row may be missing in the
    // base and exist only in a later database.
    auto objectOf = [&](int APos) -> TZemra_BaseItem * {
        for (int d = 0; d < FDbCount; ++d)
            if (TZemra_BaseItem *i = FViewer.ObjectAt(APos, d))
                return i;
        return nullptr;
    };
    // Objects are the level-1 rows and the members of level-1 groups.
    std::map<int, bool> groupRows;
    for (int p = 0; p < t->rowCount(); ++p)
        if (t->intValue(p, iiLevel) == 1 && IsGroup(objectOf(p)))
            groupRows[t->intValue(p, iiId)] = true;
    std::vector<int> eqFields(static_cast<size_t>(FDbCount));
    // The equality column differs per database, so it is looked up once here and not for every
    // row. A negative number means no column and is read as e_NotExists below.
    for (int d = 0; d < FDbCount; ++d)
        eqFields[size_t(d)] = FViewer.RedirectField(d, iiEquality);

    for (int p = 0; p < t->rowCount(); ++p) {
        const int level = t->intValue(p, iiLevel);
        TZemra_BaseItem *any = objectOf(p);
        if (!any)
            continue;
        // Keeps a level-1 row unless it is a group, and a level-2 row only if its parent is a
        // group. Level-2 rows under a plain object, and everything deeper, are parts of an object
        // and get no row of their own.
        if (level == 1 ? IsGroup(any) : !(level == 2 && groupRows.count(t->intValue(p, iiParent))))
            continue;
        Row r;
        r.Pos = p;
        r.Id = t->intValue(p, iiId);
        r.Type = t->textValue(p, iiType);
        r.Owner = t->textValue(p, iiOwner);
        r.Name = t->textValue(p, iiName);
        // Types are numbered as they first appear: Table, View, Table gives 0, 1, 0. indexOf
        // returns -1 for a new type, which then takes the next number.
        r.TypeIndex = int(FTypes.indexOf(r.Type));
        if (r.TypeIndex < 0) {
            r.TypeIndex = int(FTypes.size());
            FTypes << r.Type;
        }
        for (int d = 0; d < FDbCount; ++d) {
            TZemra_BaseItem *i = FViewer.ObjectAt(p, d);
            r.Items[size_t(d)] = i && !i->IsNull() ? i : nullptr;
            const int f = eqFields[size_t(d)];
            r.States[size_t(d)] = f < 0 || t->isNull(p, f) ? int(e_NotExists) : t->intValue(p, f);
            // The base's own state is stored but never makes a row differ.
            if (d > 0 && Differs(r.States[size_t(d)]))
                r.Differs = true;
        }
        FRows.push_back(std::move(r));
    }
    // Types keep their order of first appearance; owner and name ignore case. Names that differ
    // only in case are settled by Id, because std::sort does not keep equal elements in their
    // earlier order.
    std::sort(FRows.begin(), FRows.end(), [](const Row &a, const Row &b) {
        if (a.TypeIndex != b.TypeIndex)
            return a.TypeIndex < b.TypeIndex;
        if (const int c = a.Owner.compare(b.Owner, Qt::CaseInsensitive))
            return c < 0;
        if (const int c = a.Name.compare(b.Name, Qt::CaseInsensitive))
            return c < 0;
        return a.Id < b.Id;
    });
    for (const Row &r : FRows)
        FDiffering += r.Differs;
}

// The icon rule .eN serves both the legend spans and the grid cells, so each image is embedded
// once. A type rule has one class more in its selector than the sN/hN rule of kStyle and therefore
// wins: a row of another type stays hidden even if its state is ticked.
void Report::Head()
{
    FOut << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
            "<meta charset=\"utf-8\"/>\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    FOut.Text(FOptions.Title);
    FOut << "</title>\n<style>/*<![CDATA[*/" << kStyle;
    for (int s = 0; s < kStates; ++s)
        FOut << ".e" << s << "{background-image:" << DataUrl(StateIcon(s)) << "}\n#grid td.e" << s
             << "{background-color:" << kCellColours[s] << "}\n";
    // One rule per type hides the rows of the other types.
    for (int i = 0; i < FTypes.size(); ++i)
        FOut << "#grid.ty" << i << " tr.r:not(.t" << i << "){display:none}\n";
    FOut << "/*]]>*/</style>\n</head>\n<body>\n<h1>";
    FOut.Text(FOptions.Title);
    FOut << "</h1>\n";
    if (!FOptions.Subtitle.isEmpty()) {
        FOut << "<p class=\"sub\">";
        FOut.Text(FOptions.Subtitle);
        FOut << "</p>\n";
    }
    FOut << "<p class=\"legend\">";
    for (int s : kLegendOrder) {
        FOut << "<span class=\"it\">";
        Icon(s);
        FOut.Text(Zemra_EqualityDesc(s));
        FOut << "</span>";
    }
    FOut << "</p>\n";
}

// The figures count cells, not objects: with a base and two current databases, 10 objects add up
// to 20 in the "All" row.
void Report::Counts()
{
    // Every cell of a current database in every row.
    std::vector<std::array<int, kStates>> byType(static_cast<size_t>(FTypes.size())), byDb(static_cast<size_t>(FDbCount));
    std::array<int, kStates> all{};
    for (const Row &r : FRows)
        for (int d = 1; d < FDbCount; ++d) {
            const int s = r.States[size_t(d)];
            // A value outside the five states would index past the count arrays, so it is left out
            // of all three tables.
            if (s < 0 || s >= kStates)
                continue;
            ++byType[size_t(r.TypeIndex)][size_t(s)];
            ++byDb[size_t(d)][size_t(s)];
            ++all[size_t(s)];
        }
    auto header = [&](const char *AFirst) {
        FOut << "<tr><th>" << AFirst << "</th>";
        for (int s : kLegendOrder) {
            FOut << "<th>";
            Icon(s);
            FOut.Text(Zemra_EqualityDesc(s));
            FOut << "</th>";
        }
        FOut << "</tr>\n";
    };
    // Closes the table row but does not open it: the caller has already written the row's start
    // and its first cell. header, in contrast, writes a whole row.
    auto cells = [&](const std::array<int, kStates> &ACounts) {
        for (int s : kLegendOrder)
            FOut << "<td class=\"n\">" << ACounts[size_t(s)] << "</td>";
        FOut << "</tr>\n";
    };

    FOut << "<h2>Databases</h2>\n<table class=\"counts\" id=\"bydb\">\n";
    header("Database");
    for (int d = 0; d < FDbCount; ++d) {
        FOut << "<tr><td>";
        FOut.Text(BandCaption(*FDbs[size_t(d)], d));
        FOut << "</td>";
        if (d == 0) {
            FOut << "<td colspan=\"" << kStates << "\" class=\"none\">the base: the others are compared with it</td></tr>\n";
            continue;
        }
        cells(byDb[size_t(d)]);
    }
    FOut << "</table>\n<h2>Objects by type</h2>\n<table class=\"counts\" id=\"bytype\">\n";
    header("Type");
    for (int i = 0; i < FTypes.size(); ++i) {
        FOut << "<tr><td>";
        FOut.Text(FTypes[i]);
        FOut << "</td>";
        cells(byType[size_t(i)]);
    }
    FOut << "<tr><th>All</th>";
    cells(all);
    FOut << "</table>\n";
}

void Report::Grid()
{
    FOut << "<h2>Objects</h2>\n<div id=\"filters\">Show: ";
    for (int s : kLegendOrder) {
        FOut << "<label><input type=\"checkbox\" class=\"sf\" value=\"" << s << "\" checked=\"checked\"/> ";
        Icon(s);
        FOut.Text(Zemra_EqualityDesc(s));
        FOut << "</label>";
    }
    FOut << "<label>Type: <select id=\"tf\"><option value=\"\">All types</option>";
    for (int i = 0; i < FTypes.size(); ++i) {
        FOut << "<option value=\"" << i << "\">";
        FOut.Text(FTypes[i]);
        FOut << "</option>";
    }
    FOut << "</select></label></div>\n";

    // Has to agree with the ticked boxes above, because the script sets the class only after a
    // change. Without s0 to s4 here the grid would open with no rows.
    FOut << "<table id=\"grid\" class=\"grid s0 s1 s2 s3 s4\">\n<thead><tr><th>Type</th><th>Owner</th><th>Name</th>";
    for (int d = 0; d < FDbCount; ++d) {
        FOut << "<th title=\"";
        FOut.Text(BandCaption(*FDbs[size_t(d)], d));
        FOut << "\">" << d << "</th>";
    }
    FOut << "</tr></thead>\n<tbody>\n";
    for (const Row &r : FRows) {
        // Each state is added once, however many databases share it. Cells with states 2, 4 and 2
        // give "h2 h4", and the row stays visible until both boxes are cleared.
        bool seen[kStates] = {};
        FOut << "<tr class=\"r t" << r.TypeIndex;
        for (int d = 1; d < FDbCount; ++d) {
            const int s = r.States[size_t(d)];
            if (s >= 0 && s < kStates && !seen[s]) {
                seen[s] = true;
                FOut << " h" << s;
            }
        }
        // With the base alone the loop above adds no class and the row would stay hidden; with all
        // five it shows while at least one box is ticked.
        if (FDbCount == 1)
            FOut << " h0 h1 h2 h3 h4";
        FOut << "\"><td>";
        FOut.Text(r.Type);
        FOut << "</td><td>";
        FOut.Text(r.Owner);
        FOut << "</td><td>";
        // Only rows that differ have a section, so only they get a link. The target matches the id
        // that Section writes, and the script opens the section when the address changes to it.
        if (r.Differs) {
            FOut << "<a href=\"#o" << r.Id << "\">";
            FOut.Text(r.Name);
            FOut << "</a>";
        } else {
            FOut.Text(r.Name);
        }
        FOut << "</td><td class=\"b\">" << (r.Items[0] ? QStringLiteral("\u2713") : QString()) << "</td>";
        for (int d = 1; d < FDbCount; ++d) {
            const int s = r.States[size_t(d)];
            FOut << "<td class=\"st e" << s << "\" title=\"";
            FOut.Text(Zemra_EqualityDesc(s));
            FOut << "\"></td>";
        }
        FOut << "</tr>\n";
    }
    FOut << "</tbody>\n</table>\n";
}

void Report::Sections()
{
    FOut << "<h2>Differences</h2>\n";
    if (FDiffering == 0)
        FOut << "<p class=\"none\">Every object is equal in every database.</p>\n";
    for (const Row &r : FRows)
        if (r.Differs)
            Section(r);
}

// Writes one block per current database that differs; those that are equal or lack the object are
// passed over, so a section may show fewer databases than the grid.
void Report::Section(const Row &ARow)
{
    FOut << "<details class=\"obj\" id=\"o" << ARow.Id << "\"><summary>";
    FOut.Text(ARow.Type);
    FOut << " <b>";
    FOut.Text(ARow.Owner.isEmpty() ? ARow.Name : ARow.Owner + u'.' + ARow.Name);
    FOut << "</b></summary><div>\n";
    for (int d = 1; d < FDbCount; ++d) {
        const int s = ARow.States[size_t(d)];
        if (!Differs(s))
            continue;
        FOut << "<h3>";
        Icon(s);
        FOut.Text(BandCaption(*FDbs[size_t(d)], d) + QLatin1String(": ") + Zemra_EqualityDesc(s));
        FOut << "</h3>\n";
        // The texts and the change script exactly as the compare panel shows them.
        const update::ObjectTexts texts = update::ObjectTextsOf(FViewer, ARow.Pos, d);
        SideBySide(texts.Base, texts.Current);
        const QString &script = texts.ChangeScript;
        FOut << "<h4>Change script</h4>\n";
        // A script of blanks and line breaks alone counts as none.
        if (script.trimmed().isEmpty()) {
            FOut << "<p class=\"none\">No change script.</p>\n";
        } else {
            FOut << "<pre class=\"script\">";
            QString s2 = script;
            s2.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            FOut.Text(s2);
            FOut << "</pre>\n";
        }
    }
    FOut << "</div></details>\n";
}

// A line with its differing character runs marked.
void Report::MarkedLine(const QString &ALine, const std::vector<compare::CharRun> &ARuns)
{
    // End of the text already written. For "abcd" and a run at 1 of length 2, this writes "a",
    // then "bc" marked, then "d"; without runs the last call writes the whole line.
    int at = 0;
    for (const compare::CharRun &r : ARuns) {
        // Runs are expected in ascending order. One that starts before the end of the last, such
        // as 1 to 3 after 0 to 2, or that passes the end of the line, is skipped so that no
        // character is written twice or read outside the line.
        if (r.Start < at || r.Start + r.Length > ALine.size() || r.Length <= 0)
            continue;
        FOut.Text(QStringView(ALine).mid(at, r.Start - at));
        FOut << "<span class=\"x\">";
        FOut.Text(QStringView(ALine).mid(r.Start, r.Length));
        FOut << "</span>";
        at = r.Start + r.Length;
    }
    FOut.Text(QStringView(ALine).mid(at));
}

// The two texts as the compare panel aligns them: equal, added, deleted and
// changed lines, and inside a pair of lines the characters that differ.
void Report::SideBySide(const QString &ABase, const QString &ACurrent)
{
    FOut << "<table class=\"sbs\"><colgroup><col style=\"width:3.5em\"/><col/>"
            "<col style=\"width:3.5em\"/><col/></colgroup>"
            "<tr><th></th><th>Base</th><th></th><th>Current</th></tr>\n";
    // The table is closed here as well, so the document stays well-formed when there is nothing to
    // align.
    if (!FCompare.Compare(compare::SplitLines(ABase), compare::SplitLines(ACurrent))) {
        FOut << "<tr><td></td><td colspan=\"3\" class=\"none\">The texts could not be compared.</td></tr>\n</table>\n";
        return;
    }
    const QStringList &a = FCompare.Lines1();
    const QStringList &b = FCompare.Lines2();
    // Reused for all rows, and read only where marks is true, that is, after CompareLinePair has
    // filled it for the current row.
    compare::LinePairView pair;
    for (const compare::AlignedRow &r : FCompare.Rows()) {
        // A kind other than these three gets "eq", which has no rule in kStyle and so shows
        // without colour.
        const char *cls = r.Kind == compare::ckAdd ? "add"
                          : r.Kind == compare::ckDelete ? "del"
                          : r.Kind == compare::ckModify ? "chg"
                                                        : "eq";
        // An index outside the list means that the side has no line in this row; its number and
        // text cells stay empty. Indexes start at 0 and are shown plus 1.
        const bool has1 = r.Line1 >= 0 && r.Line1 < a.size(), has2 = r.Line2 >= 0 && r.Line2 < b.size();
        // Lines equal but for blanks or letter case still show their characters.
        const bool marks = has1 && has2 && a[r.Line1] != b[r.Line2]
                           && compare::CompareLinePair(a[r.Line1], b[r.Line2], true, pair);
        FOut << "<tr class=\"" << cls << "\"><td class=\"ln\">";
        if (has1)
            FOut << r.Line1 + 1;
        FOut << "</td><td class=\"t t1\">";
        if (has1 && marks)
            MarkedLine(a[r.Line1], pair.Runs1);
        else if (has1)
            FOut.Text(a[r.Line1]);
        FOut << "</td><td class=\"ln\">";
        if (has2)
            FOut << r.Line2 + 1;
        FOut << "</td><td class=\"t t2\">";
        if (has2 && marks)
            MarkedLine(b[r.Line2], pair.Runs2);
        else if (has2)
            FOut.Text(b[r.Line2]);
        FOut << "</td></tr>\n";
    }
    FOut << "</table>\n";
}

} // namespace

QString HtmlEscaped(QStringView AText)
{
    QString r;
    // Enough for a text without special characters; each reference makes the result longer and may
    // let it grow.
    r.reserve(AText.size());
    Writer::AppendEscaped(r, AText);
    return r;
}

// oFigures is filled before the outcome of the writing is known, so it is set even when the
// function returns false.
bool WriteHtmlReport(const TZemra_ViewerInfo &AViewer, QIODevice &AOut, const HtmlReportOptions &AOptions,
                     HtmlReportFigures &oFigures, QString &oError)
{
    Writer out(AOut);
    Report report(AViewer, out, AOptions);
    oFigures = report.Write();
    // Needed even for a short report: the rest below the chunk size is still in the buffer, and
    // Writer does not write it when destroyed. It also reports a failure of any earlier piece.
    if (!out.Flush()) {
        oError = AOut.errorString();
        return false;
    }
    return true;
}

// QSaveFile collects the output in a temporary file and puts it in place at commit, so an existing
// report stays as it was on every path that returns or throws before that.
bool SaveHtmlReport(const TZemra_ViewerInfo &AViewer, const QString &AFileName, const HtmlReportOptions &AOptions,
                    HtmlReportFigures &oFigures, QString &oError)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        oError = AFileName + QLatin1String(": ") + file.errorString();
        return false;
    }
    try {
        if (!WriteHtmlReport(AViewer, file, AOptions, oFigures, oError)) {
            file.cancelWriting();
            // WriteHtmlReport knows only a device, so the file name is put before its message
            // here.
            oError = AFileName + QLatin1String(": ") + oError;
            return false;
        }
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // Errors may first show up here, when the data is finally written out and the file renamed, so
    // a report counts as saved only after this.
    if (!file.commit()) {
        oError = AFileName + QLatin1String(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace zemra::report
