// The item tree: structure, names, search, the class registry, type texts
// and auxiliary information.
#include "model/auxiliaryinfo.h"
#include "model/baseitems.h"
#include "model/classes.h"
#include "model/column.h"
#include "model/database.h"
#include "model/datatype.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/script.h"
#include "model/snapshot.h"
#include "model/table.h"
#include "model/textitems.h"

#include <QtTest>

using namespace zemra::model;

namespace {

// Ownership of AItem passes to AParent. The plain pointer that comes back lets the caller go on
// filling the item, but it does not keep the item alive.
TZemra_BaseItem *child(TZemra_BaseItem *AParent, std::unique_ptr<TZemra_BaseItem> AItem)
{
    return AParent->AddChild(std::move(AItem));
}

// A database with a table dbo.orders (one column) and a view sales.vOrders.
std::unique_ptr<TZemra_SQLServer> smallTree()
{
    // The tests reach these items by position, with the table at 0 and the view at 1, and cast
    // Items(0) to a table without a check. A new item has to go after them.
    auto db = std::make_unique<TZemra_SQLServer>(QStringLiteral("Shop"), QStringLiteral("S"), QString(), QString());
    auto *t = static_cast<TZemra_Table *>(
        child(db.get(), TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("orders"), QStringLiteral("dbo"))));
    // The groups are created before Columns() is used to add to one of them.
    t->CreateEmptyGroups();
    // tempNames counts on this column being called Temp, so that the default base name is already
    // taken.
    t->Columns()->AddNew<TZemra_Column>(QStringLiteral("Temp"));
    child(db.get(), TZemra_BaseItem::Create<TZemra_View>(QStringLiteral("vOrders"), QStringLiteral("sales")));
    return db;
}

} // namespace

// Qt Test calls a slot whose name ends in _data first and then runs the slot of the same name once
// for each row. The class has no data members: a test builds its own items and does not depend on
// the order of the slots.
class TestTree : public QObject
{
    Q_OBJECT
private slots:
    void add_positions_data();
    void add_positions();
    void takeAndRemove();
    void structure_levelsAndDatabase();
    void names_data();
    void names();
    void findItem_data();
    void findItem();
    void findByDsId_and_filtering();
    void tempNames_data();
    void tempNames();
    void registry();
    void listsAndNames();
    void groupsAndPlaceholders();
    void dataTypes_data();
    void dataTypes();
    void auxiliaryXml_data();
    void auxiliaryXml();
    void auxiliaryList();
};

void TestTree::add_positions_data()
{
    // Rows start from a parent that holds a and b, so Count is 2. result is the index the item
    // gets, or -1 if it is refused.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("order");
    QTest::newRow("append -1") << -1 << 2 << "a,b,X";
    QTest::newRow("at Count appends") << 2 << 2 << "a,b,X";
    QTest::newRow("insert at 0") << 0 << 0 << "X,a,b";
    QTest::newRow("insert at 1") << 1 << 1 << "a,X,b";
    // With two children, 2 is the last position accepted. 3 would leave a gap, so the item is
    // refused and the order stays a,b.
    QTest::newRow("Count + 1") << 3 << -1 << "a,b";
    // Of the negative values, -1 is the one that means append; -2 is refused.
    QTest::newRow("-2") << -2 << -1 << "a,b";
}

void TestTree::add_positions()
{
    QFETCH(int, index);
    QFETCH(int, result);
    QFETCH(QString, order);
    TZemra_BaseItem root;
    root.AddNew<TZemra_BaseItem>()->SetName(QStringLiteral("a"));
    root.AddNew<TZemra_BaseItem>()->SetName(QStringLiteral("b"));
    auto x = std::make_unique<TZemra_BaseItem>();
    x->SetName(QStringLiteral("X"));
    // std::move by itself moves nothing, so x still holds its item unless Add takes it. That is
    // what makes the check of x below meaningful.
    QCOMPARE(root.Add(std::move(x), index), result);
    // A refused item stays with the caller.
    QCOMPARE(bool(x), result < 0);
    QStringList names;
    for (int i = 0; i < root.Count(); ++i)
        names << root.Items(i)->Name();
    QCOMPARE(names.join(u','), order);
}

