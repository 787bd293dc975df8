// Snapshot files: the element text an item writes and the reader that
// builds a tree from XML.
#include "model/snapshot.h"

#include "model/auxiliaryinfo.h"
#include "model/baseitems.h"
#include "model/classes.h"
#include "model/database.h"
#include "model/table.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <pugixml.hpp>

#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemra::model {

// --- Writing ----------------------------------------------------------------

void TZemra_BaseItem::WriteElement(QString &AOut, const TZemra_TextFlush &AFlush) const
{
    if (FFiltered)
        return;
    const QString indent(Level() * 2, u' ');
    AOut += QLatin1String("\r\n");
    AOut += indent;
    AOut += QLatin1String("<A Class=\"");
    AOut += ClassName();
    AOut += QLatin1String("\" ");
    AOut += GetToString_FixedFields();
    AOut += u'>';
    for (const auto &c : FItems) {
        AOut += indent;
        if (c)
            c->WriteElement(AOut, AFlush);
        else
            AOut += QLatin1String("<A></A>");
        if (AFlush)
            AFlush(AOut);
    }
    AOut += QLatin1String("\r\n");
    AOut += indent;
    AOut += QLatin1String("</A>");
}

QString TZemra_BaseItem::ToString() const
{
    QString r;
    r.reserve(4096);
    WriteElement(r, {});
    return r;
}

QStringList TZemra_BaseItem::XML() const
{
    return {Zemra_XmlDeclaration, QStringLiteral("<Fields>"), ToString(), QStringLiteral("</Fields>")};
}

static void writeUtf16Le(QIODevice &AStream, QStringView AText)
{
    const qint64 n = AText.size() * 2;
    qint64 written;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        written = AStream.write(reinterpret_cast<const char *>(AText.utf16()), n);
    } else {
        QByteArray bytes(n, Qt::Uninitialized);
        char *p = bytes.data();
        for (QChar c : AText) {
            *p++ = char(c.unicode() & 0xFF);
            *p++ = char(c.unicode() >> 8);
        }
        written = AStream.write(bytes);
    }
    if (written != n)
        throw EZemra_Error(QStringLiteral("Cannot write the snapshot: %1").arg(AStream.errorString()));
}

// The text of XML() with CR LF after each line, written in pieces so that
// the whole text is never held.
void TZemra_BaseItem::SaveToStream(QIODevice &AStream) const
{
    constexpr qsizetype kPiece = 1 << 20;
    QString text;
    text.reserve(kPiece + 64 * 1024);
    text += QChar(0xFEFF);
    text += Zemra_XmlDeclaration;
    text += QLatin1String("\r\n<Fields>\r\n");
    WriteElement(text, [&](QString &AText) {
        if (AText.size() >= kPiece) {
            writeUtf16Le(AStream, AText);
            AText.resize(0);
        }
    });
    text += QLatin1String("\r\n</Fields>\r\n");
    writeUtf16Le(AStream, text);
}

void TZemra_BaseItem::SaveToFile(const QString &AFileName) const
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EZemra_Error(QStringLiteral("Cannot create \"%1\": %2").arg(AFileName, f.errorString()));
    SaveToStream(f);
    if (!f.commit())
        throw EZemra_Error(QStringLiteral("Cannot write \"%1\": %2").arg(AFileName, f.errorString()));
}

QString TZemra_BaseItem::GetToString_FixedFields() const
{
    QString r;
    r.reserve(256 + 4 * (FSQL_Create.size() + FSQL_Drop.size() + FSQL_Add.size() + FSQL_AfterCreate.size()
                         + FSQL_BeforeDrop.size() + FSQL_AfterAdd.size()));
    AppendAtt(r, QStringLiteral("Name"), Name());
    AppendAtt(r, QStringLiteral("Schema"), Schema());
    AppendHexAtt(r, QStringLiteral("SQL_Create"), FSQL_Create);
    AppendHexAtt(r, QStringLiteral("SQL_Drop"), FSQL_Drop);
    AppendHexAtt(r, QStringLiteral("SQL_Add"), FSQL_Add);
    AppendHexAtt(r, QStringLiteral("SQL_AfterCreate"), FSQL_AfterCreate);
    AppendHexAtt(r, QStringLiteral("SQL_BeforeDrop"), FSQL_BeforeDrop);
    AppendHexAtt(r, QStringLiteral("SQL_AfterAdd"), FSQL_AfterAdd);
    AppendAtt(r, QStringLiteral("Selected"), FSelected);
    AppendAtt(r, QStringLiteral("IsFactory"), FIsFactory);
    AppendAtt(r, QStringLiteral("IsUser"), FIsUser);
    AppendAtt(r, QStringLiteral("WithData"), FWithData);
    if (FAuxiliaryInfo)
        AppendHexAtt(r, QStringLiteral("Aux"), FAuxiliaryInfo->ToXml());
    return r;
}

