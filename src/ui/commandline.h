// The desktop program's arguments: "QRV" first for developer mode,
// "f:FILE" for the execution log's save file, "--db CONNECTION-STRING" for a
// database read from its server, snapshot files otherwise; and the options
// --help, --version and --screenshot FILE.png [--size WxH] [--focus OWNER.NAME].
#pragma once

#include <QList>
#include <QSize>
#include <QStringList>

namespace zemra::ui {

struct TZemra_Source
{
    bool isDatabase = false;
    QString text; // file name or connection string
};

// A comparison project (FILE.zmxproj) among the sources.
bool IsProjectFile(const TZemra_Source &source);

struct TZemra_CommandLine
{
    bool developerMode = false;
    QString logFileName;        // full path; empty when not given
    QStringList snapshotFiles;  // the files among the sources, in order
    QList<TZemra_Source> sources; // in the order given; the first becomes the base
    bool help = false;
    bool version = false;
    QString screenshotFile;     // empty: open the window as usual
    QSize screenshotSize{1280, 800};
    QString focusName;          // OWNER.NAME of a level-1 object
    QString error;              // a bad argument; the program says it and ends

    // args without the program name.
    static TZemra_CommandLine parse(const QStringList &args);
    static QString HelpText();
};

} // namespace zemra::ui