void TestTree::takeAndRemove()
{
    auto db = smallTree();
    // The plain pointer is kept to show later that the same object comes out and goes back in.
    TZemra_BaseItem *t = db->Items(0);
    // Take leaves an empty position behind: Count stays 2 and Items(0) is null, so the view keeps
    // index 1.
    auto taken = db->Take(0);
    QCOMPARE(taken.get(), t);
    QCOMPARE(db->Count(), 2);
    QCOMPARE(db->Items(0), nullptr);
    QCOMPARE(t->Index(), -1); // the parent link stays; the item is no longer among its children
    // RemoveAt closes the position as well, which brings Count from 2 to 1. The emptied position 0
    // is still counted.
    auto removed = db->RemoveAt(1);
    QCOMPARE(removed->Name(), QStringLiteral("vOrders"));
    QCOMPARE(db->Count(), 1);
    // A position out of range gives null and no error.
    QCOMPARE(db->RemoveAt(5), nullptr);
    // Position 0 is still there, empty since Take, so the table can be put back without an insert.
    QVERIFY(db->SetItems(0, std::move(taken)));
    QCOMPARE(db->Items(0), t);
    QCOMPARE(t->Index(), 0);
}

void TestTree::structure_levelsAndDatabase()
{
    auto db = smallTree();
    auto *t = static_cast<TZemra_Table *>(db->Items(0));
    TZemra_BaseItem *col = t->Columns()->Items(0);
    // The level is the number of steps down from the root: database 0, table 1, column group 2,
    // column 3.
    QCOMPARE(db->Level(), 0);
    QCOMPARE(t->Level(), 1);
    QCOMPARE(t->Columns()->Level(), 2);
    QCOMPARE(col->Level(), 3);
    // The column's direct parent is the group, so DataBase() and Table() have to look further up
    // than one step.
    QCOMPARE(col->DataBase(), db.get());
    QCOMPARE(col->Table(), t);
    QCOMPARE(col->DbInfo(), db->OwnDbInfo());
    QCOMPARE(db->DbInfo()->FDatabase, db.get());
    // The group was given no schema here; it reports the one its table was created with.
    QCOMPARE(t->Columns()->Schema(), QStringLiteral("dbo"));
    // The column does not add to this count, as it is a child of the group and not of the table.
    QCOMPARE(t->Count(), Zemra_TableItemCount);
    QVERIFY(!t->PrimaryKey());
    // The result is the deepest level in the tree, here that of the column.
    QCOMPARE(db->SetLastLevel(), 3);
    // An item without a parent answers these lookups with null or -1, so callers have to check the
    // result.
    TZemra_Column loose;
    QCOMPARE(loose.DataBase(), nullptr);
    QCOMPARE(loose.Table(), nullptr);
    QCOMPARE(loose.Index(), -1);
}

void TestTree::names_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameFull");
    QTest::addColumn<QString>("bracket");
    // The split is at the first dot, so later dots belong to the name: sales.Order.Items gives
    // sales and Order.Items.
    QTest::newRow("two parts") << "sales.Order.Items" << "sales" << "Order.Items" << "sales.Order.Items"
                               << "[sales].[Order.Items]";
    // Without a dot the whole text is the name, and neither full form gets a schema part or a
    // leading dot.
    QTest::newRow("no schema") << "Orders" << "" << "Orders" << "Orders" << "[Orders]";
    // A closing bracket inside a name is doubled, so a]b becomes [a]]b].
    QTest::newRow("closing bracket") << "dbo.a]b" << "dbo" << "a]b" << "dbo.a]b" << "[dbo].[a]]b]";
    // The schema is kept, but with an empty name both full forms leave it out: the plain one is
    // empty and the bracketed one is [].
    QTest::newRow("empty name") << "dbo." << "dbo" << "" << "" << "[]";
}