// --- Reading ----------------------------------------------------------------

// The attributes of one element by name, entered once so that every field
// read is one probe instead of a search of the whole attribute list. The
// first attribute of a name counts, as with pugixml's own look-up. Names
// chosen to collide cost a probe per attribute at most on a small element;
// a large one uses Qt's hash, seeded per process, which they cannot target.
class TZemra_AttributeSlots
{
public:
    void Fill(pugi::xml_node_struct *ANode)
    {
        FEntries.clear();
        for (pugi::xml_attribute a = pugi::xml_node(ANode).first_attribute(); a; a = a.next_attribute())
            FEntries.push_back({a.name(), a.value(), 0, 0});
        size_t size = 16;
        while (size < 2 * FEntries.size())
            size *= 2;
        FSlots.assign(size, nullptr);
        FMask = size - 1;
        FLarge = FEntries.size() > kSmall;
        for (Entry &e : FEntries) {
            if (FLarge) {
                e.Length = std::strlen(e.Name);
                e.Hash = HashOf(e.Name, e.Length);
            } else {
                e.Hash = TZemra_AttName::HashOfText(e.Name, e.Length);
            }
            const Entry *&slot = FSlots[SlotOf(e.Name, e.Length, e.Hash)];
            if (!slot)
                slot = &e;
        }
    }

    // The value, null when absent.
    const char *Find(TZemra_AttName AName) const
    {
        const size_t hash = FLarge ? HashOf(AName.Name(), AName.Length()) : AName.Hash();
        const Entry *e = FSlots[SlotOf(AName.Name(), AName.Length(), hash)];
        return e ? e->Value : nullptr;
    }

private:
    struct Entry
    {
        const char *Name;
        const char *Value;
        size_t Length;
        size_t Hash;
    };
    static constexpr size_t kSmall = 64;

    size_t HashOf(const char *AName, size_t ALength) const
    {
        if (FLarge)
            return qHash(QByteArrayView(AName, qsizetype(ALength)), FSeed);
        return TZemra_AttName::HashOf(AName, ALength);
    }

    // Names are short: a loop beats a call.
    static bool SameName(const char *A, const char *B, size_t ALength)
    {
        for (size_t i = 0; i < ALength; ++i)
            if (A[i] != B[i])
                return false;
        return true;
    }

    // The slot holding AName, or the empty one where it would go.
    size_t SlotOf(const char *AName, size_t ALength, size_t AHash) const
    {
        for (size_t i = AHash & FMask;; i = (i + 1) & FMask) {
            const Entry *e = FSlots[i];
            if (!e || (e->Hash == AHash && e->Length == ALength && SameName(e->Name, AName, ALength)))
                return i;
        }
    }

    std::vector<Entry> FEntries;
    std::vector<const Entry *> FSlots;
    size_t FMask = 0;
    bool FLarge = false;
    size_t FSeed = QHashSeed::globalSeed();
};

// One load: the message handler and the look-up indexes of the scopes in
// which references are resolved. During a load children are only appended,
// so an index extended over the positions added since its last use stays
// exact.
class TZemra_SnapshotReader
{
public:
    explicit TZemra_SnapshotReader(const TZemra_MessageHandler &AOnMessage) : FOnMessage(AOnMessage) {}

    std::unique_ptr<TZemra_BaseItem> CreateNode(TZemra_BaseItem *AParent, pugi::xml_node ANode);
    TZemra_BaseItem *Find(const TZemra_BaseItem *AScope, const QString &AFullName, const TZemra_ItemClass *AType);
    TZemra_BaseItem *FirstChildOfClass(const TZemra_BaseItem *AScope, const TZemra_ItemClass *AClass);
    // AValue (UTF-8, in the parser's buffer) as a text shared by its equal values.
    QString Shared(const char *AValue);

private:
    // FindItem's answers for one scope: the first child by name alone, by
    // name and schema, and by name, schema and class (names folded).
    struct NameIndex
    {
        int FUpTo = 0;
        QHash<QString, TZemra_BaseItem *> FByName;
        QHash<QString, TZemra_BaseItem *> FByNameSchema;
        QHash<QPair<QString, const TZemra_ItemClass *>, TZemra_BaseItem *> FByNameSchemaClass;
    };
    struct ClassScan
    {
        int FUpTo = 0;
        TZemra_BaseItem *FFound = nullptr;
    };
    static constexpr int kLinearLimit = 32;

