// Sample auxiliary procedures: their texts, the creating batch, and the
// command against the fake server (created, read back, added to the tree;
// failures left in the log and reported).
#include "support/trees.h"
#include "update/auxtemplates.h"
#include "update/logmessages.h"

#include "catalog/auxiliary.h"
#include "db/fakeconnection.h"
#include "db/textfile.h"
#include "model/auxiliaryinfo.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;

// Lets QtTest store the enum as a column value in texts_data.
Q_DECLARE_METATYPE(zemra::update::TZemra_AuxTemplateKind)

class TestAuxTemplates : public QObject
{
    Q_OBJECT
private slots:
    void menuOrder();
    void texts_data();
    void texts();
    void batch();
    void createsAndReadsBack();
    void failedCreationIsReported();
    void noNameCreatesNothing();
};

// Pins the order of the list along with its texts. The prefixes matter beyond display, since the
// creating batch builds the procedure's name from prefix and number.
void TestAuxTemplates::menuOrder()
{
    QStringList captions, prefixes;
    for (const TZemra_AuxTemplate &t : AuxTemplates()) {
        captions << t.Caption;
        prefixes << t.Prefix;
    }
    QCOMPARE(captions, QStringList({"After Update Sp", "Before Update Sp", "Update out of transaction Sp",
                                    "Dont update this objects Sp"}));
    QCOMPARE(prefixes, QStringList({"spAux_DoAfterUpdate_", "spAux_DoBeforeUpdate_", "spAux_DoInNewTran_",
                                    "spAux_DoNotUpdate_"}));
}

void TestAuxTemplates::texts_data()
{
    QTest::addColumn<TZemra_AuxTemplateKind>("kind");
    // The line directly before END; it is empty for the "before" sample.
    QTest::addColumn<QString>("lastBodyLine");
    QTest::addColumn<TZemra_AuxiliaryKind>("detected");
    QTest::newRow("after") << TZemra_AuxTemplateKind::AfterUpdate << "\tWHERE [Id] < 5"
                           << TZemra_AuxiliaryKind::DoAfterUpdate;
    QTest::newRow("before") << TZemra_AuxTemplateKind::BeforeUpdate << "" << TZemra_AuxiliaryKind::DoBeforeUpdate;
    QTest::newRow("new tran") << TZemra_AuxTemplateKind::InNewTran
                              << "\tSELECT [Owner] = 'dbo', [Name] = 'myStoredProcedure'"
                              << TZemra_AuxiliaryKind::DoInNewTran;
    QTest::newRow("do not update") << TZemra_AuxTemplateKind::DoNotUpdate
                                   << "\tSELECT [Owner] = 'dbo', [Name] = 'myStoredProcedure', [Column] = NULL"
                                   << TZemra_AuxiliaryKind::DoNotUpdate;
}

void TestAuxTemplates::texts()
{
    QFETCH(TZemra_AuxTemplateKind, kind);
    QFETCH(QString, lastBodyLine);
    QFETCH(TZemra_AuxiliaryKind, detected);
    const TZemra_AuxTemplate &t = AuxTemplate(kind);
    // Any number will do here; on the server the batch picks it.
    const QString name = t.Prefix + QStringLiteral("7");
    const QString text = AuxProcedureText(t, name);
    QVERIFY(text.endsWith(QLatin1String("END\r\n")));
    const QStringList lines = db::SplitLines(text);
    QCOMPARE(lines[0], Zemra_AuxDetectionLine);
    QCOMPARE(lines[3], QStringLiteral("-- Author\t\t    1392-02-11_Orvan Tesh"));
    QCOMPARE(lines[4], QStringLiteral("-- Description  ") + t.Hint + u'.');
    const int create = int(lines.indexOf(QStringLiteral("CREATE PROCEDURE [dbo].[") + name + u']'));
    // Eleven lines, one for each note, and one more stand before CREATE: with two notes it is at
    // index 14. A missing CREATE line gives -1 and fails here too.
    QCOMPARE(create, 11 + int(t.Notes.size()) + 1);
    QCOMPARE(lines.mid(create + 1, 4), QStringList({"AS", "BEGIN", "  SET NOCOUNT ON", ""}));
    // SplitLines gives no empty entry for the final break, so END is the last entry and this is
    // the one before it.
    QCOMPARE(lines[lines.size() - 2], lastBodyLine);
    // Read back from the catalog it counts as auxiliary.
    TZemra_AuxiliaryKind found;
    // Sets found as an output, so the kind is compared only after the call has returned true.
    QVERIFY(catalog::AuxiliaryKindOf(name, text, found));
    QCOMPARE(found, detected);
    // It is built in an nvarchar(4000) variable on the server.
    QVERIFY2(text.size() <= 4000, qPrintable(QString::number(text.size())));
}

