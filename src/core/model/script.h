// Script items: user-written SQL run at a fixed point (TZemra_Script,
// TZemra_TypeScript). Their text is SQL_Create.
#pragma once

#include "model/baseitem.h"

#include <array>
#include <cstdint>

namespace zemra::model {

class TZemra_Database;
class TZemra_TypeScripts;

enum TScriptKind : std::uint8_t { skType = 0, skItem = 1 };
enum TScriptCallType : std::uint8_t {
    sctBeforeDrop = 0,
    sctAfterDrop,
    sctBeforeChange,
    sctAfterChange,
    sctBeforeCreate,
    sctAfterCreate,
    sctNone = 255
};
constexpr int Zemra_ScriptCallTypeCount = 6;

// "Type", "Item"; empty for any other code.
QString ScriptKinds(int AKind);
// "Before Drop" ... "After Create"; empty for any other code.
QString ScriptCallTypes(int ACallType);

class TZemra_Script;
class TZemra_TypeScript;
using TScripts = std::array<TZemra_Script *, Zemra_ScriptCallTypeCount>;
using TTypeScripts = std::array<TZemra_TypeScript *, Zemra_ScriptCallTypeCount>;

class TZemra_Script : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Script() { FComputedName = FComputedSchema = true; }
    TScriptKind Kind() const { return FKind; }
    void SetKind(TScriptKind AValue) { FKind = AValue; }
    TScriptCallType CallType() const { return FCallType; }
    void SetCallType(TScriptCallType AValue) { FCallType = AValue; }

    // The call type's text, "-Unknown-" without one.
    QString GetName() const override;
    QString GetSchema() const override { return QString(); }
    QString GetNameFull() const override { return GetName(); }
    QString GetNameFullBracket() const override { return GetName(); }
    QString GetViewName() const override { return GetName(); }
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

    // The members of the first TZemra_Scripts group (member type
    // TZemra_Script) among AItem's children, by call type.
    static TScripts Scripts(const TZemra_BaseItem *AItem);

    // Runs the text on ADataBase batch by batch, split at "Go" lines,
    // reporting each batch's line range to the viewer's progress callback.
    // False when a batch fails; server errors raise (sql_scripts.cpp).
    bool Run(TZemra_Database *ADataBase, int AProcessedCount) const;
    // "-- Script From Line :" AFrom CR LF "--          To Line :" ATo.
    static QString LineRangeText(int AFrom, int ATo);

private:
    TScriptKind FKind = skItem;
    TScriptCallType FCallType = sctNone;
};

class TZemra_TypeScript : public TZemra_Script
{
    ZEMRA_ITEM_CLASS
public:
    // The database's type scripts by call type (from its first
    // TZemra_TypeScripts group with member type TZemra_TypeScript).
    static TTypeScripts Scripts(const TZemra_Database *AItem);
    // The database's first TZemra_TypeScripts group with member type
    // TZemra_TypeScript, or null.
    static TZemra_TypeScripts *TypeScriptsGroup(const TZemra_Database *AItem);
    // That group and in it the script of the call type, as Scripts finds
    // them (the update runs what this finds); true when the script exists.
    static bool FindScript(const TZemra_Database *AItem, TScriptCallType ACallType, TZemra_BaseItem *&TypeScripts,
                           TZemra_BaseItem *&TypeScript);
};

} // namespace zemra::model
