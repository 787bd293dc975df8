// Snapshot files: the element text an item writes, the helpers every class
// uses for its attributes, and the reader that builds a tree from XML.
#include "model/snapshot.h"

#include "model/auxiliaryinfo.h"
#include "model/classes.h"
#include "model/database.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <pugixml.hpp>

#include <climits>
#include <cstring>
#include <map>

namespace zemra::model {

static const char kHexDigits[] = "0123456789ABCDEF";

static int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0; // not rejected; gives a meaningless value
}

QString StrHex(const QString &AValue, bool AToHex)
{
    QString r;
    if (AToHex) {
        r.resize(AValue.size() * 4);
        QChar *out = r.data();
        for (QChar ch : AValue) {
            const char16_t u = ch.unicode();
            const unsigned lo = u & 0xFF, hi = u >> 8;
            *out++ = QLatin1Char(kHexDigits[lo >> 4]);
            *out++ = QLatin1Char(kHexDigits[lo & 15]);
            *out++ = QLatin1Char(kHexDigits[hi >> 4]);
            *out++ = QLatin1Char(kHexDigits[hi & 15]);
        }
        return r;
    }
    const qsizetype n = AValue.size() / 4;
    r.resize(n);
    const char16_t *in = reinterpret_cast<const char16_t *>(AValue.constData());
    for (qsizetype i = 0; i < n; ++i, in += 4) {
        const int lo = hexValue(in[0]) * 16 + hexValue(in[1]);
        const int hi = hexValue(in[2]) * 16 + hexValue(in[3]);
        r[i] = QChar(char16_t(hi << 8 | lo));
    }
    return r;
}

QString ReplaceXMLReserves(const QString &AStr)
{
    QString r;
    r.reserve(AStr.size() + 16);
    for (QChar c : AStr) {
        switch (c.unicode()) {
        case u'&': r += QLatin1String("&amp;"); break;
        case u'<': r += QLatin1String("&lt;"); break;
        case u'>': r += QLatin1String("&gt;"); break;
        case u'%': r += QLatin1String("&#37;"); break;
        default: r += c;
        }
    }
    return r;
}

// The reserves, and the characters a reader would not give back as
// written: the quotation mark that ends the value, and CR, LF and TAB,
// which attribute-value normalisation turns into blanks.
static void appendEscapedValue(QString &AOut, const QString &AValue)
{
    for (QChar c : AValue) {
        switch (c.unicode()) {
        case u'&': AOut += QLatin1String("&amp;"); break;
        case u'<': AOut += QLatin1String("&lt;"); break;
        case u'>': AOut += QLatin1String("&gt;"); break;
        case u'%': AOut += QLatin1String("&#37;"); break;
        case u'"': AOut += QLatin1String("&quot;"); break;
        case u'\r': AOut += QLatin1String("&#13;"); break;
        case u'\n': AOut += QLatin1String("&#10;"); break;
        case u'\t': AOut += QLatin1String("&#9;"); break;
        default: AOut += c;
        }
    }
}

QString AddAttToText(const QString &AText, const QString &AttName, const QString &AttValue)
{
    if (AttValue.isEmpty())
        return AText;
    QString r;
    r.reserve(AText.size() + AttName.size() + AttValue.size() + 8);
    r += AText;
    if (!AText.isEmpty())
        r += u' ';
    r += AttName;
    r += QLatin1String("=\"");
    appendEscapedValue(r, AttValue);
    r += u'"';
    return r;
}

QString GetToString_ItemFields(const QString &AText, const QString &Key, const TZemra_BaseItem *AItem)
{
    if (!AItem)
        return AText;
    return AddAttToText(AText, Key, AItem->ClassName() + u',' + AItem->NameFull());
}

// --- Writing ----------------------------------------------------------------

void TZemra_BaseItem::WriteElement(QString &AOut) const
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
            c->WriteElement(AOut);
        else
            AOut += QLatin1String("<A></A>");
    }
    AOut += QLatin1String("\r\n");
    AOut += indent;
    AOut += QLatin1String("</A>");
}

QString TZemra_BaseItem::ToString() const
{
    QString r;
    r.reserve(4096);
    WriteElement(r);
    return r;
}

QStringList TZemra_BaseItem::XML() const
{
    return {Zemra_XmlDeclaration, QStringLiteral("<Fields>"), ToString(), QStringLiteral("</Fields>")};
}