    const TZemra_MessageHandler &FOnMessage;
    std::map<const TZemra_BaseItem *, NameIndex> FIndexes;
    std::map<std::pair<const TZemra_BaseItem *, const TZemra_ItemClass *>, ClassScan> FClassScans;
    // Keys point into the parser's buffer, which outlives the load.
    std::unordered_map<std::string_view, QString> FShared;
    // One attribute table per nesting level: an element's fields are read
    // before its children, whose tables are one level down.
    std::vector<std::unique_ptr<TZemra_AttributeSlots>> FSlots;
    int FDepth = 0;
};

std::unique_ptr<TZemra_BaseItem> TZemra_SnapshotReader::CreateNode(TZemra_BaseItem *AParent, pugi::xml_node ANode)
{
    if (ANode.type() != pugi::node_element || std::strcmp(ANode.name(), "A") != 0)
        return nullptr;
    const char *cls = ANode.attribute("Class").value();
    if (std::strcmp(cls, "TZemra_SQLServer") == 0) {
        const QString ver = QString::fromUtf8(ANode.attribute("AppVersion").value());
        if (ver < Zemra_MinAppVersion) {
            if (FOnMessage)
                FOnMessage(Zemra_VersionNotReachable);
            return nullptr;
        }
    }
    const TZemra_ItemClass *c = ClassOfUtf8(cls);
    if (!c)
        return nullptr;
    if (FDepth >= Zemra_MaxTreeDepth)
        throw EZemra_Error(QStringLiteral("Snapshot items are nested deeper than %1 levels.").arg(Zemra_MaxTreeDepth));
    // The equality of a column group takes in its table's defaults: a
    // column group anywhere else could be its own table's default.
    if (c->InheritsFrom(&TZemra_Columns::StaticClass) && !dynamic_cast<const TZemra_Table *>(AParent))
        throw EZemra_Error(QStringLiteral("%1 is allowed only in a table, not in %2.")
                               .arg(QString::fromUtf8(cls), AParent ? AParent->ClassName() : QStringLiteral("the snapshot")));
    if (size_t(FDepth) >= FSlots.size())
        FSlots.push_back(std::make_unique<TZemra_AttributeSlots>());
    TZemra_AttributeSlots *atts = FSlots[size_t(FDepth)].get();
    ++FDepth;
    struct DepthGuard
    {
        int &d;
        ~DepthGuard() { --d; }
    } guard{FDepth};
    std::unique_ptr<TZemra_BaseItem> item = c->Create();
    item->SetParent(AParent);
    atts->Fill(ANode.internal_object());
    const TZemra_AttNodes att(ANode.internal_object(), this, atts);
    item->SetFromString_FixedFields(att);
    item->SetFromString_Items(att);
    return item;
}

template <class Key>
static void addFirst(QHash<Key, TZemra_BaseItem *> &AHash, const Key &AKey, TZemra_BaseItem *AItem)
{
    if (!AHash.contains(AKey))
        AHash.insert(AKey, AItem);
}

TZemra_BaseItem *TZemra_SnapshotReader::Find(const TZemra_BaseItem *AScope, const QString &AFullName,
                                            const TZemra_ItemClass *AType)
{
    if (AScope->Count() < kLinearLimit)
        return AScope->FindItem(AFullName, AType);
    QString name, schema;
    TZemra_BaseItem::NamePartsOf(AFullName, name, schema);
    NameIndex &idx = FIndexes[AScope];
    for (; idx.FUpTo < AScope->Count(); ++idx.FUpTo) {
        TZemra_BaseItem *c = AScope->Items(idx.FUpTo);
        if (!c)
            continue;
        const QString n = FoldText(c->Name());
        const QString ns = n + QChar(0) + FoldText(c->Schema());
        addFirst(idx.FByName, n, c);
        addFirst(idx.FByNameSchema, ns, c);
        addFirst(idx.FByNameSchemaClass, qMakePair(ns, c->ItemType()), c);
    }
    const QString n = FoldText(name);
    if (schema.isEmpty())
        return idx.FByName.value(n);
    const QString ns = n + QChar(0) + FoldText(schema);
    return AType ? idx.FByNameSchemaClass.value(qMakePair(ns, AType)) : idx.FByNameSchema.value(ns);
}

TZemra_BaseItem *TZemra_SnapshotReader::FirstChildOfClass(const TZemra_BaseItem *AScope,
                                                         const TZemra_ItemClass *AClass)
{
    ClassScan &s = FClassScans[{AScope, AClass}];
    for (; !s.FFound && s.FUpTo < AScope->Count(); ++s.FUpTo) {
        TZemra_BaseItem *c = AScope->Items(s.FUpTo);
        if (c && c->ClassType() == AClass)
            s.FFound = c;
    }
    return s.FFound;
}

