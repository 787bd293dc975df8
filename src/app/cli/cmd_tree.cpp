// zemra-cli tree: prints the item tree of a snapshot, one item a line.
#include "commands.h"
#include "dropatexit.h"
#include "output.h"
#include "sources.h"

#include "model/baseitem.h"
#include "model/snapshot.h"

#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>

namespace zemra::cli {

namespace {

using namespace zemra::model;

// Reads one tree, from a live database or from a snapshot file, and prints it depth first, each
// item ahead of its children. printItem recurses through the items and appends to one string,
// which cmdTree writes in a single call when the walk is done. Errors go to standard error, so the
// listing stays free of them.
void printItem(QString &AOut, const TZemra_BaseItem *AItem, int ALevel)
{
    AOut += QString(ALevel * 2, u' ');
    // A null child still gets its line, which keeps the positions of its siblings readable; a line
    // at level 3 starts with six blanks.
    if (!AItem) {
        AOut += QLatin1String("(empty)\n");
        return;
    }
    QString cls = AItem->ClassName();
    if (cls.startsWith(QLatin1String("TZemra_")))
        cls = cls.mid(7);
    AOut += cls;
    AOut += u' ';
    AOut += AItem->NameFull();
    AOut += u'\n';
    for (int i = 0; i < AItem->Count(); ++i)
        printItem(AOut, AItem->Items(i), ALevel + 1);
}

} // namespace

int cmdTree(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("tree"));
    QList<Source> sources;
    if (QString error; !TakeSources(args, sources, error))
        return usageError(self, error);
    if (sources.size() != 1)
        return usageError(self);
    const Source &source = sources.first();
    QTextStream err(stderr);
    bool refused = false;
    std::unique_ptr<TZemra_BaseItem> root;
    // Set up while root is still null: the capture is by reference, so it hands over whatever root
    // holds on return, and DropAtExit ignores a null tree.
    const auto drop = qScopeGuard([&] { DropAtExit(std::move(root)); });
    if (source.IsDatabase) {
        QString error;
        root = ReadDatabase(WithEnvironmentPassword(source.Text), error);
        if (!root) {
            err << "zemra-cli tree: " << error << Qt::endl;
            return ExitFailure;
        }
    } else {
        try {
            root = LoadFromFile(source.Text, [&](const QString &m) {
                err << m << Qt::endl;
                refused = true;
            });
        } catch (const EZemra_Error &e) {
            err << "zemra-cli tree: " << e.Message() << Qt::endl;
            return ExitFailure;
        }
    }
    // Only the file branch can arrive here with a null root, as the database branch has already
    // returned. A reason printed by the loader is not followed by a second message.
    if (!root) {
        if (!refused)
            err << "zemra-cli tree: " << source.Text << " holds no item." << Qt::endl;
        return ExitFailure;
    }
    QString out;
    printItem(out, root.get(), 0);
    QString error;
    if (!WriteOut(out.toUtf8(), error)) {
        err << "zemra-cli tree: cannot write the output: " << error << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace zemra::cli
