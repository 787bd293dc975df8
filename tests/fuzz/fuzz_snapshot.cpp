// Snapshot files from outside: the reader, then the tree as the command
// line's compare uses it (the base walk and a current load of a second
// copy, which runs the equality check over every item), and a round trip
// through the writer. Each must end in a tree or a clear refusal.
#include "model/baseitem.h"
#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/viewerinfo.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

using namespace zemra::model;

namespace {

std::unique_ptr<TZemra_Database> Read(const QByteArray &bytes)
{
    std::unique_ptr<TZemra_BaseItem> root = CreateFromBytes(bytes, [](const QString &) {});
    auto *db = dynamic_cast<TZemra_Database *>(root.get());
    if (!db)
        return nullptr;
    root.release();
    return std::unique_ptr<TZemra_Database>(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        std::unique_ptr<TZemra_Database> base = Read(bytes);
        if (!base)
            return 0;
        std::unique_ptr<TZemra_Database> current = Read(bytes);
        if (!current)
            std::abort(); // the same bytes read once and not twice

        QBuffer written;
        written.open(QIODevice::WriteOnly);
        base->SaveToStream(written);
        if (!Read(written.data()))
            std::abort(); // the writer's own output refused

        zemra::viewer::TZemra_ViewerInfo viewer;
        TZemra_Database *c = current.get();
        if (viewer.AddDatabase(std::move(base)) < 0 || !viewer.ReLoadBaseDatabase())
            return 0;
        if (viewer.AddDatabase(std::move(current)) >= 0)
            viewer.LoadDatabase(c);
    } catch (const EZemra_Error &) {
        // a clear refusal
    }
    return 0;
}
