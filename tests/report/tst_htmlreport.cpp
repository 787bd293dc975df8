// The HTML report: a document an XML parser reads, every name and text
// escaped, every state counted, nothing fetched from elsewhere, and a
// section for every object that differs.
#include "report/htmlreport.h"

#include "model/database.h"
#include "model/equality.h"
#include "model/schematrees.h"
#include "model/textitems.h"
#include "viewer/viewerinfo.h"

#include <QBuffer>
#include <QtTest>

#include <pugixml.hpp>

using namespace zemra::model;
using namespace zemra::report;
using namespace zemra::viewer;

namespace {

// Names and texts that break markup when written raw.
const QString kHostileName = QString::fromUtf8("a<b&\"c'd Заказ_訂單");
const QString kHostileText = QStringLiteral("CREATE PROCEDURE x AS SELECT '</pre><script>alert(1)</script>]]>&amp;'");

std::unique_ptr<TZemra_SQLServer> NewDatabase(const QString &AName)
{
    auto db = std::make_unique<TZemra_SQLServer>();
    db->SetName(AName);
    db->SetServer(QStringLiteral("SRV"));
    db->SetLastLevel(1);
    return db;
}

void AddProcedure(TZemra_Database &ADb, const QString &AName, const QString &ASQL)
{
    zemra::testsupport::AddProcedure(&ADb, AName, ASQL)
        ->SetSQL_Drop(QStringLiteral("DROP PROCEDURE [dbo].[") + AName + u']');
}

// A base and two current databases with one object in each state for
// the first current database: Same (equal), Changed (not equal), New
// (added), Old (deleted from the base), OnlyInSecond (not existing there,
// added in the second); the hostile name differs too.
struct Fixture
{
    TZemra_ViewerInfo Viewer;

    Fixture()
    {
        auto base = NewDatabase(QStringLiteral("Shop"));
        auto first = NewDatabase(QStringLiteral("Ref"));
        auto second = NewDatabase(QStringLiteral("Ref2"));
        for (TZemra_Database *db : {(TZemra_Database *)base.get(), (TZemra_Database *)first.get(),
                                    (TZemra_Database *)second.get()})
            AddProcedure(*db, QStringLiteral("Same"), QStringLiteral("CREATE PROCEDURE Same AS SELECT 1"));
        AddProcedure(*base, QStringLiteral("Changed"), QStringLiteral("CREATE PROCEDURE Changed AS\r\nSELECT 1"));
        AddProcedure(*first, QStringLiteral("Changed"),
                     QStringLiteral("create procedure Changed AS\r\nSELECT 21\r\nSELECT 3"));
        AddProcedure(*second, QStringLiteral("Changed"), QStringLiteral("CREATE PROCEDURE Changed AS\r\nSELECT 1"));
        AddProcedure(*first, QStringLiteral("New"), QStringLiteral("CREATE PROCEDURE New AS SELECT 3"));
        AddProcedure(*base, QStringLiteral("Old"), QStringLiteral("CREATE PROCEDURE Old AS SELECT 4"));
        AddProcedure(*second, QStringLiteral("OnlyInSecond"), QStringLiteral("CREATE PROCEDURE OnlyInSecond AS SELECT 5"));
        AddProcedure(*base, kHostileName, QStringLiteral("CREATE PROCEDURE x AS SELECT 0"));
        AddProcedure(*first, kHostileName, kHostileText);
        TZemra_Database *f = first.get(), *s = second.get();
        Viewer.AddDatabase(std::move(base));
        Viewer.ReLoadBaseDatabase();
        Viewer.AddDatabase(std::move(first));
        Viewer.LoadDatabase(f);
        Viewer.AddDatabase(std::move(second));
        Viewer.LoadDatabase(s);
    }
};

QByteArray Report(const TZemra_ViewerInfo &AViewer, HtmlReportFigures *oFigures = nullptr)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    HtmlReportOptions options;
    options.Title = QStringLiteral("Drift <report> & \"more\"");
    HtmlReportFigures figures;
    QString error;
    if (!WriteHtmlReport(AViewer, out, options, figures, error))
        return QByteArray("failed: ") + error.toUtf8();
    if (oFigures)
        *oFigures = figures;
    return out.data();
}