QString TZemra_SnapshotReader::Shared(const char *AValue)
{
    const auto [it, added] = FShared.try_emplace(std::string_view(AValue));
    if (added)
        it->second = QString::fromUtf8(AValue, qsizetype(it->first.size()));
    return it->second;
}

const char *TZemra_AttNodes::Attribute(TZemra_AttName AName) const
{
    if (FSlots)
        return FSlots->Find(AName);
    const pugi::xml_attribute a = pugi::xml_node(FNode).attribute(AName.Name());
    return a ? a.value() : nullptr;
}

bool TZemra_AttNodes::Has(TZemra_AttName AName) const { return Attribute(AName) != nullptr; }

// The empty text that is not null, shared.
static const QString &emptyText()
{
    static const QString r = QString::fromUtf8("");
    return r;
}

QString TZemra_AttNodes::Value(TZemra_AttName AName) const
{
    // Absent gives an empty text that is not null, as an empty value does.
    const char *v = Attribute(AName);
    return v && *v ? QString::fromUtf8(v) : emptyText();
}

QString TZemra_AttNodes::SharedValue(TZemra_AttName AName) const
{
    const char *v = Attribute(AName);
    return FReader->Shared(v ? v : "");
}

const TZemra_ItemClass *TZemra_AttNodes::ClassValue(TZemra_AttName AName) const
{
    const char *v = Attribute(AName);
    return ClassOfUtf8(v ? v : "");
}

// The value of each byte as a hex digit (HexDigitValue's, 0 for other ASCII);
// kNotAscii for a byte of a longer UTF-8 sequence.
static constexpr unsigned kNotAscii = 0x10;
static constexpr std::array<quint8, 256> kHexNibbles = [] {
    std::array<quint8, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = quint8(b >= 0x80 ? kNotAscii : unsigned(HexDigitValue(char16_t(b))));
    return t;
}();

#if defined(__SSE2__)
// Sixteen hex digits (either case) at AIn as the four code units they stand
// for, at AOut; false, with nothing written, when any byte is not a digit.
static bool hexBlock(const unsigned char *AIn, char16_t *AOut)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(AIn));
    // A digit is x - '0' below 10, a letter (x | 0x20) - 'a' below 6.
    const __m128i digit = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF)
        return false;
    const __m128i nibbles = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                         _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // Each pair of digits one byte, the first digit the high half; the
    // bytes come low byte first, as the code units are stored.
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4),
                                       _mm_srli_epi16(nibbles, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(AOut), _mm_packus_epi16(bytes, bytes));
    return true;
}
#endif

