// zemra-cli tree: prints the item tree of a snapshot, one item a line.
#include "commands.h"
#include "sources.h"

#include "model/baseitem.h"
#include "model/snapshot.h"

#include <QTextStream>

#include <cstdio>

namespace zemra::cli {

namespace {

using namespace zemra::model;

void printItem(QString &AOut, const TZemra_BaseItem *AItem, int ALevel)
{
    AOut += QString(ALevel * 2, u' ');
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
    const bool fromDatabase = args.size() == 2 && args[0] == QLatin1String("--db");
    if (args.size() != 1 && !fromDatabase)
        return usageError(*findCommand(QStringLiteral("tree")));
    QTextStream err(stderr);
    bool refused = false;
    std::unique_ptr<TZemra_BaseItem> root;
    if (fromDatabase) {
        QString error;
        root = ReadDatabase(WithEnvironmentPassword(args[1]), error);
        if (!root) {
            err << "zemra-cli tree: " << error << Qt::endl;
            return ExitFailure;
        }
    } else {
        try {
            root = LoadFromFile(args[0], [&](const QString &m) {
                err << m << Qt::endl;
                refused = true;
            });
        } catch (const EZemra_Error &e) {
            err << "zemra-cli tree: " << e.Message() << Qt::endl;
            return ExitFailure;
        }
    }
    if (!root) {
        if (!refused)
            err << "zemra-cli tree: " << args[0] << " holds no item." << Qt::endl;
        return ExitFailure;
    }
    QString out;
    printItem(out, root.get(), 0);
    const QByteArray bytes = out.toUtf8();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0) {
        err << "zemra-cli tree: cannot write the output." << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace zemra::cli
