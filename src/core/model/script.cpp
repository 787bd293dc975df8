// Scripts and type scripts: names by call type, snapshot attributes and
// the look-ups by call type.
#include "model/script.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/snapshot.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_Script, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_TypeScript, TZemra_Script)

QString ScriptKinds(int AKind)
{
    switch (AKind) {
    case skType: return QStringLiteral("Type");
    case skItem: return QStringLiteral("Item");
    default: return QString();
    }
}

QString ScriptCallTypes(int ACallType)
{
    static const char *const names[Zemra_ScriptCallTypeCount] = {"Before Drop",   "After Drop",    "Before Change",
                                                                 "After Change",  "Before Create", "After Create"};
    return ACallType >= 0 && ACallType < Zemra_ScriptCallTypeCount ? QLatin1String(names[ACallType]) : QString();
}

QString TZemra_Script::GetName() const
{
    const QString t = ScriptCallTypes(FCallType);
    return t.isEmpty() ? QStringLiteral("-Unknown-") : t;
}

QString TZemra_Script::GetToString_FixedFields() const
{
    QString r = TZemra_BaseItem::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("Kind"), IntText(FKind));
    AppendAtt(r, QStringLiteral("CallType"), IntText(FCallType));
    return r;
}

void TZemra_Script::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_BaseItem::SetFromString_FixedFields(AttNodes);
    // Absent reads -1, which the one-byte codes hold as 255 (none).
    FKind = TScriptKind(std::uint8_t(AttNodes.Int("Kind", -1)));
    FCallType = TScriptCallType(std::uint8_t(AttNodes.Int("CallType", -1)));
}

// The first group of AGroupClass among AItem's children whose member type is S.
template <class S>
static TZemra_BaseItems *groupOf(const TZemra_BaseItem *AItem, const TZemra_ItemClass *AGroupClass)
{
    if (!AItem)
        return nullptr;
    for (int i = 0; i < AItem->Count(); ++i) {
        auto *g = dynamic_cast<TZemra_BaseItems *>(AItem->Items(i));
        if (g && g->ClassType()->InheritsFrom(AGroupClass) && g->MemberType() == &S::StaticClass)
            return g;
    }
    return nullptr;
}

// The group's members by call type; a later member replaces an earlier one.
template <class S, class Arr>
static Arr scriptsOf(const TZemra_BaseItems *AGroup)
{
    Arr r{};
    if (!AGroup)
        return r;
    for (int k = 0; k < AGroup->Count(); ++k)
        if (auto *s = dynamic_cast<S *>(AGroup->Items(k)); s && s->CallType() < Zemra_ScriptCallTypeCount)
            r[s->CallType()] = s;
    return r;
}

TScripts TZemra_Script::Scripts(const TZemra_BaseItem *AItem)
{
    return scriptsOf<TZemra_Script, TScripts>(groupOf<TZemra_Script>(AItem, &TZemra_Scripts::StaticClass));
}

TTypeScripts TZemra_TypeScript::Scripts(const TZemra_Database *AItem)
{
    return scriptsOf<TZemra_TypeScript, TTypeScripts>(TypeScriptsGroup(AItem));
}

TZemra_TypeScripts *TZemra_TypeScript::TypeScriptsGroup(const TZemra_Database *AItem)
{
    return static_cast<TZemra_TypeScripts *>(
        groupOf<TZemra_TypeScript>(AItem, &TZemra_TypeScripts::StaticClass));
}

bool TZemra_TypeScript::FindScript(const TZemra_Database *AItem, TScriptCallType ACallType,
                                   TZemra_BaseItem *&TypeScripts, TZemra_BaseItem *&TypeScript)
{
    // The same look-up as the update's, so that the script edited is the one
    // that runs.
    TZemra_TypeScripts *group = TypeScriptsGroup(AItem);
    TypeScripts = group;
    TypeScript = nullptr;
    if (group && ACallType < Zemra_ScriptCallTypeCount)
        TypeScript = scriptsOf<TZemra_TypeScript, TTypeScripts>(group)[ACallType];
    return TypeScript != nullptr;
}

} // namespace zemra::model