QString Text(const pugi::xml_node &ANode) { return QString::fromUtf8(ANode.text().get()); }

// All text below a node, as a reader sees it.
QString AllText(const pugi::xml_node &ANode)
{
    QString r;
    for (pugi::xml_node n = ANode.first_child(); n; n = n.next_sibling())
        r += n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata ? QString::fromUtf8(n.value()) : AllText(n);
    return r;
}

pugi::xml_node ById(const pugi::xml_document &ADoc, const char *AId)
{
    return ADoc.find_node([AId](const pugi::xml_node &n) { return std::strcmp(n.attribute("id").value(), AId) == 0; });
}

// The cells of the counts row that starts with AFirst, by state text.
QMap<QString, int> CountsRow(const pugi::xml_node &ATable, const QString &AFirst)
{
    QStringList states;
    QMap<QString, int> r;
    for (pugi::xml_node tr : ATable.children("tr")) {
        if (states.isEmpty()) {
            for (pugi::xml_node th = tr.child("th").next_sibling("th"); th; th = th.next_sibling("th"))
                states << AllText(th);
            continue;
        }
        pugi::xml_node first = tr.first_child();
        if (AllText(first) != AFirst)
            continue;
        int i = 0;
        for (pugi::xml_node td = first.next_sibling("td"); td && i < states.size(); td = td.next_sibling("td"))
            r[states[i++]] = AllText(td).toInt();
    }
    return r;
}

} // namespace

