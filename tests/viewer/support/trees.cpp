/*
 * Renders a viewer's first row table as text and finds a row in it by name and level. Both walk
 * row positions up to rowCount(), not the visible records.
 */
#include "support/trees.h"

#include "viewer/viewerinfo.h"

namespace zemra::viewer::test {

QString RowsText(const TZemra_ViewerInfo &AViewer)
{
    const RowTable &t = *AViewer.DataSets(0);
    QString r;
    for (int p = 0; p < t.rowCount(); ++p) {
        QStringList cells;
        auto cell = [&](int f) { cells << (t.isNull(p, f) ? QStringLiteral("-") : t.value(p, f).toString()); };
        for (int f : {iiId, iiParent, iiRowChildCount, iiLevel, iiType, iiOwner, iiName})
            cell(f);
        // Each loaded database has its own equality field, so two databases give lines of nine
        // cells: seven fixed ones and two equalities.
        for (int d = 0; d < AViewer.Databases().Count(); ++d)
            cell(AViewer.RedirectField(d, iiEquality));
        r += cells.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return r;
}

int RowOf(const TZemra_ViewerInfo &AViewer, const QString &AName, int ALevel)
{
    const RowTable &t = *AViewer.DataSets(0);
    for (int p = 0; p < t.rowCount(); ++p)
        if (t.textValue(p, iiName) == AName && t.intValue(p, iiLevel) == ALevel)
            return p;
    return -1;
}

} // namespace zemra::viewer::test