// StrHex's decoding read straight from the parser's text: hex digits are
// ASCII, so each group of four bytes is one code unit. Other text goes the
// long way, through the code units it stands for.
QString TZemra_AttNodes::HexValue(TZemra_AttName AName) const
{
    const char *v = Attribute(AName);
    // Most of these are absent; fewer than four bytes give no code unit.
    if (!v || !v[0] || !v[1] || !v[2] || !v[3])
        return emptyText();
    const auto *s = reinterpret_cast<const unsigned char *>(v);
    const size_t len = std::strlen(v);
    // As StrHex makes it, with room for no more.
    QString r(qsizetype(len / 4), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(r.data());
    unsigned seen = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Blocks of digits only; from the first other byte on, one group at a time.
    for (; i + 16 <= len && hexBlock(s + i, out); i += 16)
        out += 4;
#endif
    for (; i + 4 <= len; i += 4) {
        const unsigned lo1 = kHexNibbles[s[i]], lo2 = kHexNibbles[s[i + 1]];
        const unsigned hi1 = kHexNibbles[s[i + 2]], hi2 = kHexNibbles[s[i + 3]];
        seen |= lo1 | lo2 | hi1 | hi2;
        *out++ = char16_t(hi1 << 12 | hi2 << 8 | lo1 << 4 | lo2);
    }
    // A rest of fewer than four bytes is ignored, and so is its UTF-16 form,
    // which has no more code units than it has bytes.
    if (seen & kNotAscii)
        return StrHex(QString::fromUtf8(v, qsizetype(len)), false);
    return r;
}

static bool isAscii(const char *s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

QString TZemra_AttNodes::Flag(TZemra_AttName AName, const QString &ADefault) const
{
    const char *a = Attribute(AName);
    // The values written, then other ASCII values without QString; case
    // rules beyond ASCII are QString's.
    if (a && std::strcmp(a, "True") == 0)
        return Zemra_True;
    if (a && std::strcmp(a, "False") == 0)
        return Zemra_False;
    if (a && isAscii(a)) {
        if (std::strcmp(a, "True") == 0 || qstricmp(a, "T") == 0)
            return Zemra_True;
        if (std::strcmp(a, "False") == 0 || qstricmp(a, "F") == 0)
            return Zemra_False;
        if (qstricmp(a, "True") == 0 || qstricmp(a, "False") == 0)
            return QString::fromLatin1(a);
        throw EZemra_Error(QStringLiteral("Internal error: Boolean value is wrong!"));
    }
    const QString v = a ? QString::fromUtf8(a) : ADefault;
    if (v.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
        return Zemra_True;
    if (v.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
        return Zemra_False;
    if (v.compare(Zemra_True, Qt::CaseInsensitive) == 0 || v.compare(Zemra_False, Qt::CaseInsensitive) == 0)
        return v;
    throw EZemra_Error(QStringLiteral("Internal error: Boolean value is wrong!"));
}

bool TZemra_AttNodes::T(TZemra_AttName AName) const
{
    const char *v = Attribute(AName);
    return v && std::strcmp(v, "T") == 0;
}

int TZemra_AttNodes::Int(TZemra_AttName AName, int ADefault) const
{
    const char *s = Attribute(AName);
    if (!s)
        return ADefault;
    const char *p = s;
    bool neg = false;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    long long v = 0;
    bool ok = *p != 0;
    for (; *p && ok; ++p) {
        if (*p < '0' || *p > '9')
            ok = false;
        else {
            v = v * 10 + (*p - '0');
            if (v > 2147483648LL)
                ok = false;
        }
    }
    if (ok && (neg ? -v : v) >= INT_MIN && (neg ? -v : v) <= INT_MAX)
        return int(neg ? -v : v);
    throw EZemra_Error(QStringLiteral("\"%1\" is not a valid integer value (attribute %2).")
                           .arg(QString::fromUtf8(s), QLatin1String(AName.Name())));
}

TZemra_BaseItem *TZemra_AttNodes::Ref(TZemra_AttName AName, const TZemra_BaseItem *AScope) const
{
    const QString v = Value(AName);
    if (v.isEmpty() || !AScope)
        return nullptr;
    const qsizetype comma = v.indexOf(u',');
    const QString clsPart = comma < 0 ? v : v.left(comma);
    const QString namePart = comma < 0 ? QString() : v.mid(comma + 1);
    const TZemra_ItemClass *cls = ClassOf(clsPart);
    if (namePart.isEmpty())
        return nullptr;
    return FReader->Find(AScope, namePart, cls);
}

TZemra_BaseItem *TZemra_AttNodes::RefInGroup(TZemra_AttName AName, const TZemra_BaseItem *AOwner,
                                             const TZemra_ItemClass *AGroupClass) const
{
    const char *v = Attribute(AName);
    if (!v || !*v)
        return nullptr;
    return Ref(AName, FirstChildOfClass(AOwner, AGroupClass));
}

std::vector<TZemra_BaseItem *> TZemra_AttNodes::Refs(const char *APrefix, int ACount,
                                                     const TZemra_BaseItem *AScope) const
{
    if (ACount > Zemra_MaxRefCount)
        throw EZemra_Error(QStringLiteral("%1 references of \"%2\" are more than %3.")
                               .arg(ACount)
                               .arg(QLatin1String(APrefix))
                               .arg(Zemra_MaxRefCount));
    std::vector<TZemra_BaseItem *> r;
    for (int i = 0; i < ACount; ++i) {
        const QByteArray key = QByteArray(APrefix) + QByteArray::number(i);
        r.push_back(Ref(TZemra_AttName(key.constData()), AScope));
    }
    return r;
}

TZemra_BaseItem *TZemra_AttNodes::FirstChildOfClass(const TZemra_BaseItem *AScope,
                                                    const TZemra_ItemClass *AClass) const
{
    return AScope ? FReader->FirstChildOfClass(AScope, AClass) : nullptr;
}

TZemra_AttNodes::ChildRange TZemra_AttNodes::Children() const
{
    return ChildRange(pugi::xml_node(FNode).first_child().internal_object(), FReader);
}

TZemra_AttNodes::ChildRange::Iterator &TZemra_AttNodes::ChildRange::Iterator::operator++()
{
    FNode = pugi::xml_node(FNode).next_sibling().internal_object();
    return *this;
}

size_t TZemra_AttNodes::ChildRange::size() const
{
    size_t n = 0;
    for (pugi::xml_node c(FFirst); c; c = c.next_sibling())
        ++n;
    return n;
}

std::unique_ptr<TZemra_BaseItem> TZemra_AttNodes::CreateNode(TZemra_BaseItem *AParent) const
{
    return FReader->CreateNode(AParent, pugi::xml_node(FNode));
}

void TZemra_BaseItem::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    SetName(AttNodes.Value("Name"));
    FSchema = AttNodes.SharedValue("Schema");
    FSQL_Create = AttNodes.HexValue("SQL_Create");
    FSQL_Drop = AttNodes.HexValue("SQL_Drop");
    FSQL_Add = AttNodes.HexValue("SQL_Add");
    FSQL_AfterCreate = AttNodes.HexValue("SQL_AfterCreate");
    FSQL_BeforeDrop = AttNodes.HexValue("SQL_BeforeDrop");
    FSQL_AfterAdd = AttNodes.HexValue("SQL_AfterAdd");
    FSelected = AttNodes.Flag("Selected", Zemra_True);
    FIsFactory = AttNodes.Flag("IsFactory", Zemra_False);
    FIsUser = AttNodes.Flag("IsUser", Zemra_False);
    FWithData = AttNodes.Flag("WithData", Zemra_False);
    const QString aux = AttNodes.HexValue("Aux");
    if (!aux.isEmpty())
        TZemra_AuxiliaryInfo::CreateFromXML(aux, this);
}

void TZemra_BaseItem::SetFromString_Items(const TZemra_AttNodes &AttNodes)
{
    const TZemra_AttNodes::ChildRange children = AttNodes.Children();
    FItems.reserve(FItems.size() + children.size());
    for (const TZemra_AttNodes &c : children)
        FItems.push_back(c.CreateNode(this));
}

// AUtf8Prefix: the text up to the parser's offset, as the parser saw it
// (UTF-8), so that the error names a character position.
[[noreturn]] static void parseError(const pugi::xml_parse_result &AResult, const QByteArray &AUtf8Prefix)
{
    throw EZemra_Error(QStringLiteral("The snapshot is not well-formed XML: %1 (at character %2).")
                           .arg(QString::fromUtf8(AResult.description()))
                           .arg(QString::fromUtf8(AUtf8Prefix).size()));
}

static std::unique_ptr<TZemra_BaseItem> buildTree(pugi::xml_document &ADoc, const TZemra_MessageHandler &AOnMessage)
{
    pugi::xml_node first = ADoc.document_element().first_child();
    if (!first)
        return nullptr;
    TZemra_SnapshotReader reader(AOnMessage);
    return reader.CreateNode(nullptr, first);
}

static constexpr unsigned kParseOptions = pugi::parse_default;

std::unique_ptr<TZemra_BaseItem> CreateFromText(const QString &AXML, const TZemra_MessageHandler &AOnMessage)
{
    const QByteArray utf8 = AXML.toUtf8();
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8);
    if (!res)
        parseError(res, utf8.left(qsizetype(res.offset)));
    return buildTree(doc, AOnMessage);
}

std::unique_ptr<TZemra_BaseItem> CreateFromLines(const QStringList &AXML, const TZemra_MessageHandler &AOnMessage)
{
    return CreateFromText(AXML.join(QLatin1String("\r\n")), AOnMessage);
}

// By byte-order mark (ASkip: its length): UTF-16 LE or BE, UTF-8; none: Latin-1.
static pugi::xml_encoding encodingOf(const unsigned char *b, qint64 n, qsizetype &ASkip)
{
    ASkip = 0;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        ASkip = 2;
        return pugi::encoding_utf16_le;
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        ASkip = 2;
        return pugi::encoding_utf16_be;
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        ASkip = 3;
        return pugi::encoding_utf8;
    }
    return pugi::encoding_latin1;
}

std::unique_ptr<TZemra_BaseItem> CreateFromBytes(const QByteArray &ABytes, const TZemra_MessageHandler &AOnMessage)
{
    qsizetype skip = 0;
    const pugi::xml_encoding enc =
        encodingOf(reinterpret_cast<const unsigned char *>(ABytes.constData()), ABytes.size(), skip);
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_buffer(ABytes.constData() + skip, size_t(ABytes.size() - skip), kParseOptions, enc);
    if (!res) {
        const QByteArray body = ABytes.mid(skip);
        QString text;
        if (enc == pugi::encoding_utf16_le)
            text = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()), body.size() / 2);
        else if (enc == pugi::encoding_utf16_be) {
            QByteArray swapped = body;
            for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
                std::swap(swapped[i], swapped[i + 1]);
            text = QString::fromUtf16(reinterpret_cast<const char16_t *>(swapped.constData()), swapped.size() / 2);
        } else if (enc == pugi::encoding_utf8)
            text = QString::fromUtf8(body);
        else
            text = QString::fromLatin1(body);
        parseError(res, text.toUtf8().left(qsizetype(res.offset)));
    }
    return buildTree(doc, AOnMessage);
}

