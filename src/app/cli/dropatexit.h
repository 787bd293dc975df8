// Trees and viewers at the end of a command. Freeing a snapshot of ten
// thousand tables item by item takes longer than some commands' whole work;
// the process's end returns all its memory at once. A command hands such a
// structure over when its output is written (or failed); the exit code and
// every message stay as they were.
#pragma once

#include "model/baseitem.h"
#include "viewer/viewerinfo.h"

#include <memory>

namespace zemra::cli {

// Keeps the structure, reachable, until the process ends, unless a
// database in it holds a connection: that one is destroyed now, so the
// connection closes as before. Builds with the address sanitizer destroy
// everything now, so that their leak check stays exact.
void DropAtExit(std::unique_ptr<model::TZemra_BaseItem> tree);
void DropAtExit(std::unique_ptr<viewer::TZemra_ViewerInfo> viewer);

} // namespace zemra::cli
