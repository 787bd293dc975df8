// Running a script item: its text split into batches at "Go" lines, each
// batch run on the database as a script, the line range of each batch
// reported to the viewer's progress callback.
#include "db/script.h"
#include "model/database.h"
#include "model/script.h"

#include <QRegularExpression>

namespace zemra::model {

QString TZemra_Script::LineRangeText(int AFrom, int ATo)
{
    return QStringLiteral("-- Script From Line :") + QString::number(AFrom) + QStringLiteral("\r\n")
           + QStringLiteral("--          To Line :") + QString::number(ATo);
}

bool TZemra_Script::Run(TZemra_Database *ADataBase, int AProcessedCount) const
{
    if (!ADataBase)
        return false;
    auto *self = const_cast<TZemra_Script *>(this);
    auto report = [&](int AFrom, int ATo) {
        const TZemra_FetchMembers_BetweenProcessEvent *progress = ADataBase->ViewerProgress();
        if (progress && *progress)
            (*progress)(QString(), self, ClassType(), QString(), QStringList{LineRangeText(AFrom, ATo)},
                                  AProcessedCount);
    };

    const QStringList lines = SQL_Create().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    int first = 1, last = 1;
    QString batch;
    bool hasLines = false;
    auto runBatch = [&]() {
        report(first, last);
        if (!hasLines || batch.trimmed().isEmpty())
            return true;
        return ADataBase->DoUserScript(batch);
    };

    report(first, last);
    db::ScriptTextState state;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        last = lineNo;
        // A "Go" inside a comment, a literal or a bracketed name is text.
        if (state.Plain() && db::IsGoLine(lines[i])) {
            if (!runBatch())
                return false;
            batch.clear();
            hasLines = false;
            first = lineNo + 1;
            continue;
        }
        state.Scan(lines[i]);
        if (hasLines)
            batch += QStringLiteral("\r\n");
        batch += lines[i];
        hasLines = true;
    }
    return runBatch();
}

} // namespace zemra::model