std::unique_ptr<TZemra_BaseItem> LoadFromStream(QIODevice &AStream, const TZemra_MessageHandler &AOnMessage)
{
    const QByteArray bytes = AStream.readAll();
    return CreateFromBytes(bytes, AOnMessage);
}

// The text of a file in a buffer from pugixml's allocator, which the parser
// takes over instead of copying it. Read, not mapped: a mapped file cut
// short by another process while it is read would end this one. UTF-16 LE
// (the form snapshots are written in) is turned into UTF-8 a piece at a
// time while it is read, exactly as the parser would turn it, so that the
// file's own bytes are never held whole; other files are read as they are.
namespace {
class TFileBuffer
{
public:
    explicit TFileBuffer(const QString &AFileName) : FFileName(AFileName)
    {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EZemra_Error(QStringLiteral("Cannot open \"%1\": %2").arg(AFileName, f.errorString()));
        // A file that shrinks meanwhile gives fewer bytes, one that grows no more.
        const qint64 size = f.size();
        if (f.peek(2) == QByteArrayLiteral("\xFF\xFE")) {
            ReadUtf16Le(f, size);
            FEncoding = pugi::encoding_utf8;
        } else {
            ReadAsIs(f, size);
            qsizetype skip = 0; // the parser passes over the byte-order mark itself
            FEncoding = encodingOf(reinterpret_cast<const unsigned char *>(FData), FSize, skip);
        }
    }
    ~TFileBuffer() { Free(); }
    TFileBuffer(const TFileBuffer &) = delete;
    TFileBuffer &operator=(const TFileBuffer &) = delete;

