// The desktop program's arguments: "QRV" first for developer mode,
// "f:FILE" for the execution log's save file, snapshot files otherwise.
#pragma once

#include <QStringList>

namespace zemra::ui {

struct TZemra_CommandLine
{
    bool developerMode = false;
    QString logFileName;        // full path; empty when not given
    QStringList snapshotFiles;  // in the order given; the first becomes the base

    // args without the program name.
    static TZemra_CommandLine parse(const QStringList &args);
};

} // namespace zemra::ui
