// The object-name model: a handful of statement shapes, read in the order
// they stand in a batch.
#include "support/objectcatalog.h"

#include "db/dberror.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/baseitems.h"
#include "model/table.h"
#include "model/textitems.h"

#include <QMutex>
#include <QRegularExpression>

namespace zemra::update::test {

namespace {

// One or two name parts, each in brackets or a bare word. A closing bracket inside brackets is
// doubled, so [Or]]ders] is one part. It has no capture group of its own, so the patterns built
// from it can wrap it and number their groups freely.
const QString kName = QStringLiteral(R"((?:\[(?:[^\]]|\]\])*\]|[\w#@$]+)(?:\.(?:\[(?:[^\]]|\]\])*\]|[\w#@$]+))?)");
// Adds one capture group wherever it is inserted: the literal's content without its outer quotes,
// inner quotes still doubled. Unquote undoes the doubling.
const QString kLit = QStringLiteral(R"(N?'((?:[^']|'')*)')");

// Takes its argument by value because it edits the copy. [Or]]ders] gives Or]ders, and a name
// without brackets comes back unchanged.
QString Unbracket(QString APart)
{
    if (APart.startsWith(u'[') && APart.endsWith(u']'))
        APart = APart.mid(1, APart.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
    return APart;
}

QString Unquote(const QString &ALiteral) { return QString(ALiteral).replace(QLatin1String("''"), QLatin1String("'")); }

// One row with the single column Name, the shape in which both free-name queries are answered.
db::DataSet NameResult(const QString &AName)
{
    return db::DataSet({db::FieldDef{QStringLiteral("Name"), db::FieldType::String}}, {{AName}});
}

} // namespace

struct ObjectCatalog::State
{
    // The schema Split gives a name that has none of its own.
    QString DefaultSchema;
    // Held by the responder from Attach for the whole of one command, so the statements of two
    // batches do not mix. Add and Objects work without it and belong before and after the update.
    QMutex Lock;
    // By lower-case "schema.name": the name as made and the kind.
    QMap<QString, QPair<QString, QString>> Objects;

    // Schema and name of a one- or two-part name.
    QPair<QString, QString> Split(const QString &AName) const
    {
        // Group 1 is the first part, group 2 whatever follows the dot after it. A dot inside
        // brackets does not divide: [a.b] stays one part.
        static const QRegularExpression parts(QStringLiteral(R"(^(\[(?:[^\]]|\]\])*\]|[^.\[]+)(?:\.(.+))?$)"));
        const QRegularExpressionMatch m = parts.match(AName.trimmed());
        // Empty text or a leading dot does not match; the text is then taken as a bare name in the
        // default schema.
        if (!m.hasMatch())
            return {DefaultSchema, AName.trimmed()};
        if (m.captured(2).isEmpty())
            return {DefaultSchema, Unbracket(m.captured(1))};
        return {Unbracket(m.captured(1)), Unbracket(m.captured(2))};
    }
    // Lower case makes lookups ignore case, while the map's value keeps the spelling of the
    // creation. Dbo.Orders and dbo.ORDERS share the key dbo.orders.
    static QString Key(const QPair<QString, QString> &AName)
    {
        return (AName.first + u'.' + AName.second).toLower();
    }
    bool Exists(const QPair<QString, QString> &AName) const { return Objects.contains(Key(AName)); }