void TZemra_BaseItem::SaveToStream(QIODevice &AStream) const
{
    QString text;
    const QStringList lines = XML();
    qsizetype n = 0;
    for (const QString &l : lines)
        n += l.size() + 2;
    text.reserve(n);
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    bytes.resize(2 + text.size() * 2);
    char *p = bytes.data();
    *p++ = char(0xFF);
    *p++ = char(0xFE);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *p++ = char(u & 0xFF);
        *p++ = char(u >> 8);
    }
    if (AStream.write(bytes) != bytes.size())
        throw EZemra_Error(QStringLiteral("Cannot write the snapshot: %1").arg(AStream.errorString()));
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
    r = AddAttToText(r, QStringLiteral("Name"), Name());
    r = AddAttToText(r, QStringLiteral("Schema"), Schema());
    r = AddAttToText(r, QStringLiteral("SQL_Create"), StrHex(FSQL_Create, true));
    r = AddAttToText(r, QStringLiteral("SQL_Drop"), StrHex(FSQL_Drop, true));
    r = AddAttToText(r, QStringLiteral("SQL_Add"), StrHex(FSQL_Add, true));
    r = AddAttToText(r, QStringLiteral("SQL_AfterCreate"), StrHex(FSQL_AfterCreate, true));
    r = AddAttToText(r, QStringLiteral("SQL_BeforeDrop"), StrHex(FSQL_BeforeDrop, true));
    r = AddAttToText(r, QStringLiteral("SQL_AfterAdd"), StrHex(FSQL_AfterAdd, true));
    r = AddAttToText(r, QStringLiteral("Selected"), FSelected);
    r = AddAttToText(r, QStringLiteral("IsFactory"), FIsFactory);
    r = AddAttToText(r, QStringLiteral("IsUser"), FIsUser);
    r = AddAttToText(r, QStringLiteral("WithData"), FWithData);
    if (FAuxiliaryInfo)
        r = AddAttToText(r, QStringLiteral("Aux"), StrHex(FAuxiliaryInfo->ToXml(), true));
    return r;
}

// --- Reading ----------------------------------------------------------------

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

private:
    struct NameIndex
    {
        int FUpTo = 0;
        QHash<QString, std::vector<TZemra_BaseItem *>> FByName;
    };
    struct ClassScan
    {
        int FUpTo = 0;
        TZemra_BaseItem *FFound = nullptr;
    };
    static constexpr int kLinearLimit = 32;
    static constexpr int kMaxDepth = 200;

    const TZemra_MessageHandler &FOnMessage;
    std::map<const TZemra_BaseItem *, NameIndex> FIndexes;
    std::map<std::pair<const TZemra_BaseItem *, const TZemra_ItemClass *>, ClassScan> FClassScans;
    int FDepth = 0;
};

std::unique_ptr<TZemra_BaseItem> TZemra_SnapshotReader::CreateNode(TZemra_BaseItem *AParent, pugi::xml_node ANode)
{
    if (ANode.type() != pugi::node_element || std::strcmp(ANode.name(), "A") != 0)
        return nullptr;
    const QString cls = QString::fromUtf8(ANode.attribute("Class").value());
    if (cls == QLatin1String("TZemra_SQLServer")) {
        const QString ver = QString::fromUtf8(ANode.attribute("AppVersion").value());
        if (ver < Zemra_MinAppVersion) {
            if (FOnMessage)
                FOnMessage(Zemra_VersionNotReachable);
            return nullptr;
        }
    }
    const TZemra_ItemClass *c = ClassOf(cls);
    if (!c)
        return nullptr;
    if (FDepth >= kMaxDepth)
        throw EZemra_Error(QStringLiteral("Snapshot items are nested deeper than %1 levels.").arg(kMaxDepth));
    ++FDepth;
    struct DepthGuard
    {
        int &d;
        ~DepthGuard() { --d; }
    } guard{FDepth};
    std::unique_ptr<TZemra_BaseItem> item = c->Create();
    item->SetParent(AParent);
    const TZemra_AttNodes att(ANode.internal_object(), this);
    item->SetFromString_FixedFields(att);
    item->SetFromString_Items(att);
    return item;
}