void TestTree::names()
{
    QFETCH(QString, fullName);
    QFETCH(QString, schema);
    QFETCH(QString, name);
    QFETCH(QString, nameFull);
    QFETCH(QString, bracket);
    TZemra_Column c;
    c.SetNameFull(fullName);
    QCOMPARE(c.Schema(), schema);
    QCOMPARE(c.Name(), name);
    QCOMPARE(c.NameFull(), nameFull);
    QCOMPARE(c.NameFullBracket(), bracket);
}

void TestTree::findItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("type");
    // An empty text here means that nothing is to be found.
    QTest::addColumn<QString>("found");
    // A name without a schema is enough to find the table, even though the class asked for is a
    // view.
    QTest::newRow("class ignored without schema") << "Orders" << "" << "TZemra_View" << "orders";
    // Once a schema is given the class counts too: dbo.orders is a table, so asking for a view
    // finds nothing.
    QTest::newRow("class compared with schema") << "Orders" << "dbo" << "TZemra_View" << "";
    // Name and schema are compared without regard to case. The result shows the stored spelling.
    QTest::newRow("schema and class") << "ORDERS" << "DBO" << "TZemra_Table" << "orders";
    QTest::newRow("no class given") << "vorders" << "Sales" << "" << "vOrders";
    QTest::newRow("wrong schema") << "vOrders" << "dbo" << "" << "";
    QTest::newRow("not there") << "x" << "" << "" << "";
}

void TestTree::findItem()
{
    QFETCH(QString, name);
    QFETCH(QString, schema);
    QFETCH(QString, type);
    QFETCH(QString, found);
    auto db = smallTree();
    db->Add(nullptr, 0); // empty positions are skipped
    // An empty type gives a null class, which lets FindItem accept an item of any class.
    const TZemra_ItemClass *cls = ClassOf(type);
    TZemra_BaseItem *r = db->FindItem(name, schema, cls);
    QCOMPARE(r ? r->Name() : QString(), found);
    // The form that takes one text has to find the same object. The dot is added only with a
    // schema, since a leading dot would make it a different name.
    TZemra_BaseItem *byFull = db->FindItem(schema.isEmpty() ? name : schema + u'.' + name, cls);
    QCOMPARE(byFull, r);
}

void TestTree::findByDsId_and_filtering()
{
    auto db = smallTree();
    auto *t = db->Items(0);
    TZemra_BaseItem *col = static_cast<TZemra_Table *>(t)->Columns()->Items(0);
    // The ids have to differ, because the searches below tell the items apart by them alone.
    db->SetDsId(1);
    t->SetDsId(2);
    col->SetDsId(5);
    // The search starts at the view and finds a column under the table, so it covers the whole
    // tree and not just what lies below the starting item.
    QCOMPARE(db->Items(1)->FindItem(5), col);
    QCOMPARE(col->FindItem(2), t);
    QCOMPARE(col->FindItem(99), nullptr);
    // This column belongs to no database, so there is no tree to search and the result is null.
    TZemra_Column loose;
    QCOMPARE(loose.FindItem(0), nullptr);
    db->SetAllFilteredTo(true);
    QVERIFY(db->Filtered() && t->Filtered() && col->Filtered());
    QVERIFY(!static_cast<TZemra_Table *>(t)->Columns()->Filtered()); // no row, never filtered
    // The view was given no id in this test, and it is left unfiltered like the group.
    QVERIFY(!db->Items(1)->Filtered());
    db->SetAllFilteredTo(false);
    QVERIFY(!col->Filtered());
}

