// The shared schema trees, and the golden files of the update tests.
#pragma once

#include "model/schematrees.h"

#include <QString>

namespace zemra::update::test {

using namespace zemra::testsupport;

// The snapshot text of a tree: a fingerprint that shows any change to it.
QString TreeText(const model::TZemra_BaseItem &AItem);

// A text file of the test data folder, its line ends as CR LF.
QString ReadGolden(const QString &AName);
// Writes the text to the temporary folder as "zemra-update-" + AName, for inspection.
void WriteActual(const QString &AName, const QString &AText);

} // namespace zemra::update::test