TZemra_BaseItem *TZemra_SnapshotReader::Find(const TZemra_BaseItem *AScope, const QString &AFullName,
                                            const TZemra_ItemClass *AType)
{
    if (AScope->Count() < kLinearLimit)
        return AScope->FindItem(AFullName, AType);
    QString name, schema;
    TZemra_BaseItem::NamePartsOf(AFullName, name, schema);
    NameIndex &idx = FIndexes[AScope];
    for (; idx.FUpTo < AScope->Count(); ++idx.FUpTo)
        if (TZemra_BaseItem *c = AScope->Items(idx.FUpTo))
            idx.FByName[FoldText(c->Name())].push_back(c);
    const auto it = idx.FByName.constFind(FoldText(name));
    if (it == idx.FByName.constEnd())
        return nullptr;
    for (TZemra_BaseItem *c : *it) {
        if (schema.isEmpty())
            return c;
        if (SameText(c->Schema(), schema) && (!AType || c->ItemType() == AType))
            return c;
    }
    return nullptr;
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

static inline pugi::xml_node nodeOf(pugi::xml_node_struct *p) { return pugi::xml_node(p); }

bool TZemra_AttNodes::Has(const char *AName) const { return bool(nodeOf(FNode).attribute(AName)); }

QString TZemra_AttNodes::Value(const char *AName) const
{
    return QString::fromUtf8(nodeOf(FNode).attribute(AName).value());
}

QString TZemra_AttNodes::Flag(const char *AName, const QString &ADefault) const
{
    const pugi::xml_attribute a = nodeOf(FNode).attribute(AName);
    const QString v = a ? QString::fromUtf8(a.value()) : ADefault;
    if (v.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
        return Zemra_True;
    if (v.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
        return Zemra_False;
    if (v.compare(Zemra_True, Qt::CaseInsensitive) == 0 || v.compare(Zemra_False, Qt::CaseInsensitive) == 0)
        return v;
    throw EZemra_Error(QStringLiteral("Internal error: Boolean value is wrong!"));
}

bool TZemra_AttNodes::T(const char *AName) const
{
    return std::strcmp(nodeOf(FNode).attribute(AName).value(), "T") == 0;
}

int TZemra_AttNodes::Int(const char *AName, int ADefault) const
{
    const pugi::xml_attribute a = nodeOf(FNode).attribute(AName);
    if (!a)
        return ADefault;
    const char *s = a.value();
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
                           .arg(QString::fromUtf8(s), QLatin1String(AName)));
}

TZemra_BaseItem *TZemra_AttNodes::Ref(const char *AName, const TZemra_BaseItem *AScope) const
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
        r.push_back(Ref(key.constData(), AScope));
    }
    return r;
}

TZemra_BaseItem *TZemra_AttNodes::FirstChildOfClass(const TZemra_BaseItem *AScope,
                                                    const TZemra_ItemClass *AClass) const
{
    return AScope ? FReader->FirstChildOfClass(AScope, AClass) : nullptr;
}

std::vector<TZemra_AttNodes> TZemra_AttNodes::Children() const
{
    std::vector<TZemra_AttNodes> r;
    for (pugi::xml_node c = nodeOf(FNode).first_child(); c; c = c.next_sibling())
        r.emplace_back(c.internal_object(), FReader);
    return r;
}

std::unique_ptr<TZemra_BaseItem> TZemra_AttNodes::CreateNode(TZemra_BaseItem *AParent) const
{
    return FReader->CreateNode(AParent, nodeOf(FNode));
}

void TZemra_BaseItem::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    SetName(AttNodes.Value("Name"));
    FSchema = AttNodes.Value("Schema");
    FSQL_Create = StrHex(AttNodes.Value("SQL_Create"), false);
    FSQL_Drop = StrHex(AttNodes.Value("SQL_Drop"), false);
    FSQL_Add = StrHex(AttNodes.Value("SQL_Add"), false);
    FSQL_AfterCreate = StrHex(AttNodes.Value("SQL_AfterCreate"), false);
    FSQL_BeforeDrop = StrHex(AttNodes.Value("SQL_BeforeDrop"), false);
    FSQL_AfterAdd = StrHex(AttNodes.Value("SQL_AfterAdd"), false);
    FSelected = AttNodes.Flag("Selected", Zemra_True);
    FIsFactory = AttNodes.Flag("IsFactory", Zemra_False);
    FIsUser = AttNodes.Flag("IsUser", Zemra_False);
    FWithData = AttNodes.Flag("WithData", Zemra_False);
    const QString aux = StrHex(AttNodes.Value("Aux"), false);
    if (!aux.isEmpty())
        TZemra_AuxiliaryInfo::CreateFromXML(aux, this);
}

void TZemra_BaseItem::SetFromString_Items(const TZemra_AttNodes &AttNodes)
{
    for (const TZemra_AttNodes &c : AttNodes.Children())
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

std::unique_ptr<TZemra_BaseItem> CreateFromBytes(const QByteArray &ABytes, const TZemra_MessageHandler &AOnMessage)
{
    const auto *b = reinterpret_cast<const unsigned char *>(ABytes.constData());
    const qsizetype n = ABytes.size();
    pugi::xml_encoding enc = pugi::encoding_latin1;
    qsizetype skip = 0;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        enc = pugi::encoding_utf16_le;
        skip = 2;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        enc = pugi::encoding_utf16_be;
        skip = 2;
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        enc = pugi::encoding_utf8;
        skip = 3;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_buffer(ABytes.constData() + skip, size_t(n - skip), kParseOptions, enc);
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

std::unique_ptr<TZemra_BaseItem> LoadFromFile(const QString &AFileName, const TZemra_MessageHandler &AOnMessage)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EZemra_Error(QStringLiteral("Cannot open \"%1\": %2").arg(AFileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EZemra_Error(QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, f.errorString()));
    f.close();
    std::unique_ptr<TZemra_BaseItem> r = CreateFromBytes(bytes, AOnMessage);
    if (auto *db = dynamic_cast<TZemra_Database *>(r.get()))
        db->SetSnapShotName(AFileName);
    return r;
}

} // namespace zemra::model