void TestTree::tempNames_data()
{
    QTest::addColumn<bool>("inDatabase"); // else in the column group
    QTest::addColumn<QStringList>("extraColumns");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QString>("result");
    // The expected counter is the number at the end of the new name, or 0 if the base itself was
    // free. In the first row the empty base stands for Temp; Temp is taken, temp1 blocks Temp1
    // despite its case, and Temp2 with 2 is the result.
    QTest::addColumn<int>("counter");
    // The column group already holds a column named Temp.
    QTest::newRow("Temp and Temp1 taken") << false << QStringList{"temp1"} << "" << false << "Temp2" << 2;
    QTest::newRow("base free") << false << QStringList{} << "Tmp" << false << "Tmp" << 0;
    // The direct children of the database are orders and vOrders. The column Temp lies deeper and
    // does not count when deep is false.
    QTest::newRow("descendants ignored") << true << QStringList{} << "Temp" << false << "Temp" << 0;
    // With deep set, Temp and Temp1 below the table are both seen, which leaves Temp2.
    QTest::newRow("descendants taken") << true << QStringList{"Temp1"} << "Temp" << true << "Temp2" << 2;
}

void TestTree::tempNames()
{
    QFETCH(bool, inDatabase);
    QFETCH(QStringList, extraColumns);
    QFETCH(QString, base);
    QFETCH(bool, deep);
    QFETCH(QString, result);
    QFETCH(int, counter);
    auto db = smallTree();
    auto *cols = static_cast<TZemra_Table *>(db->Items(0))->Columns();
    for (const QString &c : extraColumns)
        cols->AddNew<TZemra_Column>(c);
    int last = 0;
    // The cast gives both branches a common pointer type; without it the conditional would have to
    // reconcile two different classes.
    const TZemra_BaseItem *scope = inDatabase ? static_cast<TZemra_BaseItem *>(db.get()) : cols;
    QCOMPARE(TZemra_BaseItem::GetNewTempName(scope, last, base, deep), result);
    QCOMPARE(last, counter);
    // Starting from 7 shows that a null scope leaves the counter alone and gives back the default
    // base without a number.
    last = 7;
    QCOMPARE(TZemra_BaseItem::GetNewTempName(nullptr, last, QString(), true), QStringLiteral("Temp"));
    QCOMPARE(last, 7);
}

void TestTree::registry()
{
    const auto &list = Zemra_Classes();
    // Zemra_HighItemClass is the highest index, so the list has one entry more.
    QCOMPARE(int(list.size()), Zemra_HighItemClass + 1);
    // These checks pin classes to fixed positions. A class inserted ahead of them would shift the
    // indexes and fail here.
    QCOMPARE(list[22], &TZemra_Table::StaticClass);
    QCOMPARE(list[27], &TZemra_SQLServer::StaticClass);
    QCOMPARE(list[33], &TZemra_Null::StaticClass);
    for (const TZemra_ItemClass *c : list) {
        // Every class constructs an item of itself with its defaults.
        auto item = c->Create();
        QCOMPARE(item->ClassType(), c);
        // The name has to lead back to the same class object, since classes are compared by
        // address.
        QCOMPARE(ClassOf(c->Name()), c);
        // The copy-free name and schema are what Name() and Schema() give,
        // also for the classes that compute theirs.
        item->SetName(QStringLiteral("Orders"));
        item->SetSchema(QStringLiteral("sales"));
        // NameRef and SchemaRef both get this buffer, so the first result is compared before the
        // second call may overwrite it.
        QString store;
        QCOMPARE(item->NameRef(store), item->Name());
        QCOMPARE(item->SchemaRef(store), item->Schema());
    }
    QCOMPARE(ClassOf(QStringLiteral("tzemra_table")), &TZemra_Table::StaticClass);
    // An empty name is a valid way to say no class and gives null. An unknown name raises an
    // error, as checked next.
    QCOMPARE(ClassOf(QString()), nullptr);
    try {
        ClassOf(QStringLiteral("TZemra_TextBaseItem"));
        QFAIL("no error raised");
    } catch (const EZemra_Error &e) {
        QCOMPARE(e.Message(), QStringLiteral("\"TZemra_TextBaseItem\" class not defined."));
    }
    // The test runs from derived to base: a primary key is a constraint, but a constraint is not a
    // primary key.
    QVERIFY(TZemra_PrimaryKey::StaticClass.InheritsFrom(&TZemra_Constraint::StaticClass));
    QVERIFY(!TZemra_Constraint::StaticClass.InheritsFrom(&TZemra_PrimaryKey::StaticClass));
    QVERIFY(TZemra_SQLServer::StaticClass.InheritsFrom(&TZemra_BaseItem::StaticClass));
}

