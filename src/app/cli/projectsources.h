// The sources of a comparison project for the commands that compare.
#pragma once

#include "sources.h"

namespace zemra::cli {

// Reads the project and gives its sources in load order: snapshot paths
// made absolute, databases through their remembered connections with the
// password from the secret store (or ZEMRA_PASSWORD). False with a message.
bool ProjectSources(const QString &projectFile, QList<Source> &sources, QString &error);

} // namespace zemra::cli