    // Throws 2714 when the key is taken, whatever the kind, since tables, views, procedures and
    // constraints share one set of names in a schema. Temporary names (#) are not tracked, so
    // creating one twice passes.
    void Create(const QPair<QString, QString> &AName, const QString &AKind)
    {
        if (AName.second.startsWith(u'#'))
            return;
        if (Exists(AName))
            throw db::EDbError(QStringLiteral("There is already an object named '%1' in the database.").arg(AName.second),
                               QStringLiteral("42S01"), 2714);
        Objects.insert(Key(AName), {AName.first + u'.' + AName.second, AKind});
    }
    // The counterpart of Create: throws 3701 for a missing name and skips temporary ones. AWhat
    // goes into the message and is not compared with the stored kind.
    void Drop(const QPair<QString, QString> &AName, const QString &AWhat)
    {
        if (AName.second.startsWith(u'#'))
            return;
        if (!Exists(AName))
            throw db::EDbError(QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have "
                                              "permission.")
                                   .arg(AWhat, AName.second),
                               QStringLiteral("42000"), 3701);
        Objects.remove(Key(AName));
    }
    // Tries the name itself, then adds a number to the original name: with Orders and Orders_1
    // taken it returns Orders_2. Nothing is reserved; the name counts as taken once a statement
    // creates it.
    QString FreeName(const QString &ASchema, const QString &AName) const
    {
        QString r = AName;
        for (int i = 1; Exists({ASchema, r}); ++i)
            r = AName + u'_' + QString::number(i);
        return r;
    }

