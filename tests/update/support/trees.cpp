/*
 * Gives the update tests a tree's text to compare, golden files with uniform line ends, and a
 * place for actual output.
 */
#include "support/trees.h"

#include <QDir>
#include <QFile>

namespace zemra::update::test {

using namespace zemra::model;

QString TreeText(const TZemra_BaseItem &AItem) { return AItem.ToString(); }

QString ReadGolden(const QString &AName)
{
    QFile f(QStringLiteral(ZEMRA_TEST_DATA "/") + AName);
    // The marker text makes the comparison fail and names the file.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(AName);
    QString t = QString::fromUtf8(f.readAll());
    // Reduced to LF first; otherwise CR LF would become CR CR LF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\n', QLatin1String("\r\n"));
    return t;
}

void WriteActual(const QString &AName, const QString &AText)
{
    QFile f(QDir::temp().filePath(QStringLiteral("zemra-update-") + AName));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(AText.toUtf8());
}

} // namespace zemra::update::test