    // Hands the buffer to ADoc, which frees it.
    pugi::xml_parse_result ParseInto(pugi::xml_document &ADoc, unsigned AOptions)
    {
        char *data = std::exchange(FData, nullptr);
        return ADoc.load_buffer_inplace_own(data, size_t(FSize), AOptions, FEncoding);
    }

private:
    void Allocate(size_t ASize)
    {
        FData = static_cast<char *>(pugi::get_memory_allocation_function()(std::max<size_t>(ASize, 1)));
        if (!FData)
            throw EZemra_Error(QStringLiteral("Cannot read \"%1\": out of memory").arg(FFileName));
        FCapacity = ASize;
    }
    void Free()
    {
        if (FData)
            pugi::get_memory_deallocation_function()(std::exchange(FData, nullptr));
    }
    // Up to AMax bytes into AOut; fewer at the end of the file.
    qint64 Read(QFile &AFile, char *AOut, qint64 AMax)
    {
        const qint64 n = AFile.read(AOut, AMax);
        if (n < 0)
            throw EZemra_Error(QStringLiteral("Cannot read \"%1\": %2").arg(FFileName, AFile.errorString()));
        return n;
    }

    void ReadAsIs(QFile &AFile, qint64 ASize)
    {
        Allocate(size_t(ASize));
        while (FSize < ASize) {
            const qint64 n = Read(AFile, FData + FSize, ASize - FSize);
            if (n == 0)
                break;
            FSize += n;
        }
    }

    // Room for at least ABytes more; copies what is there into a larger buffer.
    void Reserve(size_t ABytes)
    {
        if (size_t(FSize) + ABytes <= FCapacity)
            return;
        char *old = std::exchange(FData, nullptr);
        try {
            Allocate(std::max(FCapacity + FCapacity / 2, size_t(FSize) + ABytes));
        } catch (...) {
            pugi::get_memory_deallocation_function()(old);
            throw;
        }
        std::memcpy(FData, old, size_t(FSize));
        pugi::get_memory_deallocation_function()(old);
    }

    // The UTF-8 form of c at AOut; returns the end.
    static char *Put(char *AOut, char32_t c)
    {
        if (c < 0x80) {
            *AOut++ = char(c);
        } else if (c < 0x800) {
            *AOut++ = char(0xC0 | c >> 6);
            *AOut++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *AOut++ = char(0xE0 | c >> 12);
            *AOut++ = char(0x80 | (c >> 6 & 0x3F));
            *AOut++ = char(0x80 | (c & 0x3F));
        } else {
            *AOut++ = char(0xF0 | c >> 18);
            *AOut++ = char(0x80 | (c >> 12 & 0x3F));
            *AOut++ = char(0x80 | (c >> 6 & 0x3F));
            *AOut++ = char(0x80 | (c & 0x3F));
        }
        return AOut;
    }

