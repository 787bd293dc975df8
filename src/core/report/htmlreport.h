// The comparison of the viewer's databases as one self-contained HTML file:
// a grid of every object with its equality state in each database, counts,
// filters, and for each object that differs a collapsed section with both
// SQL texts side by side and the change script.
#pragma once

#include <QString>

class QIODevice;

namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::report {

struct HtmlReportOptions
{
    QString Title = QStringLiteral("Schema comparison");
    // Shown under the title as it stands (a date, a ticket number); empty: nothing.
    QString Subtitle;
};

struct HtmlReportFigures
{
    int Objects = 0;   // rows of the grid
    int Differing = 0; // objects with a section
};

// Writes the report of AViewer's databases (position 0 is the base) to
// AOut as UTF-8. The document is well-formed XML as well as HTML, needs
// nothing from the network and runs no script until the user acts. False
// with a message in oError when AOut cannot be written.
bool WriteHtmlReport(const viewer::TZemra_ViewerInfo &AViewer, QIODevice &AOut, const HtmlReportOptions &AOptions,
                     HtmlReportFigures &oFigures, QString &oError);

// The same into the file AFileName, which is replaced only once the whole
// report is written. False with a message naming the file in oError.
bool SaveHtmlReport(const viewer::TZemra_ViewerInfo &AViewer, const QString &AFileName,
                    const HtmlReportOptions &AOptions, HtmlReportFigures &oFigures, QString &oError);

// A text as HTML character data or an attribute value: & < > " ' as
// references, and characters that XML does not allow as U+FFFD.
QString HtmlEscaped(QStringView AText);

} // namespace zemra::report