void TestTree::listsAndNames()
{
    // There are two results for a miss: -1 for an empty list and -2 for a list that lacks the
    // name. Code that looks for a miss should test for less than 0.
    QCOMPARE(IndexOfName(QStringLiteral("a"), {}), -1);
    QCOMPARE(IndexOfName(QStringLiteral("A"), {QStringLiteral("a")}), 0);
    QCOMPARE(IndexOfName(QStringLiteral("b"), {QStringLiteral("a")}), -2);
    QCOMPARE(TZemra_BaseItem::ArrToStr({QStringLiteral("a"), QStringLiteral("b")}, false), QStringLiteral("a,b"));
    // With quoting on, an apostrophe inside a value is doubled, so O'Neil becomes 'O''Neil'.
    QCOMPARE(TZemra_BaseItem::ArrToStr({QStringLiteral("a"), QStringLiteral("O'Neil")}, true),
             QStringLiteral("'a','O''Neil'"));
    QVERIFY(SameText(QStringLiteral("ABC_z"), QStringLiteral("abc_Z")));
    QVERIFY(!SameText(QStringLiteral("\u00C9"), QStringLiteral("\u00E9"))); // only A to Z fold
    QString sql = QStringLiteral("a");
    // A line of nothing but spaces is dropped, and no line break is added for it.
    TZemra_BaseItem().AddLine(sql, QStringLiteral("  "));
    QCOMPARE(sql, QStringLiteral("a"));
    TZemra_BaseItem().AddLine(sql, QStringLiteral("b"));
    QCOMPARE(sql, QStringLiteral("a\r\nb"));
    auto db = smallTree();
    // Two children are expected, the table and the view; the groups inside the table are not
    // collected.
    TZemra_BaseItemArray kids = TZemra_BaseItem::GetChildsOf(db.get());
    QCOMPARE(kids.size(), size_t(2));
    // The probe is a separate object outside the tree, so a hit shows that IndexOf goes by what
    // the item carries, ignoring case, and not by its address.
    TZemra_View probe;
    probe.SetName(QStringLiteral("VORDERS"));
    probe.SetSchema(QStringLiteral("sales"));
    QCOMPARE(TZemra_BaseItem::IndexOf(&probe, kids), 1);
    QCOMPARE(TZemra_BaseItem::IndexOf(nullptr, kids), -1);
}

