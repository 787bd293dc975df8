// Structures kept to the end of the process.
#include "dropatexit.h"

#include "model/database.h"

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMRA_FREE_AT_DROP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMRA_FREE_AT_DROP 1
#endif
#endif

namespace zemra::cli {

namespace {

using namespace zemra::model;

bool holdsConnection(const TZemra_BaseItem *item)
{
    const auto *server = dynamic_cast<const TZemra_SQLServer *>(item);
    return server && server->HasConnection();
}

// Reachable from here to the end, so a leak checker counts them as kept,
// not lost. Never freed: the vector outlives every static destructor.
std::vector<const void *> &kept()
{
    static auto *list = new std::vector<const void *>;
    return *list;
}

constexpr bool kDropsAtExit =
#ifdef ZEMRA_FREE_AT_DROP
    false;
#else
    true;
#endif

} // namespace

void DropAtExit(std::unique_ptr<TZemra_BaseItem> tree)
{
    if (!tree || !kDropsAtExit || holdsConnection(tree.get()))
        return;
    kept().push_back(tree.release());
}

void DropAtExit(std::unique_ptr<viewer::TZemra_ViewerInfo> viewer)
{
    if (!viewer || !kDropsAtExit)
        return;
    for (int i = 0; i < viewer->Databases().Count(); ++i)
        if (holdsConnection(viewer->Databases().Database(i)))
            return;
    kept().push_back(viewer.release());
}

} // namespace zemra::cli
