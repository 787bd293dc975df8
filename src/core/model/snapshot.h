// Snapshot files: the reader (bytes to text, XML to items, attribute access);
// the attribute text helpers of the writer are in xmltext.h.
#pragma once

#include "model/baseitem.h"
#include "model/xmltext.h"

#include <QByteArray>

#include <cstring>

#include <functional>

class QIODevice;

namespace pugi {
struct xml_node_struct;
}

namespace zemra::model {

class TZemra_SnapshotReader;
class TZemra_AttributeSlots;

// First line of a snapshot.
inline const QString Zemra_XmlDeclaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1256\" standalone=\"no\" ?>");
// Reported when a snapshot's version is older than Zemra_MinAppVersion.
inline const QString Zemra_VersionNotReachable = QStringLiteral("Snap shot version is not reachable! Nothing loaded.");

// Texts the user must see while loading (the version refusal).
using TZemra_MessageHandler = std::function<void(const QString &AMessage)>;

// More columns than any key can have.
constexpr int Zemra_MaxRefCount = 4096;
// The deepest nesting of items a snapshot may have, and so the most levels
// a tree read from one can show.
constexpr int Zemra_MaxTreeDepth = 200;

// An attribute name as the reader looks it up: with its length and hash,
// worked out when the program is compiled for a name written in the code.
class TZemra_AttName
{
public:
    template <size_t N>
    consteval TZemra_AttName(const char (&AName)[N]) : FName(AName), FLength(N - 1), FHash(HashOf(AName, N - 1))
    {
    }
    explicit TZemra_AttName(const char *AName) : FName(AName), FLength(0), FHash(HashOfText(AName, FLength)) {}

    // FNV-1a.
    static constexpr quint32 HashOf(const char *AName, size_t ALength)
    {
        quint32 h = 2166136261u;
        for (size_t i = 0; i < ALength; ++i)
            h = (h ^ static_cast<unsigned char>(AName[i])) * 16777619u;
        return h;
    }
    // HashOf of the text up to its NUL, whose length goes to oLength.
    static constexpr quint32 HashOfText(const char *AName, size_t &oLength)
    {
        quint32 h = 2166136261u;
        const char *p = AName;
        for (; *p; ++p)
            h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
        oLength = size_t(p - AName);
        return h;
    }

    const char *Name() const { return FName; }
    size_t Length() const { return FLength; }
    quint32 Hash() const { return FHash; }

private:
    const char *FName;
    size_t FLength;
    quint32 FHash;
};

// One element of a snapshot being read, with the load it belongs to.
class TZemra_AttNodes
{
public:
    // ASlots: the element's attributes by name, if entered (else each
    // look-up searches the element).
    TZemra_AttNodes(pugi::xml_node_struct *ANode, TZemra_SnapshotReader *AReader,
                    const TZemra_AttributeSlots *ASlots = nullptr)
        : FNode(ANode), FReader(AReader), FSlots(ASlots)
    {
    }

    bool Has(TZemra_AttName AName) const;
    // Empty when absent.
    QString Value(TZemra_AttName AName) const;
    // Value, sharing its text with the equal values read before in this
    // load (for texts that many items repeat, such as schema names).
    QString SharedValue(TZemra_AttName AName) const;
    // ClassOf(Value(AName)).
    const TZemra_ItemClass *ClassValue(TZemra_AttName AName) const;
    // StrHex(Value(AName), false).
    QString HexValue(TZemra_AttName AName) const;
    // The flag rule: "T"/"F" in any case give "True"/"False", "True" and
    // "False" in any case stay as written; else an error.
    QString Flag(TZemra_AttName AName, const QString &ADefault) const;
    // True exactly when the value is "T".
    bool T(TZemra_AttName AName) const;
    // A decimal integer; ADefault when absent; an error when not a number.
    int Int(TZemra_AttName AName, int ADefault) const;
    // The class part (before the first ",") looked up with ClassOf, the
    // full-name part among the direct children of AScope; null when empty,
    // absent, without scope or not found.
    TZemra_BaseItem *Ref(TZemra_AttName AName, const TZemra_BaseItem *AScope) const;
    // Ref in the first direct child of AOwner whose class is exactly
    // AGroupClass; the child is looked for only when the reference is there.
    TZemra_BaseItem *RefInGroup(TZemra_AttName AName, const TZemra_BaseItem *AOwner,
                                const TZemra_ItemClass *AGroupClass) const;
    // ACount references named APrefix0, APrefix1, ... resolved in AScope; a
    // reference that is absent or not found gives an empty entry. A count
    // below 0 reads none; one above Zemra_MaxRefCount is an error.
    std::vector<TZemra_BaseItem *> Refs(const char *APrefix, int ACount, const TZemra_BaseItem *AScope) const;
    // The first direct child of AScope whose class is exactly AClass.
    TZemra_BaseItem *FirstChildOfClass(const TZemra_BaseItem *AScope, const TZemra_ItemClass *AClass) const;

    // The child nodes in order, for a for loop.
    class ChildRange
    {
    public:
        class Iterator
        {
        public:
            Iterator(pugi::xml_node_struct *ANode, TZemra_SnapshotReader *AReader) : FNode(ANode), FReader(AReader) {}
            TZemra_AttNodes operator*() const { return TZemra_AttNodes(FNode, FReader); }
            Iterator &operator++();
            bool operator!=(const Iterator &AOther) const { return FNode != AOther.FNode; }

        private:
            pugi::xml_node_struct *FNode;
            TZemra_SnapshotReader *FReader;
        };
        ChildRange(pugi::xml_node_struct *AFirst, TZemra_SnapshotReader *AReader) : FFirst(AFirst), FReader(AReader) {}
        Iterator begin() const { return Iterator(FFirst, FReader); }
        Iterator end() const { return Iterator(nullptr, FReader); }
        size_t size() const;

    private:
        pugi::xml_node_struct *FFirst;
        TZemra_SnapshotReader *FReader;
    };
    ChildRange Children() const;
    // The item of a node, or null (a node that is not an "A" element or has no class).
    std::unique_ptr<TZemra_BaseItem> CreateNode(TZemra_BaseItem *AParent) const;

private:
    // The value, null when absent.
    const char *Attribute(TZemra_AttName AName) const;

    pugi::xml_node_struct *FNode;
    TZemra_SnapshotReader *FReader;
    const TZemra_AttributeSlots *FSlots;
};

// Reading. Each returns a new tree or null (nothing loaded); errors raise
// EZemra_Error and leave nothing behind. AOnMessage receives the version
// refusal text.
std::unique_ptr<TZemra_BaseItem> CreateFromText(const QString &AXML, const TZemra_MessageHandler &AOnMessage = {});
std::unique_ptr<TZemra_BaseItem> CreateFromLines(const QStringList &AXML, const TZemra_MessageHandler &AOnMessage = {});
// Bytes by byte-order mark: UTF-16 LE or BE, UTF-8; none: Latin-1.
std::unique_ptr<TZemra_BaseItem> CreateFromBytes(const QByteArray &ABytes, const TZemra_MessageHandler &AOnMessage = {});
std::unique_ptr<TZemra_BaseItem> LoadFromStream(QIODevice &AStream, const TZemra_MessageHandler &AOnMessage = {});
// A database read from a file gets the file name as its SnapShotName.
std::unique_ptr<TZemra_BaseItem> LoadFromFile(const QString &AFileName, const TZemra_MessageHandler &AOnMessage = {});

} // namespace zemra::model