    // Answers a free-name query with a result set and stops there. Otherwise it applies the
    // recognised statements to Objects in text order and returns whether there were any. An error
    // from Create or Drop leaves the method at once, and statements before the failing one keep
    // their effect.
    bool Answer(const QString &AText, db::ExecResult &oResult)
    {
        // Here and in the next pattern group 1 is the schema and group 2 the name, so one loop
        // serves both. The dot must match line breaks because the while loop stands some lines
        // below the assignments.
        static const QRegularExpression freeName(
            QStringLiteral(R"(set @Owner = N?'((?:[^']|'')*)' set @Name = N?'((?:[^']|'')*)'.*while\(isNull\(object_id)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression proposed(
            QStringLiteral(R"(^\s*Select Name = \[dbo\]\.\[fnUpdater_GetNewName\w*\]\(N?'((?:[^']|'')*)', N?'((?:[^']|'')*)'\))"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpression *e : {&freeName, &proposed})
            if (const QRegularExpressionMatch m = e->match(AText); m.hasMatch()) {
                oResult.ResultSets << NameResult(FreeName(Unquote(m.captured(1)), Unquote(m.captured(2))));
                return true;
            }

        // One alternative matches at a time, and its groups are read by number below: 1-3
        // procedure, 4-5 view and 6-7 function drops under a guard, 8-9 CREATE, 10-11 plain DROP,
        // 12-13 rename, 14-15 the @Name literal, 16-17 and 18-19 adding and dropping a constraint.
        // A new group shifts the numbers after it. A guarded drop is matched from its IF, so its
        // DROP is not found again as a plain one, which would fail on a missing object.
        static const QRegularExpression statement(
            QStringLiteral(R"(IF\s+EXISTS\s*\(SELECT name FROM sysobjects WHERE (?:name = %2|id = object_id\(%2\)) AND type = '\w+'\)\s*DROP PROCEDURE\s+(%1))"
                           R"(|if Exists\(Select \* From dbo\.sysobjects Where OBJECTPROPERTY\(id, N'IsView'\) = 1 And Name Not Like N'#%%' And Id = Object_Id\(%2\)\)\s*Drop View\s+(%1))"
                           R"(|IF\s+EXISTS\s*\(SELECT (?:name|\*) FROM (?:dbo\.)?sysobjects WHERE id = object_id\(%2\) AND xtype in \(N'FN', N'IF', N'TF'\)\)\s*DROP function\s+(%1))"
                           R"(|\bCREATE\s+(PROCEDURE|PROC|VIEW|TABLE|FUNCTION|TRIGGER|DEFAULT|RULE)\s+(%1))"
                           R"(|\bDROP\s+(PROCEDURE|VIEW|TABLE|FUNCTION|TRIGGER)\s+(%1))"
                           R"(|\bsp_rename\s+%2\s*,\s*%2)"
                           R"(|Select @Name = (N)?'((?:[^']|'')*)')"
                           R"(|ALTER TABLE\s+(%1)\s+ADD CONSTRAINT\s+(?:'\+ @Name\+ '|(%1)))"
                           R"(|ALTER TABLE\s+(%1)\s+DROP CONSTRAINT\s+(%1))")
                .arg(kName, kLit),
            QRegularExpression::CaseInsensitiveOption);
        // Carries the name from a "Select @Name =" to the ADD CONSTRAINT that splices @Name in. It
        // lives for one call, so both must stand in the same batch.
        QString pendingName;
        auto it = statement.globalMatch(AText);
        bool any = false;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            any = true;
            auto cap = [&](int i) { return m.captured(i); };
            if (!cap(3).isEmpty()) { // guarded procedure drop
                // Tells the two guard forms apart by whether group 1 took part, as its content
                // could be empty.
                const bool byName = m.capturedStart(1) >= 0;
                bool guard = false;
                if (byName) {
                    // This guard knows no schema: a procedure of that name in any schema satisfies
                    // it. With only sales.spA present, the guard for spA passes and the drop,
                    // looking for dbo.spA, still fails with 3701.
                    for (const auto &o : std::as_const(Objects))
                        guard = guard || (o.second == QLatin1String("P") && o.first.section(u'.', 1).compare(Unquote(cap(1)), Qt::CaseInsensitive) == 0);
                } else {
                    guard = Exists(Split(Unquote(cap(2))));
                }
                if (guard)
                    Drop(Split(cap(3)), QStringLiteral("procedure"));
            } else if (!cap(5).isEmpty()) {
                if (Exists(Split(Unquote(cap(4)))))
                    Drop(Split(cap(5)), QStringLiteral("view"));
            } else if (!cap(7).isEmpty()) {
                if (Exists(Split(Unquote(cap(6)))))
                    Drop(Split(cap(7)), QStringLiteral("function"));
            } else if (!cap(8).isEmpty()) {
                // The pattern ignores case, so the word is brought to upper case for the
                // comparisons. PROC and PROCEDURE both end in the last choice, P.
                const QString kind = cap(8).toUpper();
                Create(Split(cap(9)), kind == QLatin1String("TABLE")       ? QStringLiteral("U")
                                      : kind == QLatin1String("VIEW")      ? QStringLiteral("V")
                                      : kind == QLatin1String("FUNCTION")  ? QStringLiteral("FN")
                                      : kind == QLatin1String("TRIGGER")   ? QStringLiteral("TR")
                                      : kind == QLatin1String("DEFAULT")   ? QStringLiteral("D")
                                      : kind == QLatin1String("RULE")      ? QStringLiteral("R")
                                                                           : QStringLiteral("P"));
            } else if (!cap(10).isEmpty()) {
                Drop(Split(cap(11)), cap(10).toLower());
            } else if (m.capturedStart(12) >= 0) {
                const auto from = Split(Unquote(cap(12)));
                // The second argument of sp_rename is a bare name; the object stays in the schema
                // of the old one.
                const QPair<QString, QString> to{from.first, Unbracket(Unquote(cap(13)))};
                if (!Exists(from))
                    throw db::EDbError(QStringLiteral("Either the parameter @objname is ambiguous or the claimed "
                                                      "@objtype (object) is wrong."),
                                       QStringLiteral("42000"), 15248);
                const QString kind = Objects.value(Key(from)).second;
                // Removed before Create, so a rename that changes only the case, orders to Orders,
                // does not collide with itself.
                Objects.remove(Key(from));
                Create(to, kind);
            } else if (m.capturedStart(15) >= 0) {
                pendingName = Unquote(cap(15));
                // A literal without N holds only what the code page has.
                if (cap(14).isEmpty())
                    for (QChar &c : pendingName)
                        if (c.unicode() > 0xFF)
                            c = u'?';
            } else if (!cap(16).isEmpty()) {
                // The spliced form stands inside a string literal, where a quote in the table's
                // name is doubled, hence Unquote. The constraint is filed under the table's schema
                // with kind C, be it a key, a check or a default.
                const auto table = Split(Unquote(cap(16)));
                const QString name = cap(17).isEmpty() ? pendingName : cap(17);
                Create({table.first, Unbracket(name)}, QStringLiteral("C"));
            } else if (!cap(18).isEmpty()) {
                Drop({Split(cap(18)).first, Unbracket(cap(19))}, QStringLiteral("constraint"));
            }
        }
        return any;
    }
};

ObjectCatalog::ObjectCatalog(const QString &ADefaultSchema) : FState(std::make_shared<State>())
{
    FState->DefaultSchema = ADefaultSchema;
}

// Goes through Create, so a duplicate throws here too and temporary names are ignored.
void ObjectCatalog::Add(const QString &ASchema, const QString &AName, const QString &AKind)
{
    FState->Create({ASchema, AName}, AKind);
}

void ObjectCatalog::AddTree(const model::TZemra_Database &ADatabase)
{
    using namespace zemra::model;
    // An empty result means the item is not tracked. Indexes are excluded from the constraints
    // because their names need to be unique only within their table.
    auto kindOf = [](const TZemra_BaseItem *AItem) -> QString {
        if (dynamic_cast<const TZemra_Table *>(AItem))
            return QStringLiteral("U");
        if (dynamic_cast<const TZemra_View *>(AItem))
            return QStringLiteral("V");
        if (dynamic_cast<const TZemra_Procedure *>(AItem))
            return QStringLiteral("P");
        if (dynamic_cast<const TZemra_Function *>(AItem))
            return QStringLiteral("FN");
        if (dynamic_cast<const TZemra_Trigger *>(AItem))
            return QStringLiteral("TR");
        if (dynamic_cast<const TZemra_Constraint *>(AItem) && !dynamic_cast<const TZemra_Index *>(AItem))
            return QStringLiteral("C");
        return QString();
    };
    // Accepts a null pointer, as for a table without a primary key, and skips placeholders, which
    // stand for no object.
    auto add = [&](const TZemra_BaseItem *AItem) {
        if (AItem && !AItem->IsNull() && !kindOf(AItem).isEmpty())
            Add(AItem->Schema(), AItem->Name(), kindOf(AItem));
    };
    for (int i = 0; i < ADatabase.Count(); ++i) {
        const TZemra_BaseItem *c = ADatabase.Items(i);
        add(c);
        // A table's key, defaults and checks lie below it and not among the database's own items,
        // so they are fetched here.
        if (const auto *t = dynamic_cast<const TZemra_Table *>(c)) {
            add(t->PrimaryKey());
            for (const TZemra_BaseItem *g : {static_cast<const TZemra_BaseItem *>(t->ConstraintDefaults()),
                                             static_cast<const TZemra_BaseItem *>(t->ConstraintChecks())})
                for (int k = 0; g && k < g->Count(); ++k)
                    add(g->Items(k));
        }
    }
}

void ObjectCatalog::Attach(db::FakeServer &AServer)
{
    // The lambda holds the state itself and not the catalog, so the responder stays valid if the
    // catalog goes first. Both see the same names.
    std::shared_ptr<State> state = FState;
    AServer.SetResponder([state](const db::SqlCommand &ACommand, db::ExecResult &oResult) {
        QMutexLocker lock(&state->Lock);
        state->Answer(ACommand.Text, oResult);
        // Reports the command as answered even if nothing in it was recognised; the result is then
        // left as it came.
        return true;
    });
}

QStringList ObjectCatalog::Objects() const
{
    QStringList r;
    for (const auto &o : std::as_const(FState->Objects))
        r << o.first + u' ' + o.second;
    r.sort(Qt::CaseInsensitive);
    return r;
}

} // namespace zemra::update::test
