// Script items: the batches a run sends (split at "Go" lines), the line
// ranges it reports, a failing batch, and the type scripts of a database.
#include "db/dberror.h"
#include "model/baseitems.h"
#include "model/script.h"
#include "viewer/viewerinfo.h"

#include "support/programmables_fixture.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace programmables_fixture;

// Runs scripts against a fake server and compares what arrives there with what is expected. A
// script's text is set with SetSQL_Create() and sent by Run(), which cuts it into batches; for a
// database held by a viewer it also reports line ranges through On_BetweenProcess. A server error
// leaves Run() as an exception, while a null database only makes it return false. The last test
// runs no script: it looks type scripts up by call type in the groups of a database.
class ScriptsTest : public QObject
{
    Q_OBJECT

private slots:
    void batches_data();
    void batches();
    void reportsLineRanges();
    void failingBatchEndsTheRun();
    void typeScriptsOfTheFirstGroup();
};

void ScriptsTest::batches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("no Go") << "SELECT 1\r\nSELECT 2" << QStringList{"SELECT 1\r\nSELECT 2"};
    // The break before a separator is dropped together with the separator's own line, so the first
    // batch is "SELECT 1" with nothing after it, whether lines end in LF or CRLF.
    QTest::newRow("go in any case, blanks") << "SELECT 1\n  go  \nSELECT 2\r\nGO\r\nSELECT 3"
                                            << QStringList{"SELECT 1", "SELECT 2", "SELECT 3"};
    QTest::newRow("ends with Go") << "SELECT 1\r\nGo\r\n" << QStringList{"SELECT 1"};
    QTest::newRow("ends with Go, no break") << "SELECT 1\r\nGo" << QStringList{"SELECT 1"};
    QTest::newRow("GO; is text") << "SELECT 1\r\nGO;\r\nSELECT 2" << QStringList{"SELECT 1\r\nGO;\r\nSELECT 2"};
    // Separators alone give no batch, yet Run() still has to return true.
    QTest::newRow("only Go lines") << "Go\r\ngo\r\n" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void ScriptsTest::batches()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sent);
    ProgDb f(false);
    f.Server.SetStrict(false);
    TZemra_Script s;
    s.SetSQL_Create(text);
    QVERIFY(s.Run(f.Db.get(), 0));
    QCOMPARE(f.Server.Statements(), sent);
}

void ScriptsTest::reportsLineRanges()
{
    db::FakeServer server;
    viewer::TZemra_ViewerInfo viewer;
    auto owned = std::make_unique<TZemra_SQLServer>("Shop", "srv", "sa", QString());
    TZemra_SQLServer *database = owned.get();
    QCOMPARE(viewer.AddDatabase(std::move(owned)), 0);

    QStringList reports;
    // Returning false lets the run go on, as both batches reach the server below. The 7 passed to
    // Run() comes back here as ACount.
    viewer.On_BetweenProcess = [&](const QString &ATitle, TZemra_BaseItem *ASender, const TZemra_ItemClass *AType,
                                   const QString &ASchema, const QStringList &ANames, int ACount) {
        reports << QStringLiteral("%1|%2|%3|%4").arg(ATitle, ASender ? ASender->Name() : "-", AType->Name())
                       .arg(ACount)
                + "|" + ANames.join('/');
        return false;
    };
    TZemra_TypeScript s;
    s.SetCallType(sctBeforeCreate);
    s.SetSQL_Create("SELECT 1\r\nSELECT 2\r\nGo\r\nSELECT 3");
    QVERIFY(s.Run(database, 7));
    const QString head = "|Before Create|TZemra_TypeScript|7|";
    // The text has four lines with Go on the third. A first report covers 1 to 1, then the
    // two-line batch is reported as 1 to 3 because its Go line counts, and the last batch as 4 to
    // 4.
    QCOMPARE(reports, (QStringList{head + TZemra_Script::LineRangeText(1, 1), head + TZemra_Script::LineRangeText(1, 3),
                                   head + TZemra_Script::LineRangeText(4, 4)}));
    QCOMPARE(TZemra_Script::LineRangeText(4, 12), QString("-- Script From Line :4\r\n--          To Line :12"));
    QCOMPARE(server.Statements(), (QStringList{"SELECT 1\r\nSELECT 2", "SELECT 3"}));
}

void ScriptsTest::failingBatchEndsTheRun()
{
    ProgDb f(false);
    f.Server.SetStrict(false);
    f.Server.On("SELECT 2").Fails("Invalid object name 'x'.", 208);
    TZemra_Script s;
    s.SetSQL_Create("SELECT 1\r\nGo\r\nSELECT 2\r\nGo\r\nSELECT 3");
    QVERIFY_THROWS_EXCEPTION(db::EDbError, s.Run(f.Db.get(), 0));
    // The failing batch is recorded as sent; "SELECT 3" is not, because the exception ends the
    // run.
    QCOMPARE(f.Server.Statements(), (QStringList{"SELECT 1", "SELECT 2"}));
    QVERIFY(!s.Run(nullptr, 0));
}

void ScriptsTest::typeScriptsOfTheFirstGroup()
{
    TZemra_SQLServer database("Shop", "srv", "sa", QString());
    QCOMPARE(TZemra_TypeScript::Scripts(&database)[sctBeforeCreate], nullptr);

    auto *first = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(&database, &TZemra_TypeScript::StaticClass);
    auto *second = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(&database, &TZemra_TypeScript::StaticClass);
    QCOMPARE(first->Name(), QString("^TypeScripts^"));
    QCOMPARE(first->Schema(), QString());
    auto add = [](TZemra_BaseItem *AGroup, TScriptCallType ACall, const QString &AText) {
        auto s = std::make_unique<TZemra_TypeScript>();
        s->SetKind(skType);
        s->SetCallType(ACall);
        s->SetSQL_Create(AText);
        s->SetParent(AGroup);
        // The plain pointer is taken before the move; the group owns the script from then on and
        // keeps it alive for the comparisons.
        TZemra_TypeScript *r = s.get();
        AGroup->Add(std::move(s));
        return r;
    };
    // Two scripts of one group share a call type: the one added last is returned, so "early" is
    // hidden by "later".
    add(first, sctBeforeCreate, "early");
    TZemra_TypeScript *later = add(first, sctBeforeCreate, "later");
    TZemra_TypeScript *after = add(first, sctAfterCreate, "after");
    // Only the first group is searched, so this script leaves its slot null.
    add(second, sctBeforeDrop, "ignored");

    const TTypeScripts scripts = TZemra_TypeScript::Scripts(&database);
    QCOMPARE(scripts[sctBeforeCreate], later);
    QCOMPARE(scripts[sctAfterCreate], after);
    QCOMPARE(scripts[sctBeforeDrop], nullptr);
    QCOMPARE(after->Name(), QString("After Create"));
    QCOMPARE(after->NameFullBracket(), QString("After Create"));

    TZemra_BaseItem *group = nullptr, *script = nullptr;
    QVERIFY(TZemra_TypeScript::FindScript(&database, sctAfterCreate, group, script));
    QCOMPARE(group, first);
    QCOMPARE(script, after);
    QVERIFY(!TZemra_TypeScript::FindScript(&database, sctAfterDrop, group, script));
}

QTEST_GUILESS_MAIN(ScriptsTest)
#include "tst_scripts.moc"
