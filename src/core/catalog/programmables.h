// Views, procedures, functions and triggers read from the catalog: their
// catalog queries and the rows-to-items rules.
#pragma once

#include "catalog/reader.h"
#include "db/dataset.h"

namespace zemra::catalog {

extern const TZemra_ClassReader ViewReader;
extern const TZemra_ClassReader ProcedureReader;
extern const TZemra_ClassReader FunctionReader;
extern const TZemra_ClassReader TriggerReader;

QString ViewsSQL(const QStringList &AItemNames, const QString &ASchema);
QString ProceduresSQL(const QStringList &AItemNames, const QString &ASchema);
QString FunctionsSQL(const QStringList &AItemNames, const QString &ASchema);
QString TriggersSQL(const QStringList &AItemNames, const QString &ASchema);

// A definition stored in pieces: the text of the current row and of every
// following row of the same name and owner (both ignoring case). The cursor
// ends on the first row of the next object.
QString JoinObjectPieces(db::DataSet &ADs, const QString &ANameField, const QString &AOwnerField,
                         const QString &ATextField);

} // namespace zemra::catalog
