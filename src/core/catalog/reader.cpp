// The list of catalog readers, one entry per class read from a catalog.
#include "catalog/reader.h"

#include "catalog/columns.h"
#include "catalog/constraints.h"
#include "catalog/foreignkeys.h"
#include "catalog/keys.h"
#include "catalog/programmables.h"
#include "catalog/tables.h"
#include "catalog/types.h"

namespace zemra::catalog {

// Each family's reader is defined in its own file.
static const TZemra_ClassReader *const kReaders[] = {
    &TableReader,
    &ColumnReader,
    &ConstraintDefaultReader,
    &PrimaryKeyReader,
    &IndexReader,
    &ConstraintCheckReader,
    &ForeignKeyReader,
    &DefaultReader,
    &RuleReader,
    &UserDefinedDataTypeReader,
    &ViewReader,
    &ProcedureReader,
    &FunctionReader,
    &TriggerReader,
};

const TZemra_ClassReader *ReaderOf(const TZemra_ItemClass *AClass)
{
    for (const TZemra_ClassReader *r : kReaders)
        if (r->Class == AClass)
            return r;
    return nullptr;
}

} // namespace zemra::catalog