void TestTree::groupsAndPlaceholders()
{
    auto db = smallTree();
    // The group knows its parent although the parent does not list it, so g is what holds it here.
    auto g = TZemra_BaseItems::CreateGroup<TZemra_Rules>(db.get(), &TZemra_Column::StaticClass);
    QCOMPARE(g->Name(), QStringLiteral("^Rules^"));
    QCOMPARE(g->ViewName(), QStringLiteral("Rules[]"));
    QCOMPARE(g->ObjectTypeFieldValue(), QStringLiteral("Rules"));
    QCOMPARE(g->Parent(), db.get());
    QCOMPARE(db->Count(), 2); // not added
    // The placeholder reports the class it was given, not its own, through both
    // ObjectTypeFieldValue() and ItemType().
    TZemra_Null n(&TZemra_Table::StaticClass);
    QVERIFY(n.IsNull());
    QCOMPARE(n.ObjectTypeFieldValue(), QStringLiteral("Table"));
    QCOMPARE(n.ItemType(), &TZemra_Table::StaticClass);
    // Only the named constructor gives the schema dbo.
    QCOMPARE(TZemra_Table().Schema(), QString());
    // A schema of spaces counts as none given and is replaced by dbo.
    QCOMPARE(TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("t"), QStringLiteral("  "))->Schema(),
             QStringLiteral("dbo"));
    // Unlike CreateGroup, this adds the group to the database, where it lands at index 2 after the
    // table and the view.
    auto *scripts = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(db.get(), &TZemra_TypeScript::StaticClass);
    QCOMPARE(db->Items(2), scripts);
    QCOMPARE(scripts->Name(), QStringLiteral("^TypeScripts^"));
    QCOMPARE(scripts->Schema(), QString());
    auto *s = scripts->AddNew<TZemra_TypeScript>();
    QCOMPARE(s->Name(), QStringLiteral("-Unknown-"));
    // The call type has to be set before the checks that follow: it supplies the displayed name,
    // the index into Scripts() and the key for FindScript.
    s->SetCallType(sctAfterCreate);
    QCOMPARE(s->NameFullBracket(), QStringLiteral("After Create"));
    QCOMPARE(TZemra_TypeScript::Scripts(db.get())[sctAfterCreate], s);
    // FindScript hands back the group and the script through these two pointers, and its return
    // value tells whether there was a match.
    TZemra_BaseItem *group = nullptr, *script = nullptr;
    QVERIFY(TZemra_TypeScript::FindScript(db.get(), sctAfterCreate, group, script));
    QCOMPARE(script, s);
    QVERIFY(!TZemra_TypeScript::FindScript(db.get(), sctBeforeDrop, group, script));
}

void TestTree::dataTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("text");
    QTest::newRow("nVarChar 50") << int(s_dt_nVarChar) << 50 << 0 << "nVarChar(50)";
    // A length of -1 is written as Max; for VarBinary in the next row 0 is too.
    QTest::newRow("nVarChar -1") << int(s_dt_nVarChar) << -1 << 0 << "nVarChar(Max)";
    QTest::newRow("VarBinary 0") << int(s_dt_VarBinary) << 0 << 0 << "VarBinary(Max)";
    QTest::newRow("Decimal") << int(s_dt_Decimal) << 18 << 4 << "Decimal(18,4)";
    // A length of 0 leaves out the brackets here, while Char below keeps them and gives Char(0).
    QTest::newRow("DateTime2 0") << int(s_dt_DateTime2) << 0 << 0 << "DateTime2";
    QTest::newRow("Time 5") << int(s_dt_Time) << 5 << 3 << "Time(5,3)";
    QTest::newRow("Char 0") << int(s_dt_Char) << 0 << 0 << "Char(0)";
    // Int takes no length in its text, so the 4 is ignored.
    QTest::newRow("Int") << int(s_dt_Int) << 4 << 0 << "Int";
    QTest::newRow("geometry") << int(s_dt_geometry) << 0 << 0 << "geometry";
    QTest::newRow("none") << 255 << 0 << 0 << "";
}

void TestTree::dataTypes()
{
    QFETCH(int, type);
    QFETCH(int, len);
    QFETCH(int, scale);
    QFETCH(QString, text);
    QCOMPARE(TypeAsText(type, len, scale), text);
    // The names are looked up by index, so a type above the highest one is kept away from the
    // lookup. For the others, both upper and lower case have to lead back to the type.
    if (type <= Zemra_HighDataType) {
        QCOMPARE(int(DataTypeOf(Zemra_DataTypes(type).toUpper())), type);
        QCOMPARE(int(DataTypeOf(Zemra_DataTypes(type).toLower())), type);
    }
    QCOMPARE(DataTypeOf(QStringLiteral("sysname")), s_dt_None);
}