    // The leading ASCII code units of the AUnits at AIn (UTF-16 LE) as
    // bytes at AOut, sixteen at a time; returns how many. A block with any
    // other code unit is left, whole, to the caller.
    static qint64 AsciiRun(const unsigned char *AIn, qint64 AUnits, char *AOut)
    {
        constexpr int kBlock = 16;
        qint64 done = 0;
#if defined(__SSE2__)
        // A code unit is ASCII when its bits 7 to 15 are clear.
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; done + kBlock <= AUnits; done += kBlock) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(AIn + 2 * done));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(AIn + 2 * done + 16));
            const __m128i rest = _mm_and_si128(_mm_or_si128(a, b), high);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(rest, zero)) != 0xFFFF)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(AOut + done), _mm_packus_epi16(a, b));
        }
#else
        for (; done + kBlock <= AUnits; done += kBlock) {
            const unsigned char *in = AIn + 2 * done;
            unsigned rest = 0;
            for (int k = 0; k < kBlock; ++k)
                rest |= (in[2 * k] & 0x80u) | in[2 * k + 1];
            if (rest)
                break;
            for (int k = 0; k < kBlock; ++k)
                AOut[done + k] = char(in[2 * k]);
        }
#endif
        return done;
    }

    // The parser's rules: a surrogate pair is one character; a surrogate
    // without its partner and an odd last byte are dropped.
    void ReadUtf16Le(QFile &AFile, qint64 ASize)
    {
        constexpr qint64 kPiece = 1 << 20;
        const qint64 piece = std::min(kPiece, ASize + 1);
        // ASCII text takes one byte per code unit; three at most.
        Allocate(size_t(ASize / 2) + 3 * size_t(piece / 2) + 16);
        QByteArray bytes(piece, Qt::Uninitialized);
        auto *in = reinterpret_cast<unsigned char *>(bytes.data());
        qint64 left = ASize, kept = 0; // kept: an odd byte carried to the next piece
        char16_t lead = 0;             // a high surrogate waiting for its partner
        while (left > 0) {
            const qint64 n = Read(AFile, bytes.data() + kept, std::min(piece - kept, left));
            if (n == 0)
                break;
            left -= n;
            const qint64 have = kept + n, units = have / 2;
            // The partner of a waiting surrogate takes four bytes.
            Reserve(size_t(units) * 3 + 1);
            char *out = FData + FSize;
            for (qint64 i = 0; i < units; ++i) {
                if (!lead) {
                    const qint64 run = AsciiRun(in + 2 * i, units - i, out);
                    out += run;
                    i += run;
                    if (i == units)
                        break;
                }
                const char16_t u = char16_t(in[2 * i] | in[2 * i + 1] << 8);
                if (u < 0x80 && !lead) {
                    *out++ = char(u);
                    continue;
                }
                if (lead) {
                    const char16_t high = std::exchange(lead, 0);
                    if (u >= 0xDC00 && u < 0xE000) {
                        out = Put(out, 0x10000 + (char32_t(high & 0x3FF) << 10) + (u & 0x3FF));
                        continue;
                    }
                }
                if (u < 0xD800 || u >= 0xE000)
                    out = Put(out, u);
                else if (u < 0xDC00)
                    lead = u;
            }
            FSize = out - FData;
            kept = have % 2;
            if (kept)
                in[0] = in[have - 1];
        }
    }

    QString FFileName;
    char *FData = nullptr;
    size_t FCapacity = 0;
    qint64 FSize = 0;
    pugi::xml_encoding FEncoding = pugi::encoding_auto;
};
} // namespace

std::unique_ptr<TZemra_BaseItem> LoadFromFile(const QString &AFileName, const TZemra_MessageHandler &AOnMessage)
{
    std::unique_ptr<TZemra_BaseItem> r;
    {
        TFileBuffer file(AFileName);
        pugi::xml_document doc;
        if (file.ParseInto(doc, kParseOptions)) {
            r = buildTree(doc, AOnMessage);
        } else {
            // The buffer is gone: the copying read names the error's place.
            QFile f(AFileName);
            if (!f.open(QIODevice::ReadOnly))
                throw EZemra_Error(QStringLiteral("Cannot open \"%1\": %2").arg(AFileName, f.errorString()));
            r = CreateFromBytes(f.readAll(), AOnMessage);
        }
    }
    if (auto *db = dynamic_cast<TZemra_Database *>(r.get()))
        db->SetSnapShotName(AFileName);
    return r;
}

} // namespace zemra::model