class TestHtmlReport : public QObject
{
    Q_OBJECT

private slots:
    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "dbo.Customer" << "dbo.Customer";
        QTest::newRow("markup") << "<b>&\"'" << "&lt;b&gt;&amp;&quot;&#39;";
        QTest::newRow("entity stays text") << "&amp;" << "&amp;amp;";
        QTest::newRow("non-Latin letters") << QString::fromUtf8("Заказ 訂單 😀") << QString::fromUtf8("Заказ 訂單 😀");
        QTest::newRow("NUL and control") << QString::fromUtf16(u"a\0b\x01" "c\td\ne", 9)
                                         << QString::fromUtf16(u"a\xFFFD" "b\xFFFD" "c\td\ne");
        QTest::newRow("lone surrogate") << QString::fromUtf16(u"x\xD800y", 3) << QString::fromUtf16(u"x\xFFFDy");
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(HtmlEscaped(text), html);
    }

    // The document parses as XML; the grid, the counts and the sections
    // say what the viewer holds.
    void reportOfFiveStates()
    {
        Fixture f;
        HtmlReportFigures figures;
        const QByteArray html = Report(f.Viewer, &figures);
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(html.constData(), size_t(html.size()),
                                                              pugi::parse_default | pugi::parse_doctype);
        QVERIFY2(parsed, parsed.description());
        QCOMPARE(Text(doc.child("html").child("head").child("title")), QStringLiteral("Drift <report> & \"more\""));

        // One grid row per object, each current database's state as a cell.
        QMap<QString, QStringList> grid;
        for (pugi::xml_node tr : ById(doc, "grid").child("tbody").children("tr")) {
            QStringList cells;
            for (pugi::xml_node td : tr.children("td"))
                cells << (QString::fromUtf8(td.attribute("class").value()).startsWith(QLatin1String("st"))
                              ? QString::fromUtf8(td.attribute("title").value())
                              : AllText(td));
            grid[cells[2]] = cells.mid(3);
        }
        const QString tick = QStringLiteral("\u2713");
        QMap<QString, QStringList> expected;
        expected[QStringLiteral("Same")] = QStringList{tick, "Equal", "Equal"};
        expected[QStringLiteral("Changed")] = QStringList{tick, "Is Not Equal", "Equal"};
        expected[QStringLiteral("New")] = QStringList{"", "Added To Base", "Not Exists"};
        expected[QStringLiteral("Old")] = QStringList{tick, "Deleted From Base", "Deleted From Base"};
        expected[QStringLiteral("OnlyInSecond")] = QStringList{"", "Not Exists", "Added To Base"};
        expected[kHostileName] = QStringList{tick, "Is Not Equal", "Deleted From Base"};
        QCOMPARE(grid, expected);
        QCOMPARE(figures.Objects, 6);
        QCOMPARE(figures.Differing, 5);

        // Counts per database and per type, every state.
        QMap<QString, int> first{{"Is Not Equal", 2}, {"Added To Base", 1}, {"Deleted From Base", 1}, {"Equal", 1},
                                 {"Not Exists", 1}};
        QMap<QString, int> second{{"Is Not Equal", 0}, {"Added To Base", 1}, {"Deleted From Base", 2}, {"Equal", 2},
                                  {"Not Exists", 1}};
        QCOMPARE(CountsRow(ById(doc, "bydb"), QStringLiteral("DB [1 - SRV.Ref]")), first);
        QCOMPARE(CountsRow(ById(doc, "bydb"), QStringLiteral("DB [2 - SRV.Ref2]")), second);
        QMap<QString, int> all;
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            all[it.key()] = it.value() + second[it.key()];
        QCOMPARE(CountsRow(ById(doc, "bytype"), QStringLiteral("Procedure")), all);
        QCOMPARE(CountsRow(ById(doc, "bytype"), QStringLiteral("All")), all);

        // A closed section per differing object; the hostile text reads
        // back exactly, in the side-by-side and in the change script.
        QStringList sections;
        for (pugi::xpath_node n : doc.select_nodes("//details")) {
            QVERIFY(!n.node().attribute("open"));
            sections << AllText(n.node().child("summary"));
        }
        // In the grid's order: by type, owner and name, ignoring case.
        QCOMPARE(sections, QStringList({"Procedure dbo." + kHostileName, "Procedure dbo.Changed", "Procedure dbo.New",
                                        "Procedure dbo.Old", "Procedure dbo.OnlyInSecond"}));
        const pugi::xml_node hostile = doc.select_node("//details").node();
        QStringList currentLines;
        for (pugi::xpath_node td : hostile.select_nodes(".//table[@class='sbs']//td[contains(@class,'t2')]"))
            currentLines << AllText(td.node());
        QVERIFY2(currentLines.contains(kHostileText), qPrintable(currentLines.join(u'|')));
        QVERIFY2(AllText(hostile.select_node(".//pre").node()).contains(kHostileText), "in the change script");

    }

    // The change scripts are the update's: it keeps a procedure that only
    // the base has, also when the current database marks it as a factory
    // object, so its section proposes no drop.
    void keptObjectHasNoChangeScript()
    {
        Fixture f;
        RowTable *t = f.Viewer.DataSets(0);
        int row = -1;
        for (int p = 0; p < t->rowCount() && row < 0; ++p)
            if (t->value(p, f.Viewer.ObjectNameFieldName).toString() == QLatin1String("Old"))
                row = p;
        QVERIFY(row >= 0);
        QVERIFY(t->setValue(row, f.Viewer.RedirectField(1, iiIsFactory), QStringLiteral("True")));
        const QByteArray html = Report(f.Viewer);
        pugi::xml_document doc;
        QVERIFY(doc.load_buffer(html.constData(), size_t(html.size()), pugi::parse_default | pugi::parse_doctype));
        const pugi::xml_node old = doc.select_node("//details[summary='Procedure dbo.Old']").node();
        QVERIFY(old);
        QVERIFY2(!old.select_node(".//pre[@class='script']"), qPrintable(AllText(old)));
        QVERIFY(AllText(old).contains(QLatin1String("No change script.")));
    }

    // The lines of the two texts aligned as the compare panel aligns them,
    // with the differing characters of a line pair marked.
    void linesAndCharactersMarked()
    {
        Fixture f;
        const QByteArray html = Report(f.Viewer);
        pugi::xml_document doc;
        // Blanks between marked runs are text too.
        QVERIFY(doc.load_buffer(html.constData(), size_t(html.size()),
                                pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata));
        const pugi::xml_node changed =
            doc.select_node("//details[summary='Procedure dbo.Changed']//table[@class='sbs']").node();
        QVERIFY(changed);
        // Each row: its class, then per side the line number, the text and
        // the marked characters.
        QStringList rows;
        for (pugi::xml_node tr = changed.child("tr").next_sibling("tr"); tr; tr = tr.next_sibling("tr")) {
            QString row = QString::fromUtf8(tr.attribute("class").value());
            for (pugi::xml_node td : tr.children("td")) {
                row += u'|' + AllText(td);
                QStringList marks;
                for (pugi::xml_node x : td.children("span"))
                    marks << AllText(x);
                if (!marks.isEmpty())
                    row += u'[' + marks.join(u',') + u']';
            }
            rows << row;
        }
        QCOMPARE(rows.mid(0, 3),
                 QStringList({"eq|1|CREATE PROCEDURE Changed AS[CREATE,PROCEDURE]|1|create procedure Changed "
                              "AS[create,procedure]",
                              "chg|2|SELECT 1|2|SELECT 21[2]", "add|||3|SELECT 3"}));
    }

    // Nothing is fetched: links stay in the document, images are data, and
    // the one script is the inline one at the end.
    void selfContained()
    {
        Fixture f;
        const QByteArray html = Report(f.Viewer);
        pugi::xml_document doc;
        QVERIFY(doc.load_buffer(html.constData(), size_t(html.size()), pugi::parse_default | pugi::parse_doctype));
        for (pugi::xpath_node n : doc.select_nodes("//*[@src or @href or @action or @data]")) {
            const QString href = QString::fromUtf8(n.node().attribute("href").value());
            QVERIFY2(!n.node().attribute("src") && href.startsWith(u'#'), n.node().name());
        }
        QCOMPARE(int(doc.select_nodes("//script").size()), 1);
        QVERIFY(!doc.select_node("//script").node().attribute("src"));
        QVERIFY(doc.select_nodes("//link").empty());
        const QString style = AllText(doc.select_node("//style").node());
        QCOMPARE(style.count(QLatin1String("url(")), style.count(QLatin1String("url(\"data:")));
        // Each state's image is there, as an SVG.
        for (int s = 0; s < 5; ++s)
            QVERIFY2(style.contains(QStringLiteral(".e%1{background-image:url(\"data:image/svg+xml,%3Csvg").arg(s)),
                     qPrintable(QString::number(s)));
        // Namespace names are names, not addresses to fetch.
        QByteArray rest = html;
        rest.replace("http://www.w3.org/1999/xhtml", "").replace("http://www.w3.org/2000/svg", "");
        QVERIFY(!rest.contains("http") && !rest.contains("//www") && !rest.contains("@import"));
    }

    // Names with characters that XML does not allow still give a document
    // that parses.
    void unparseableCharactersInNames()
    {
        TZemra_ViewerInfo viewer;
        auto base = NewDatabase(QStringLiteral("Shop"));
        auto first = NewDatabase(QStringLiteral("Ref"));
        AddProcedure(*first, QString::fromUtf16(u"p\0q\x0B", 4), QString::fromUtf16(u"CREATE \x01\xDC00", 9));
        TZemra_Database *f1 = first.get();
        viewer.AddDatabase(std::move(base));
        viewer.ReLoadBaseDatabase();
        viewer.AddDatabase(std::move(first));
        viewer.LoadDatabase(f1);
        const QByteArray html = Report(viewer);
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(html.constData(), size_t(html.size()),
                                                              pugi::parse_default | pugi::parse_doctype);
        QVERIFY2(parsed, parsed.description());
        QVERIFY(html.contains(QString::fromUtf16(u"p\xFFFDq\xFFFD").toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestHtmlReport)
#include "tst_htmlreport.moc"
