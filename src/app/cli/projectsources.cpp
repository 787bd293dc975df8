/*
 * Turns a comparison project file into the list of sources that a command loads: the project is
 * read, its entries are resolved through the remembered connections and the secret store, and each
 * database string then gets the environment's password if it has none.
 */
#include "projectsources.h"

#include "connections/connectionstore.h"
#include "connections/secretstore.h"
#include "project/project.h"

#include <QTextStream>

namespace zemra::cli {

bool ProjectSources(const QString &projectFile, QList<Source> &sources, QString &error)
{
    project::ComparisonProject p;
    if (!project::ReadProject(projectFile, p, error))
        return false;
    QList<project::ResolvedSource> resolved;
    QStringList warnings;
    // The secret store may ask to be unlocked: a generous wait.
    if (!project::ResolveSourcesWaiting(p, projectFile, connections::ConnectionStore(), connections::DefaultSecretStore(),
                                        30000, resolved, error, &warnings))
        return false;
    if (qEnvironmentVariableIsEmpty("ZEMRA_PASSWORD"))
        for (const QString &w : warnings)
            QTextStream(stderr) << "zemra-cli: " << w << Qt::endl;
    // Reached only after both steps succeeded, so a failure leaves the caller's list as it was.
    sources.clear();
    for (const project::ResolvedSource &r : resolved)
        sources << Source{r.IsDatabase, r.IsDatabase ? WithEnvironmentPassword(r.Text) : r.Text};
    return true;
}

} // namespace zemra::cli