void TestAuxTemplates::batch()
{
    const TZemra_AuxTemplate &t = AuxTemplate(TZemra_AuxTemplateKind::InNewTran);
    const QStringList lines = db::SplitLines(AuxCreateBatch(t));
    // The batch's search for a free name. @FName starts as '1' to enter the loop; each pass raises
    // @I, clears @FName and lets the select fill it if a procedure has that name. With numbers 1
    // and 2 taken, the third pass leaves @FName empty and the loop ends with number 3.
    QCOMPARE(lines.mid(0, 9),
             QStringList({" SET NOCOUNT ON;",
                          " Declare @FName sysname, @Name sysname, @I int, @SQL nVarChar(4000), @Cr varChar(2)",
                          " Select @I = 0, @FName = '1', @Cr = Char(13)+Char(10)", " while @FName <> '' begin",
                          "   Select @I = @I+ 1, @Name = N'spAux_DoInNewTran_'+ Cast(@I as varChar(10)), @FName = ''",
                          "   select @FName = Name",
                          "   from dbo.sysobjects where Name = @Name and User_Name(uid) = 'dbo' and "
                          "OBJECTPROPERTY(id, N'IsProcedure') = 1",
                          " end", " Select @SQL = ''"}));
    // The name is selected from the catalog after the exec, so a row comes back only if the
    // procedure now exists.
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({" exec(@Sql)", " select Name",
                          " from dbo.sysobjects where Name = @Name and User_Name(uid) = 'dbo' and "
                          "OBJECTPROPERTY(id, N'IsProcedure') = 1"}));
    // Every text line is one literal with its quotes doubled; the name comes
    // from the server's @Name.
    QVERIFY(lines.contains(" Select @SQL = @SQL+ N'CREATE PROCEDURE [dbo].['+ @Name+ N']'+@Cr"));
    QVERIFY(lines.contains(
        " Select @SQL = @SQL+ N'\tSELECT [Owner] = ''dbo'', [Name] = ''myStoredProcedure'''+@Cr"));
    // The name x serves just to render the text, whose line count does not depend on it. The
    // pattern needs "@SQL+", so the line that sets @SQL to '' is not counted.
    const int textLines = int(db::SplitLines(AuxProcedureText(t, QStringLiteral("x"))).size());
    QCOMPARE(int(lines.filter(QRegularExpression(QStringLiteral("^ Select @SQL = @SQL\\+ "))).size()), textLines);
}