void TestTree::auxiliaryXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected"); // class|No|entries as owner.name.column or sql
    // The end tag may differ in case and may be followed by other text. Entries come from numbered
    // attributes, N0 with O0 giving dbo.a, and &amp; is read as a plain ampersand.
    QTest::newRow("do in new tran")
        << R"(<A Class="TZemra_AuxiliaryInfo_DoInNewTran" ItemType="TZemra_Procedure" No="3" Count="2" N0="a" O0="dbo" N1="b&amp;c" O1="x"></a>  )"
        << "TZemra_AuxiliaryInfo_DoInNewTran|3|dbo.a.;x.b&c.";
    // The second entry has no C1, so its column is empty and the expected text ends in a dot.
    QTest::newRow("do not update")
        << R"(<A Class="TZemra_AuxiliaryInfo_DoNotUpdate" No="1" Count="2" N0="T" O0="dbo" C0="Phone" N1="U" O1="dbo"></A>)"
        << "TZemra_AuxiliaryInfo_DoNotUpdate|1|dbo.T.Phone;dbo.U.";
    // S0 carries the statement as hex digits, four to a character, so twelve digits give the three
    // letters abc. A missing No is read as 0.
    QTest::newRow("after update, no number")
        << R"(<A Class="TZemra_AuxiliaryInfo_DoAfterUpdate" Count="1" S0="610062006300"></A>)"
        << "TZemra_AuxiliaryInfo_DoAfterUpdate|0|abc";
    QTest::newRow("before update") << R"(<A Class="TZemra_AuxiliaryInfo_DoBeforeUpdate" No="7"></A>)"
                                   << "TZemra_AuxiliaryInfo_DoBeforeUpdate|7|";
    QTest::newRow("no end tag") << R"(<A Class="TZemra_AuxiliaryInfo_DoBeforeUpdate" No="7">)" << "";
}

void TestTree::auxiliaryXml()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    TZemra_SQLServer db;
    auto *p = db.AddNew<TZemra_Procedure>();
    p->SetName(QStringLiteral("spAux_X"));
    // The object read is attached to p and also entered in the list of the database, so info is
    // not to be deleted here.
    TZemra_AuxiliaryInfo *info = TZemra_AuxiliaryInfo::CreateFromXML(xml, p);
    if (expected.isEmpty()) {
        QCOMPARE(info, nullptr);
        return;
    }
    QVERIFY(info);
    QCOMPARE(p->AuxiliaryInfo(), info);
    QCOMPARE(db.AuxiliaryInfoList().Count(), 1);
    QStringList entries;
    // The base class has no common way to read entries here, so each kind is reached through its
    // own class. The DoBeforeUpdate row expects no entries at all.
    if (auto *t = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(info))
        for (int i = 0; i < t->Count(); ++i)
            entries << t->Entry(i).Owner + u'.' + t->Entry(i).Name + u'.';
    if (auto *t = dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(info))
        for (int i = 0; i < t->Count(); ++i)
            entries << t->Entry(i).Owner + u'.' + t->Entry(i).Name + u'.' + t->Entry(i).Column;
    if (auto *t = dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(info))
        for (int i = 0; i < t->Count(); ++i)
            entries << t->SQL(i);
    // The parts are joined into the form used by the rows, for example class name, 3, and
    // dbo.a.;x.b&c. for the first one.
    QCOMPARE(QStringList({info->ClassName(), QString::number(info->OrderNo()), entries.join(u';')}).join(u'|'),
             expected);
    // Its own text reads back to the same object.
    const QString text = info->ToXml();
    // ItemType and Name come from the procedure that holds the information: the rows give no Name,
    // yet it has to appear in the text.
    QVERIFY(text.startsWith(QLatin1String("\r\n  <A Class=\"") + info->ClassName()
                            + QLatin1String("\" ItemType=\"TZemra_Procedure\" Name=\"spAux_X\"")));
    QVERIFY(text.endsWith(QLatin1String(">\r\n  </A>")));
    auto *q = db.AddNew<TZemra_Procedure>();
    // The name is part of the text, so q needs the same one as p for the two texts to match.
    q->SetName(QStringLiteral("spAux_X"));
    TZemra_AuxiliaryInfo *again = TZemra_AuxiliaryInfo::CreateFromXML(text, q);
    QCOMPARE(again->ToXml(), text);
}

