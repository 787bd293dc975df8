// Change scripts per item class and the rebuild script of a table whose
// columns changed.
#include "update/changescript.h"
#include "update/treeitems.h"

#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/table.h"
#include "model/userdatatype.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include "db/sqltext.h"

#include <limits>

namespace zemra::update {

using namespace zemra::model;

namespace {

// A reference rather than a copy: binding it does not read the string, so it does not matter in
// which order the globals of different files are initialised.
const QString &CRLF = Zemra_CrLf;

// Puts a value back when the scope ends, also on an exception.
template <class Restore>
class ScopeRestore
{
public:
    explicit ScopeRestore(Restore ARestore) : FRestore(std::move(ARestore)) {}
    // Runs during stack unwinding too, so the restoring function must not throw.
    ~ScopeRestore() { FRestore(); }
    // A copy would run the restoring function a second time. TemporaryName can still return one by
    // value, because the returned object is built directly in the caller's variable.
    ScopeRestore(const ScopeRestore &) = delete;
    ScopeRestore &operator=(const ScopeRestore &) = delete;

private:
    Restore FRestore;
};

// Renames the item at once and hands back the object that undoes it. The caller must keep that
// object in a named variable; dropped, it would put the old name back before any script is made.
auto TemporaryName(TZemra_BaseItem *AItem, const QString &AName)
{
    const QString old = AItem->Name();
    AItem->SetName(AName);
    return ScopeRestore([AItem, old] { AItem->SetName(old); });
}

void AddSQLs(QString &ACollected, const QString &ANew) { ACollected = SQLMerge({ACollected, ANew}); }

void AddToList(QString &AList, const QString &AEntry)
{
    if (!AList.isEmpty())
        AList += QLatin1String(", ");
    AList += AEntry;
}

// The column of AColumns with that name and schema (ignoring case); placeholders are skipped.
TZemra_Column *FindColumn(const TZemra_BaseItem *AColumns, const QString &AName, const QString &ASchema)
{
    if (!AColumns)
        return nullptr;
    for (int i = 0; i < AColumns->Count(); ++i) {
        auto *c = dynamic_cast<TZemra_Column *>(Present(AColumns->Items(i)));
        if (c && SameText(c->Name(), AName) && SameText(c->Schema(), ASchema))
            return c;
    }
    return nullptr;
}

// Keeps the order of the collection and leaves out placeholders and items that are not columns; a
// null collection gives an empty list.
std::vector<TZemra_Column *> ColumnsOf(const TZemra_BaseItem *AColumns)
{
    std::vector<TZemra_Column *> r;
    if (AColumns)
        for (int i = 0; i < AColumns->Count(); ++i)
            if (auto *c = dynamic_cast<TZemra_Column *>(Present(AColumns->Items(i))))
                r.push_back(c);
    return r;
}

std::vector<TZemra_ConstraintDefault *> DefaultsOf(const TZemra_Table *ATable)
{
    std::vector<TZemra_ConstraintDefault *> r;
    if (const TZemra_BaseItem *g = ATable->ConstraintDefaults())
        for (int i = 0; i < g->Count(); ++i)
            if (auto *d = dynamic_cast<TZemra_ConstraintDefault *>(Present(g->Items(i))))
                r.push_back(d);
    return r;
}

// The type a copied value is cast to: the system type of the kept
// column's user type, else the current column's type, widened to the base
// column's for the two widening columns.
QString CastType(const TZemra_Table *T, const TZemra_Column *W, const TZemra_Column *C, const TZemra_Column *D)
{
    // W is the column whose definition the new table receives, so a user type is taken from there
    // and resolved to its system type with length and scale.
    if (const TZemra_UserDefinedDataType *ud = W->UDDataType())
        return TypeAsText(ud->DataType(), ud->DataLen(), ud->DataScale());
    const QString own = C->DataType();
    // With an own length of 50 and a base length of 100 the base type is returned, so the copy
    // does not cut long values. If either text has no readable length, the own type stands.
    if (IsWideningColumn(T->Name(), C->Name())) {
        qint64 ownLen = 0, baseLen = 0;
        const QString base = D->DataType();
        if (TypeTextLength(own, ownLen) && TypeTextLength(base, baseLen) && baseLen > ownLen)
            return base;
    }
    return own;
}

// --- The class forms ----------------------------------------------------

bool GeneralLeakage(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo, QString &oCreate, QString &oChange,
                    QString &oDrop)
{
    // At most one of the three texts is filled: change when both sides exist and differ, drop when
    // only the base has the item, create when only the new side has it. False means there is
    // nothing to do.
    TZemra_BaseItem *from = Present(AFrom);
    TZemra_BaseItem *to = Present(AChangeTo);
    if (from && to) {
        if (from->IsEqualTo(to))
            return false;
        // The drop comes first because the new object usually takes the same name.
        oChange = SQLMerge({from->SQL_Drop(), to->SQL_Create(), to->SQL_AfterCreate()});
        return true;
    }
    if (from) {
        oDrop = from->SQL_Drop();
        return true;
    }
    if (to) {
        oCreate = SQLMerge({to->SQL_Create(), to->SQL_AfterCreate()});
        return true;
    }
    return false;
}

bool CollectionLeakage(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo, QString &oCreate, QString &oChange,
                       QString &oDrop)
{
    TZemra_BaseItem *from = Present(AFrom);
    TZemra_BaseItem *to = Present(AChangeTo);
    // Collections of different classes are not compared; like equal ones, they give no script.
    if (from && to && (from->ItemType() != to->ItemType() || from->IsEqualTo(to)))
        return false;
    if (!from && !to)
        return false;

    auto add = [&](TZemra_BaseItem *AF, TZemra_BaseItem *AT) {
        const TZemra_BaseItem *typed = AF ? AF : AT;
        // Local texts are needed because SQL_Leakage clears its outputs on entry; passing the
        // collected ones would wipe what earlier children added.
        QString c, ch, d;
        if (SQL_Leakage(typed->ItemType(), AF, AT, c, ch, d)) {
            AddSQLs(oCreate, c);
            AddSQLs(oChange, ch);
            AddSQLs(oDrop, d);
        }
    };

    // A working list of the new side's children, from which each match is removed. With a and b in
    // the base and b and c in the new version, a is dropped, b is compared, and c remains at the
    // end to be created.
    TZemra_BaseItemArray partners = TZemra_BaseItem::GetChildsOf(to);
    if (from)
        for (int i = 0; i < from->Count(); ++i) {
            TZemra_BaseItem *child = from->Items(i);
            if (!child)
                continue;
            TZemra_BaseItem *partner = nullptr;
            for (auto it = partners.begin(); it != partners.end(); ++it)
                if ((*it)->ItemType() == child->ItemType() && SameText((*it)->Schema(), child->Schema())
                    && SameText((*it)->Name(), child->Name())) {
                    partner = *it;
                    // Erasing invalidates the iterator, so the loop must be left straight away. It
                    // also keeps one partner from being matched twice.
                    partners.erase(it);
                    break;
                }
            add(child, partner);
        }
    for (TZemra_BaseItem *rest : partners)
        add(nullptr, rest);
    // True even when no child produced any text, so the texts themselves tell whether there is
    // work.
    return true;
}

bool ColumnLeakage(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo, QString &oCreate, QString &oChange,
                   QString &oDrop)
{
    TZemra_BaseItem *from = Present(AFrom);
    TZemra_BaseItem *to = Present(AChangeTo);
    auto *fromCol = dynamic_cast<TZemra_Column *>(from);
    auto *toCol = dynamic_cast<TZemra_Column *>(to);
    // An item that is not a column, on either side, is handled by dropping and creating.
    if ((from && !fromCol) || (to && !toCol))
        return GeneralLeakage(AFrom, AChangeTo, oCreate, oChange, oDrop);
    if (!from && !to)
        return false;
    if (!to) {
        oDrop = from->SQL_Drop();
        return true;
    }
    if (!from) {
        oCreate = SQLMerge({to->SQL_Create(), to->SQL_AfterCreate()});
        return true;
    }
    if (from->IsEqualTo(to))
        return false;
    // A change never shortens a column.
    const int keptLen = toCol->Len();
    // toCol belongs to the live model, so its length is lent for the statement and put back on
    // leaving. The guard stands before the change to cover an exception while the text is made.
    ScopeRestore restoreLen([toCol, keptLen] { toCol->SetLenTo(keptLen); });
    // With 100 in the base and 50 in the new version, the statement is written with 100.
    if (fromCol->Len() > toCol->Len())
        toCol->SetLenTo(fromCol->Len());
    const TZemra_Table *t = fromCol->Table();
    oChange = QLatin1String(" ALTER TABLE ") + (t ? t->NameFullBracket() : QString()) + QLatin1String(" ALTER COLUMN ")
              + toCol->GetSQL_AddBase(QString());
    return true;
}

// ANameInLiteral must come in already escaped for the outer EXEC text. A name O'x arrives as O''x
// and stands as O''''x inside OBJECT_ID, but as O''x after SET IDENTITY_INSERT. The check at run
// time is needed because the server rejects SET IDENTITY_INSERT for a table without an identity
// column.
QString IdentityInsert(const QString &ANameInLiteral, const char *AOnOff)
{
    // The name stands inside OBJECT_ID('...') inside EXEC('...'): quoted twice.
    return QLatin1String("       If (OBJECTPROPERTY(OBJECT_ID(''") + sql::InLiteral(ANameInLiteral) + QLatin1String("''),")
           + QLatin1String(" ''TableHasIdentity'') = 1) SET IDENTITY_INSERT ") + ANameInLiteral + u' '
           + QLatin1String(AOnOff);
}

// The script that rebuilds B as T under the temporary name and renames it.
QString RebuildScript(TZemra_Table *B, TZemra_Table *T)
{
    const QString N = RebuildTempName(T->Name());
    const QString nameN = GetNameBy(*T, N);
    // Two spellings are used below: nameN in statements of the script itself, and nameNLit inside
    // the EXEC('...') text, where apostrophes must be doubled.
    const QString nameNLit = sql::InLiteral(nameN);
    const TZemra_Columns *tc = T->Columns();
    const TZemra_Columns *bc = B->Columns();

    QString insertList, selectList;
    const TZemra_Column *identity = tc ? tc->IdentityColumn() : nullptr;
    // Old identity values are kept only if the base has that column too; otherwise the server
    // numbers the copied rows.
    const bool identityInsert = identity && FindColumn(bc, identity->Name(), identity->Schema());
    QString insertText;
    if (identityInsert)
        insertText = IdentityInsert(nameNLit, "ON") + CRLF;
    insertText += QLatin1String("       INSERT INTO ") + nameNLit + QLatin1String(" (");

    QString iCreate = QLatin1String(" CREATE TABLE ") + nameN + CRLF + QLatin1String(" (");
    QString iChangeToNullable, iBackToNotNull;
    bool first = true;
    for (TZemra_Column *C : ColumnsOf(tc)) {
        TZemra_Column *D = FindColumn(bc, C->Name(), C->Schema());
        // D is the base's counterpart and W the definition that wins. A do-not-update mark on
        // either side keeps the base column; without a counterpart, W is always C.
        TZemra_Column *W = D && (C->Auxiliary_DoNotUpdate() || D->Auxiliary_DoNotUpdate()) ? D : C;
        if (!first)
            iCreate += CRLF + QLatin1String(" ,");
        first = false;
        iCreate += QLatin1String("  ") + W->GetSQL_AddBase(D ? D->DataType() : QString());

        // The server does not accept explicit values for timestamp or computed columns, so they
        // are left out of the copy. Both lists must grow together, because INSERT pairs them by
        // position.
        if (D && W->Type() != s_dt_TimeStamp && W->Formula().trimmed().isEmpty()) {
            AddToList(insertList, sql::InLiteral(sql::BracketName(W->Name())));
            const QString source = sql::InLiteral(sql::BracketName(D->Name()));
            // An unchanged column is copied as it is; a changed one is cast to the type chosen by
            // CastType.
            if (D->IsEqualTo(W))
                AddToList(selectList, source);
            else
                AddToList(selectList, QLatin1String("Cast(") + source + QLatin1String(" As ")
                                          + sql::InLiteral(CastType(T, W, C, D)) + u')');
        } else if (!D && !C->Nullable() && !C->IsRowGuid() && !C->IsIdentity()) {
            // Copied rows get NULL in a new column; it becomes NOT NULL
            // again only when no NULL is left.
            const QString def = C->GetSQL_AddBase(QString());
            QString defNull = def;
            defNull.replace(QLatin1String("NOT NULL"), QLatin1String("NULL"), Qt::CaseInsensitive);
            const QString toNull = QLatin1String("       ALTER TABLE ") + nameNLit + QLatin1String(" ALTER COLUMN ")
                                   + sql::InLiteral(defNull);
            // With three copied rows and no default, the new column holds NULLs and stays
            // nullable. With a default, the rows were filled during the copy and the NOT NULL
            // definition returns.
            const QString back = QLatin1String("       IF Not EXISTS(SELECT * FROM ") + nameNLit + QLatin1String(" Where ")
                                 + sql::InLiteral(sql::BracketName(C->Name())) + QLatin1String(" is NULL)") + CRLF
                                 + QLatin1String("         ALTER TABLE ") + nameNLit
                                 + QLatin1String(" ALTER COLUMN ") + sql::InLiteral(def);
            iChangeToNullable = SQLMerge({iChangeToNullable, toNull});
            iBackToNotNull = SQLMerge({iBackToNotNull, back});
        }
    }

    // Defaults of nullable columns go after the copy (SQLConstL), the others
    // with the new table (SQLConstF).
    QString SQLConstL, SQLConstF;
    {
        // T bears the temporary name while the defaults' scripts are made, so they are written for
        // the new table before it is renamed.
        auto renamed = TemporaryName(T, N);
        for (TZemra_ConstraintDefault *d : DefaultsOf(T)) {
            const TZemra_Column *col = d->Column();
            const TZemra_Column *own = col ? FindColumn(tc, col->Name(), col->Schema()) : nullptr;
            if (!own)
                continue;
            // Timing decides what copied rows receive. A default present during the copy fills a
            // new NOT NULL column, while a new nullable column gets its default later and so keeps
            // NULL in the old rows.
            QString &target = own->Nullable() ? SQLConstL : SQLConstF;
            AddLine(target, d->SQL_Create());
            AddLine(target, d->SQL_AfterCreate());
        }
    }

    // Columns the user added to the base database stay, with their data
    // and their default.
    for (TZemra_Column *E : ColumnsOf(bc)) {
        // A base column that is in neither group is not carried over, and its data goes with the
        // old table.
        if (FindColumn(tc, E->Name(), E->Schema()) || !IsUserAddedColumn(E))
            continue;
        {
            const int increment = E->IdentityIncrement();
            ScopeRestore restoreIdentity([E, increment] { E->SetIdentityIncrement(increment); });
            // The definition is written with an identity increment of 0, since a table can have
            // just one identity column and the new version may bring its own. The inner block
            // restores the increment as soon as the text is made.
            E->SetIdentityIncrement(0);
            iCreate += CRLF + QLatin1String(" ,  ") + E->GetSQL_AddBase(QString());
        }
        const QString name = sql::InLiteral(sql::BracketName(E->Name()));
        AddToList(insertList, name);
        AddToList(selectList, name);
        // Lasts for one round of the loop, so B has its real name again before the SELECT and DROP
        // TABLE below use it.
        auto renamed = TemporaryName(B, N);
        for (TZemra_ConstraintDefault *d : DefaultsOf(B))
            if (d->Column() == E) {
                QString &target = E->Nullable() ? SQLConstL : SQLConstF;
                AddLine(target, d->SQL_Create());
                AddLine(target, d->SQL_AfterCreate());
                // A column can have one default at most, so the search stops at the first hit.
                break;
            }
    }

    iCreate += CRLF + QLatin1String(" )");

    // With no column to copy, the text begun above, perhaps with an IDENTITY_INSERT ON, is thrown
    // away as a whole rather than left half finished.
    if (!selectList.trimmed().isEmpty()) {
        insertText += insertList + u')' + CRLF + QLatin1String("       SELECT ") + selectList + QLatin1String(" From ")
                      + sql::InLiteral(B->NameFullBracket()) + QLatin1String(" TABLOCKX") + CRLF;
        if (identityInsert)
            insertText += IdentityInsert(nameNLit, "OFF");
    } else {
        insertText.clear();
    }

    // Opens the EXEC literal, which is closed by the COMMIT') added to the script below; all that
    // stands between must be escaped. An empty base table skips the block, including the switch to
    // NULL and back.
    const QString copyBlock = QLatin1String(" IF EXISTS(SELECT * FROM ") + B->NameFullBracket() + u')' + CRLF
                              + QLatin1String(" EXEC('BEGIN TRANSACTION") + CRLF
                              + SQLMerge({iChangeToNullable, insertText, iBackToNotNull}) + CRLF;

    QString r = SQLMerge({QStringLiteral(" BEGIN TRANSACTION"), QStringLiteral(" SET QUOTED_IDENTIFIER ON"),
                          QStringLiteral(" SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"),
                          QStringLiteral(" SET ARITHABORT ON"), QStringLiteral(" SET NUMERIC_ROUNDABORT OFF"),
                          QStringLiteral(" SET CONCAT_NULL_YIELDS_NULL ON"), QStringLiteral(" SET ANSI_NULLS ON"),
                          QStringLiteral(" SET ANSI_PADDING ON"), QStringLiteral(" SET ANSI_WARNINGS ON")})
                + CRLF + CRLF;
    // The old defaults' names must be free before the new table takes them.
    r += (B->ConstraintDefaults() ? B->ConstraintDefaults()->SQL_Drop() : QString()) + CRLF;
    // These defaults join the CREATE TABLE text so that they exist before the copy. If there are
    // none, AddLine sees only white space and adds nothing.
    AddLine(iCreate, SQLConstF + CRLF);
    r += iCreate + CRLF + copyBlock;
    // This COMMIT closes just the inner BEGIN TRANSACTION; the work becomes final with the last
    // COMMIT of the script.
    r += QLatin1String("       COMMIT')") + CRLF + CRLF;
    if (!SQLConstL.isEmpty())
        r += SQLConstL + CRLF + CRLF;
    // The old table goes only after the copy, and before the rename, which needs its name to be
    // free.
    r += QLatin1String(" DROP TABLE ") + B->NameFullBracket() + CRLF;
    // The new name is passed without brackets, because sp_rename would make them part of the name.
    r += QLatin1String(" EXEC sp_rename N'") + sql::InLiteral(nameN) + QLatin1String("', N'") + sql::InLiteral(T->Name()) + u'\''
         + CRLF + CRLF;
    return SQLMerge({r, QStringLiteral(" COMMIT")}) + CRLF;
}

bool TableLeakage(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo, QString &oCreate, QString &oChange,
                  QString &oDrop)
{
    TZemra_BaseItem *from = Present(AFrom);
    TZemra_BaseItem *to = Present(AChangeTo);
    auto *B = dynamic_cast<TZemra_Table *>(from);
    auto *T = dynamic_cast<TZemra_Table *>(to);
    if ((from && !B) || (to && !T))
        return GeneralLeakage(AFrom, AChangeTo, oCreate, oChange, oDrop);
    if (B && !T) {
        oDrop = B->SQL_Drop();
        return true;
    }
    if (T && !B) {
        oCreate = SQLMerge({T->SQL_Create(), T->SQL_AfterCreate()});
        return true;
    }
    // The two cases above leave B null only when T is null as well.
    if (!B)
        return false;
    if (B->IsEqualTo(T))
        return false;
    // Keys, indexes, checks and defaults of a table with equal columns are
    // handled by the update itself.
    const TZemra_Columns *bc = B->Columns();
    const TZemra_Columns *tc = T->Columns();
    // The pointer comparison also covers two tables without a column collection. Other differences
    // between the tables give false here and no script.
    if (bc == tc || (bc && tc && bc->IsEqualTo(tc)))
        return false;
    oChange = RebuildScript(B, T);
    return true;
}

} // namespace

bool IsUserAddedColumn(const TZemra_Column *E)
{
    const TZemra_Database *db = E->DataBase();
    const viewer::TZemra_ViewerInfo *v = db ? db->ViewerInfo() : nullptr;
    const viewer::RowTable *t = v ? v->DataSets(0) : nullptr;
    // Without a viewer, its data set or a valid id the answer is no, and RebuildScript then does
    // not keep the column.
    if (!t || E->DsId() <= 0)
        return false;
    const int pos = t->positionOfId(E->DsId());
    if (pos < 0)
        return false;
    const QVariant value = v->ValueAt(pos, db, viewer::iiIsFactory);
    // Only an explicit Zemra_False counts; a null or any other text leaves the column as not added
    // by the user.
    return !value.isNull() && SameText(value.toString().trimmed(), Zemra_False);
}

void AddLine(QString &AResult, const QString &ASQL)
{
    // The line break goes in front of the text, so blank input leaves the result untouched.
    if (!ASQL.trimmed().isEmpty())
        AResult += CRLF + ASQL;
}

QString GetNameBy(const TZemra_BaseItem &AItem, const QString &AName, const QString &AOwner)
{
    return AItem.GetNameBy(AName, AOwner);
}

QString TZemra_Leakage::Merged() const { return SQLMerge({Create, Change, Drop}); }

QString RebuildTempName(const QString &ATableName)
{
    // Orders becomes Temp_Orders_; the result has no brackets or owner, which GetNameBy adds where
    // needed.
    return QLatin1String("Temp_") + ATableName + u'_';
}

bool SQL_Leakage(const TZemra_ItemClass *AClass, TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo,
                 QString &oCreate, QString &oChange, QString &oDrop)
{
    // Cleared here for all class forms, since they fill only the texts they need and old content
    // would otherwise look like new work.
    oCreate.clear();
    oChange.clear();
    oDrop.clear();
    if (AClass && AClass->InheritsFrom(&TZemra_Table::StaticClass))
        return TableLeakage(AFrom, AChangeTo, oCreate, oChange, oDrop);
    if (AClass && AClass->InheritsFrom(&TZemra_Column::StaticClass))
        return ColumnLeakage(AFrom, AChangeTo, oCreate, oChange, oDrop);
    if (AClass && AClass->InheritsFrom(&TZemra_BaseItems::StaticClass))
        return CollectionLeakage(AFrom, AChangeTo, oCreate, oChange, oDrop);
    // Also the way for a null class, where two null items simply give false.
    return GeneralLeakage(AFrom, AChangeTo, oCreate, oChange, oDrop);
}

bool SQL_Leakage(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo, QString &oCreate, QString &oChange,
                 QString &oDrop)
{
    // The base item's class decides when both exist; the new one's serves when the item is to be
    // created.
    const TZemra_BaseItem *typed = AFrom ? AFrom : AChangeTo;
    return SQL_Leakage(typed ? typed->ItemType() : nullptr, AFrom, AChangeTo, oCreate, oChange, oDrop);
}

bool SQL_Leakage(TZemra_BaseItem *AFrom, TZemra_BaseItem *AChangeTo, TZemra_Leakage &oLeakage)
{
    return SQL_Leakage(AFrom, AChangeTo, oLeakage.Create, oLeakage.Change, oLeakage.Drop);
}

} // namespace zemra::update
