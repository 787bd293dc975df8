// Rendering the main window into a PNG file without a user: the sources
// are loaded as the window loads them, one row can be focused, and the
// picture is taken once every part of the window says it is ready.
#pragma once

#include "ui/commandline.h"

#include <QString>

namespace zemra::ui {

class TZemra_Main;

// Loads, focuses, waits, grabs and writes the file. 0 on success; 1 with
// the reason in `error`.
int TakeScreenshot(TZemra_Main &AWindow, const TZemra_CommandLine &ACommandLine, QString &error);

} // namespace zemra::ui
