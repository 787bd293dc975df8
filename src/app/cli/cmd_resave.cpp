// zemra-cli resave: reads a snapshot and writes it again.
#include "commands.h"
#include "dropatexit.h"

#include "db/textfile.h"
#include "model/baseitem.h"
#include "model/snapshot.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QTextStream>

namespace zemra::cli {

using namespace zemra::model;

// Loads the whole tree from the first path before the second is opened, so a failed read leaves
// the output untouched, then streams the tree out and commits it. Each failure is reported on
// standard error and ends with ExitFailure; a wrong number of arguments is a usage error.
int cmdResave(const QStringList &args)
{
    if (args.size() != 2)
        return usageError(*findCommand(QStringLiteral("resave")));
    QTextStream err(stderr);
    // Set when the loader has reported a reason itself, so that a null root is not explained a
    // second time.
    bool refused = false;
    try {
        std::unique_ptr<TZemra_BaseItem> root = LoadFromFile(args[0], [&](const QString &m) {
            err << m << Qt::endl;
            refused = true;
        });
        const auto drop = qScopeGuard([&] { DropAtExit(std::move(root)); });
        if (!root) {
            if (!refused)
                err << "zemra-cli resave: " << args[0] << " holds no item." << Qt::endl;
            return ExitFailure;
        }
        // A regular OUT is replaced only when complete; a FIFO or a device
        // is written directly.
        db::OutputFile out(args[1]);
        QString error;
        if (!out.Open(&error)) {
            err << "zemra-cli resave: cannot create \"" << args[1] << "\": " << error << Qt::endl;
            return ExitFailure;
        }
        try {
            root->SaveToStream(out.Device());
        } catch (const EZemra_Error &) {
            // The message comes from the device and not from the exception, so it must be read
            // while out still exists.
            error = out.Device().errorString();
            err << "zemra-cli resave: cannot write \"" << args[1] << "\": " << error << Qt::endl;
            return ExitFailure;
        }
        if (!out.Commit(&error)) {
            err << "zemra-cli resave: cannot write \"" << args[1] << "\": " << error << Qt::endl;
            return ExitFailure;
        }
    } catch (const EZemra_Error &e) {
        err << "zemra-cli resave: " << e.Message() << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace zemra::cli