void TestTree::auxiliaryList()
{
    // 18 is the length of spAux_DoInNewTran_, so reading starts at the first digit and stops at
    // the next underscore, giving 10. In the next check nothing follows the prefix and the result
    // is 0.
    QCOMPARE(TZemra_AuxiliaryInfo::FindOrderNo(QStringLiteral("spAux_DoInNewTran_10_myDesc"), 18), 10);
    QCOMPARE(TZemra_AuxiliaryInfo::FindOrderNo(QStringLiteral("spAux_DoInNewTran_"), 18), 0);
    // Blank lines and spaces may come before the detection line, but other text may not, as the
    // next check shows.
    QVERIFY(TZemra_AuxiliaryInfo::HasDetectionPattern(
        QLatin1String("\r\n   \n  -- do not remove or change this line -- this is for updater detection \nCREATE")));
    QVERIFY(!TZemra_AuxiliaryInfo::HasDetectionPattern(QStringLiteral("CREATE PROC x\n") + Zemra_AuxDetectionLine));
    auto db = std::make_unique<TZemra_SQLServer>();
    auto *p1 = db->AddNew<TZemra_Procedure>();
    auto *p2 = db->AddNew<TZemra_Procedure>();
    auto a = std::make_unique<TZemra_AuxiliaryInfo_DoAfterUpdate>();
    a->SetOrderNo(10);
    auto b = std::make_unique<TZemra_AuxiliaryInfo_DoAfterUpdate>();
    b->SetOrderNo(2);
    // The plain pointers are taken before the moves below empty a and b; they identify the two
    // objects in the list.
    TZemra_AuxiliaryInfo *pa = a.get(), *pb = b.get();
    p1->SetAuxiliaryInfo(std::move(a));
    p2->SetAuxiliaryInfo(std::move(b));
    TZemra_AuxiliaryInfoList &list = db->AuxiliaryInfoList();
    QCOMPARE(list.Count(), 2);
    // Order 2 belongs before order 10, so the position for pb is 0, although it was entered
    // second.
    QCOMPARE(list.FindPosByOrder(pb), 0);
    // The list does not sort itself on entry; the move from 1 to 0 puts pb first, and
    // GetItemsByType keeps that order.
    list.Move(1, 0);
    QCOMPARE(list.GetItemsByType(TZemra_AuxiliaryKind::DoAfterUpdate),
             (std::vector<TZemra_AuxiliaryInfo *>{pb, pa}));
    QVERIFY(list.GetItemsByType(TZemra_AuxiliaryKind::DoInNewTran).empty());
    // Destroying an item takes its information out of the list.
    db->RemoveAt(0);
    // The owner returned by RemoveAt was dropped at once, so pa is no more than an address to look
    // for and must not be dereferenced. pb has moved up to 0.
    QCOMPARE(list.Find(pa), -1);
    QCOMPARE(list.Find(pb), 0);
    // An item taken out of a tree may outlive its database.
    auto kept = db->RemoveAt(0);
    // list refers to a member of the database and must not be used from here on.
    db.reset();
    QVERIFY(kept->IsAuxiliary());
    // The information stays with its item, but its link to the list is cleared, so nothing points
    // into the destroyed database.
    QCOMPARE(kept->AuxiliaryInfo()->List(), nullptr);
}

// The tests need no window system, so this main sets up a core application without a GUI.
QTEST_GUILESS_MAIN(TestTree)
#include "tst_tree.moc"