// A "Dont update" sample: the batch names the new procedure, the catalog
// read gives it back, it is run for its list and joins the tree.
void TestAuxTemplates::createsAndReadsBack()
{
    db::FakeServer server;
    auto db = NewDatabase(QStringLiteral("Shop"));
    db->SetServer(QStringLiteral("S"));
    // Left over from an earlier command, to show below that the log is emptied first.
    db->SQLSaver().Add(QStringLiteral("-- earlier command"), db::srsExecuted);
    const TZemra_AuxTemplate &t = AuxTemplate(TZemra_AuxTemplateKind::DoNotUpdate);
    const QString name = QStringLiteral("spAux_DoNotUpdate_3");
    // The number 3 comes from the server's answer, so the code must use the returned name and not
    // work one out.
    server.OnContains("Select @SQL = ''").Returns("Name", {{name}});
    // The catalog read returns the sample's own text, by which the procedure is recognised as
    // auxiliary.
    server.OnContains("Where OBJECTPROPERTY(d.id, N'IsProcedure') = 1")
        .Returns("name, id, ColId, Owner, QuotedIdentifier, AnsiNulls, Text",
                 {{name, 77, 1, "dbo", 1, 1, AuxProcedureText(t, name)}});
    // The list the new procedure yields when it is run; its Column is NULL, as in the sample text.
    server.OnContains("Exec( '[dbo].[spAux_DoNotUpdate_3]' )")
        .Returns("Owner, Name, Column", {{"dbo", "myStoredProcedure", QVariant()}});
    // The count is also the index at which the new item must appear, since it is appended. The
    // schema is noted to show that the command leaves it unchanged.
    const int before = db->Count();
    const QString schema = db->Schema();

    const TZemra_AuxCreateResult r = CreateAuxProcedure(*db, t);

    QCOMPARE(r.Name, name);
    QCOMPARE(r.Message, QStringLiteral("Ok, Auxiliary procedures \"spAux_DoNotUpdate_3\" created successfully."));
    QCOMPARE(db->Count(), before + 1);
    QCOMPARE(db->Items(before), r.Item);
    QCOMPARE(r.Item->NameFull(), QStringLiteral("dbo.spAux_DoNotUpdate_3"));
    // Leaves the test on a null pointer, before the next line uses it.
    QVERIFY(r.Item->AuxiliaryInfo());
    QCOMPARE(r.Item->AuxiliaryInfo()->InfoType(), TZemra_AuxiliaryKind::DoNotUpdate);
    // The log holds this command only, without errors.
    QVERIFY(!db->SQLSaver().Text().contains(QLatin1String("-- earlier command")));
    // Without errors in the log the report is the message alone; the next test shows the longer
    // form.
    QCOMPARE(LogReportText(r.Message, db->SQLSaver()), r.Message);
    QCOMPARE(db->Schema(), schema);
}

// The server's error does not reach the caller as an exception. It shows as an empty name, a null
// item, an unchanged tree and an entry in the log.
void TestAuxTemplates::failedCreationIsReported()
{
    db::FakeServer server;
    auto db = NewDatabase(QStringLiteral("Shop"));
    server.OnContains("Select @SQL = ''").Fails("CREATE PROCEDURE permission denied in database 'Shop'.", 262);
    const int before = db->Count();
    const TZemra_AuxCreateResult r = CreateAuxProcedure(*db, AuxTemplate(TZemra_AuxTemplateKind::BeforeUpdate));
    QCOMPARE(r.Name, QString());
    QCOMPARE(r.Item, nullptr);
    QCOMPARE(db->Count(), before);
    // Three lines: the summary, a rule of 45 dashes and the logged error. Of the last, the start
    // and the end are checked, so what follows the opening parenthesis is left open.
    const QStringList report = LogReportText(r.Message, db->SQLSaver()).split(QStringLiteral("\r\n"));
    QCOMPARE(report.size(), 3);
    QCOMPARE(report[0], Zemra_SomeErrorOccurred);
    QCOMPARE(report[1], QString(45, u'-'));
    QVERIFY2(report[2].startsWith(QLatin1String("Occurred Error: (")), qPrintable(report[2]));
    QVERIFY(report[2].endsWith(QLatin1String("CREATE PROCEDURE permission denied in database 'Shop'.")));
}

void TestAuxTemplates::noNameCreatesNothing()
{
    db::FakeServer server;
    server.SetStrict(true);
    auto db = NewDatabase(QStringLiteral("Shop"));
    // The batch succeeds but its closing select finds no procedure: an empty result and not an
    // error.
    server.OnContains("Select @SQL = ''").Returns("Name", {});
    const int before = db->Count();
    const TZemra_AuxCreateResult r = CreateAuxProcedure(*db, AuxTemplate(TZemra_AuxTemplateKind::AfterUpdate));
    QCOMPARE(r.Name, QString());
    QCOMPARE(db->Count(), before);
    // Nothing else was sent: no catalog read for a name that did not come back.
    QCOMPARE(server.Statements().size(), 1);
}

QTEST_GUILESS_MAIN(TestAuxTemplates)
#include "tst_auxtemplates.moc"
