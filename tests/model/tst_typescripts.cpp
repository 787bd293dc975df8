// The type-script look-up of the editor (FindScript) finds the script
// that the update runs (Scripts), also in trees with look-alikes.
#include "model/baseitems.h"
#include "model/database.h"
#include "model/script.h"

#include <QtTest>

using namespace zemra::model;

class TestTypeScripts : public QObject
{
    Q_OBJECT
private slots:
    void oneLookup_data();
    void oneLookup();
};

void TestTypeScripts::oneLookup_data()
{
    QTest::addColumn<QString>("layout");
    // g: a type-scripts group, x: a group of item scripts (also named by the
    // group rule), a/b: After Create scripts in the group before them.
    QTest::newRow("plain") << "g:a";
    QTest::newRow("item scripts first") << "x:a g:b";
    QTest::newRow("two of one call type") << "g:ab";
    QTest::newRow("two groups") << "g:a g:b";
    QTest::newRow("none") << "g:";
}

void TestTypeScripts::oneLookup()
{
    QFETCH(QString, layout);
    TZemra_SQLServer db(QStringLiteral("Shop"), QStringLiteral("S"), QStringLiteral("?"), QStringLiteral("?"));
    for (const QString &part : layout.split(u' ')) {
        const bool typed = part.startsWith(u'g');
        TZemra_Scripts *group = typed ? static_cast<TZemra_Scripts *>(TZemra_Scripts::CreateIn<TZemra_TypeScripts>(
                                            &db, &TZemra_TypeScript::StaticClass))
                                      : TZemra_Scripts::CreateIn<TZemra_Scripts>(&db, &TZemra_Script::StaticClass);
        for (QChar c : part.mid(2)) {
            TZemra_Script *s = typed ? group->AddNew<TZemra_TypeScript>() : group->AddNew<TZemra_Script>();
            s->SetKind(skType);
            s->SetCallType(sctAfterCreate);
            s->SetSQL_Create(QString(c));
        }
    }
    TZemra_BaseItem *group = nullptr, *script = nullptr;
    const bool found = TZemra_TypeScript::FindScript(&db, sctAfterCreate, group, script);
    TZemra_TypeScript *run = TZemra_TypeScript::Scripts(&db)[sctAfterCreate];
    QCOMPARE(found, run != nullptr);
    QCOMPARE(script, static_cast<TZemra_BaseItem *>(run));
    QCOMPARE(group, static_cast<TZemra_BaseItem *>(TZemra_TypeScript::TypeScriptsGroup(&db)));
    QVERIFY(group);
}

QTEST_GUILESS_MAIN(TestTypeScripts)
#include "tst_typescripts.moc"
