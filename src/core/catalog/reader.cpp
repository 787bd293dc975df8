// The list of catalog readers, one entry per class read from a catalog.
#include "catalog/reader.h"

namespace zemra::catalog {

// Each family's reader is defined in its own file.
static const TZemra_ClassReader *const kReaders[] = {
    nullptr, // keeps the list non-empty while families are added
};

const TZemra_ClassReader *ReaderOf(const TZemra_ItemClass *AClass)
{
    for (const TZemra_ClassReader *r : kReaders)
        if (r && r->Class == AClass)
            return r;
    return nullptr;
}

} // namespace zemra::catalog
