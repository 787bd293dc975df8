// Auxiliary information: entries, the XML text stored in snapshots, and
// the per-database list.
#include "model/auxiliaryinfo.h"

#include "model/baseitem.h"
#include "model/column.h"
#include "model/xmltext.h"
#include "model/table.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <climits>

namespace zemra::model {

TZemra_AuxiliaryInfo::~TZemra_AuxiliaryInfo()
{
    if (FList)
        FList->Remove(this);
}

std::unique_ptr<TZemra_AuxiliaryInfo> TZemra_AuxiliaryInfo::Create(TZemra_AuxiliaryKind AKind)
{
    switch (AKind) {
    case TZemra_AuxiliaryKind::DoInNewTran: return std::make_unique<TZemra_AuxiliaryInfo_DoInNewTran>();
    case TZemra_AuxiliaryKind::DoNotUpdate: return std::make_unique<TZemra_AuxiliaryInfo_DoNotUpdate>();
    case TZemra_AuxiliaryKind::DoBeforeUpdate: return std::make_unique<TZemra_AuxiliaryInfo_DoBeforeUpdate>();
    case TZemra_AuxiliaryKind::DoAfterUpdate: return std::make_unique<TZemra_AuxiliaryInfo_DoAfterUpdate>();
    }
    return nullptr;
}

static const char *kindClassName(TZemra_AuxiliaryKind AKind)
{
    switch (AKind) {
    case TZemra_AuxiliaryKind::DoInNewTran: return "TZemra_AuxiliaryInfo_DoInNewTran";
    case TZemra_AuxiliaryKind::DoNotUpdate: return "TZemra_AuxiliaryInfo_DoNotUpdate";
    case TZemra_AuxiliaryKind::DoBeforeUpdate: return "TZemra_AuxiliaryInfo_DoBeforeUpdate";
    case TZemra_AuxiliaryKind::DoAfterUpdate: return "TZemra_AuxiliaryInfo_DoAfterUpdate";
    }
    return "";
}

QString TZemra_AuxiliaryInfo::ClassName() const { return QLatin1String(kindClassName(InfoType())); }

QString TZemra_AuxiliaryInfo::GetToString_FixedFields() const
{
    QString r;
    if (FDB_Item) {
        AppendAtt(r, QStringLiteral("ItemType"), FDB_Item->ClassName());
        AppendAtt(r, QStringLiteral("Name"), FDB_Item->Name());
        AppendAtt(r, QStringLiteral("Schema"), FDB_Item->Schema());
    }
    AppendAtt(r, QStringLiteral("No"), IntText(FOrderNo));
    return r;
}

// Values are written escaped (AddAttToText); read them back as written.
static QString unescape(const QString &AValue)
{
    if (!AValue.contains(u'&'))
        return AValue;
    QString r;
    r.reserve(AValue.size());
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const QChar c = AValue[i];
        const qsizetype semi = c == u'&' ? AValue.indexOf(u';', i) : -1;
        if (semi < 0) {
            r += c;
            continue;
        }
        const QString ent = AValue.mid(i + 1, semi - i - 1);
        QChar out;
        if (ent == QLatin1String("amp"))
            out = u'&';
        else if (ent == QLatin1String("lt"))
            out = u'<';
        else if (ent == QLatin1String("gt"))
            out = u'>';
        else if (ent == QLatin1String("quot"))
            out = u'"';
        else if (ent == QLatin1String("apos"))
            out = u'\'';
        else if (ent.startsWith(u'#')) {
            bool ok = false;
            const uint v = ent.mid(1).toUInt(&ok);
            if (ok && v > 0 && v < 0x10000)
                out = QChar(char16_t(v));
        }
        if (out.isNull()) {
            r += c;
            continue;
        }
        r += out;
        i = semi;
    }
    return r;
}

static int intOf(const QString &AXml, const QString &AKey)
{
    const QString v = TZemra_AuxiliaryInfo::KeyVal(AKey, AXml);
    if (v.isEmpty())
        return 0;
    bool ok = false;
    const int r = v.toInt(&ok);
    if (!ok)
        throw EZemra_Error(QStringLiteral("\"%1\" is not a valid integer value (attribute %2).").arg(v, AKey));
    return r;
}

// The values of an element text by attribute name, read in one pass; the
// first of a name counts. The entry loops look up three names per entry,
// which KeyVal would find by reading the text from its start each time.
namespace {
class TAttValues
{
public:
    explicit TAttValues(const QString &AXml)
    {
        const QLatin1String open("=\"");
        for (qsizetype i = 0;;) {
            const qsizetype eq = AXml.indexOf(open, i);
            if (eq < 0)
                break;
            qsizetype k = eq;
            while (k > i && !AXml[k - 1].isSpace() && AXml[k - 1] != u'"' && AXml[k - 1] != u'<')
                --k;
            const qsizetype from = eq + open.size();
            const qsizetype end = AXml.indexOf(u'"', from);
            const QString key = AXml.mid(k, eq - k);
            if (!FValues.contains(key))
                FValues.insert(key, end < 0 ? AXml.mid(from) : AXml.mid(from, end - from));
            if (end < 0)
                break;
            i = end + 1;
        }
    }
    QString Value(QChar APrefix, int AIndex) const { return FValues.value(APrefix + QString::number(AIndex)); }

private:
    QHash<QString, QString> FValues;
};
} // namespace

// The number of entries; more than the text can hold is an error.
static int countOf(const QString &AXml)
{
    const int n = intOf(AXml, QStringLiteral("Count"));
    if (n > AXml.size())
        throw EZemra_Error(QStringLiteral("\"%1\" is not a valid entry count (attribute Count).").arg(n));
    return n;
}

void TZemra_AuxiliaryInfo::SetFromString_FixedFields(const QString &AXml)
{
    FOrderNo = intOf(AXml, QStringLiteral("No"));
}

QString TZemra_AuxiliaryInfo::GetToString() const
{
    return QLatin1String("\r\n  <A Class=\"") + ClassName() + QLatin1String("\" ") + GetToString_FixedFields()
           + QLatin1String(">\r\n  </A>");
}

TZemra_AuxiliaryInfo *TZemra_AuxiliaryInfo::CreateFromXML(const QString &AXml, TZemra_BaseItem *ADB_Item)
{
    if (!AXml.trimmed().endsWith(QLatin1String("</A>"), Qt::CaseInsensitive))
        return nullptr;
    const QString cls = KeyVal(QStringLiteral("Class"), AXml);
    std::unique_ptr<TZemra_AuxiliaryInfo> info;
    for (auto k : {TZemra_AuxiliaryKind::DoInNewTran, TZemra_AuxiliaryKind::DoNotUpdate,
                   TZemra_AuxiliaryKind::DoBeforeUpdate, TZemra_AuxiliaryKind::DoAfterUpdate})
        if (cls == QLatin1String(kindClassName(k)))
            info = Create(k);
    if (!info)
        throw EZemra_Error(QStringLiteral("TZemra_AuxiliaryInfo.CreateFromXML: Unknown Class!"));
    info->SetFromString_FixedFields(AXml);
    TZemra_AuxiliaryInfo *r = info.get();
    if (!ADB_Item)
        return nullptr; // nothing to attach it to
    ADB_Item->SetAuxiliaryInfo(std::move(info));
    return r;
}

QString TZemra_AuxiliaryInfo::KeyVal(const QString &Key, const QString &AXml)
{
    const QString k = Key + QLatin1String("=\"");
    const qsizetype p = AXml.indexOf(k);
    if (p < 0)
        return QString();
    const qsizetype from = p + k.size();
    const qsizetype end = AXml.indexOf(u'"', from);
    return end < 0 ? AXml.mid(from) : AXml.mid(from, end - from);
}

bool TZemra_AuxiliaryInfo::HasDetectionPattern(const QString &AText)
{
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &l : lines) {
        const QString t = l.trimmed();
        if (t.isEmpty())
            continue;
        return t.compare(Zemra_AuxDetectionLine, Qt::CaseInsensitive) == 0;
    }
    return false;
}

int TZemra_AuxiliaryInfo::FindOrderNo(const QString &AText, int AStartPos)
{
    long long r = 0;
    for (qsizetype i = std::max(0, AStartPos); i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c < u'0' || c > u'9')
            break;
        r = r * 10 + (c.unicode() - u'0');
        if (r > INT_MAX)
            return INT_MAX;
    }
    return int(r);
}

// --- DoInNewTran --------------------------------------------------------------

int TZemra_AuxiliaryInfo_DoInNewTran::Add(const QString &AOwner, const QString &AName)
{
    const int f = Find(AOwner, AName);
    if (f >= 0)
        return f;
    FEntries.push_back({AOwner, AName, QString(), nullptr, nullptr});
    return Count() - 1;
}

int TZemra_AuxiliaryInfo_DoInNewTran::Find(const QString &AOwner, const QString &AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FEntries[size_t(i)].Owner, AOwner) && SameText(FEntries[size_t(i)].Name, AName))
            return i;
    return -1;
}

int TZemra_AuxiliaryInfo_DoInNewTran::Find(const TZemra_BaseItem *AItem) const
{
    return AItem ? Find(AItem->Schema(), AItem->Name()) : -1;
}

QString TZemra_AuxiliaryInfo_DoInNewTran::GetToString_FixedFields() const
{
    QString r = TZemra_AuxiliaryInfo::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("Count"), IntText(Count()));
    for (int i = 0; i < Count(); ++i) {
        AppendAtt(r, u'N' + QString::number(i), FEntries[size_t(i)].Name);
        AppendAtt(r, u'O' + QString::number(i), FEntries[size_t(i)].Owner);
    }
    return r;
}

void TZemra_AuxiliaryInfo_DoInNewTran::SetFromString_FixedFields(const QString &AXml)
{
    TZemra_AuxiliaryInfo::SetFromString_FixedFields(AXml);
    const int n = countOf(AXml);
    const TAttValues att(AXml);
    // Add's rule (an entry already there is not added again) through a set:
    // Add looks through every entry.
    QSet<QString> have;
    for (const TZemra_AuxiliaryEntry &e : FEntries)
        have.insert(FoldText(e.Owner) + QChar(0) + FoldText(e.Name));
    for (int i = 0; i < n; ++i) {
        const QString owner = unescape(att.Value(u'O', i)), name = unescape(att.Value(u'N', i));
        const QString key = FoldText(owner) + QChar(0) + FoldText(name);
        if (have.contains(key))
            continue;
        have.insert(key);
        FEntries.push_back({owner, name, QString(), nullptr, nullptr});
    }
}

// --- DoNotUpdate --------------------------------------------------------------

int TZemra_AuxiliaryInfo_DoNotUpdate::Add(const QString &AOwner, const QString &AName, const QString &AColumn)
{
    FEntries.push_back({AOwner, AName, AColumn, nullptr, nullptr});
    return Count() - 1;
}

int TZemra_AuxiliaryInfo_DoNotUpdate::Find(const QString &AOwner, const QString &AName, const QString &AColumn) const
{
    for (int i = 0; i < Count(); ++i) {
        const TZemra_AuxiliaryEntry &e = FEntries[size_t(i)];
        if (SameText(e.Owner, AOwner) && SameText(e.Name, AName)
            && (e.Column.isEmpty() || SameText(e.Column, AColumn)))
            return i;
    }
    return -1;
}

int TZemra_AuxiliaryInfo_DoNotUpdate::Find(const TZemra_BaseItem *AItem) const
{
    if (!AItem)
        return -1;
    if (dynamic_cast<const TZemra_Column *>(AItem)) {
        const TZemra_Table *t = AItem->Table();
        return Find(AItem->Schema(), t ? t->Name() : QString(), AItem->Name());
    }
    return Find(AItem->Schema(), AItem->Name(), QString());
}

QString TZemra_AuxiliaryInfo_DoNotUpdate::GetToString_FixedFields() const
{
    QString r = TZemra_AuxiliaryInfo::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("Count"), IntText(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TZemra_AuxiliaryEntry &e = FEntries[size_t(i)];
        AppendAtt(r, u'N' + QString::number(i), e.Name);
        AppendAtt(r, u'O' + QString::number(i), e.Owner);
        AppendAtt(r, u'C' + QString::number(i), e.Column);
    }
    return r;
}

void TZemra_AuxiliaryInfo_DoNotUpdate::SetFromString_FixedFields(const QString &AXml)
{
    TZemra_AuxiliaryInfo::SetFromString_FixedFields(AXml);
    const int n = countOf(AXml);
    const TAttValues att(AXml);
    for (int i = 0; i < n; ++i)
        Add(unescape(att.Value(u'O', i)), unescape(att.Value(u'N', i)), unescape(att.Value(u'C', i)));
}

// --- DoAfterUpdate --------------------------------------------------------------

int TZemra_AuxiliaryInfo_DoAfterUpdate::Add(const QString &ASQL)
{
    FSQLs << ASQL;
    return Count() - 1;
}

QString TZemra_AuxiliaryInfo_DoAfterUpdate::GetToString_FixedFields() const
{
    QString r = TZemra_AuxiliaryInfo::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("Count"), IntText(Count()));
    for (int i = 0; i < Count(); ++i)
        AppendHexAtt(r, u'S' + QString::number(i), FSQLs[i]);
    return r;
}

void TZemra_AuxiliaryInfo_DoAfterUpdate::SetFromString_FixedFields(const QString &AXml)
{
    TZemra_AuxiliaryInfo::SetFromString_FixedFields(AXml);
    const int n = countOf(AXml);
    const TAttValues att(AXml);
    for (int i = 0; i < n; ++i)
        Add(StrHex(att.Value(u'S', i), false));
}

// --- The list ------------------------------------------------------------------

TZemra_AuxiliaryInfoList::~TZemra_AuxiliaryInfoList()
{
    for (TZemra_AuxiliaryInfo *i : FItems)
        if (i)
            i->FList = nullptr;
}

TZemra_AuxiliaryInfo *TZemra_AuxiliaryInfoList::Items(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems[size_t(AIndex)] : nullptr;
}

int TZemra_AuxiliaryInfoList::Add(TZemra_AuxiliaryInfo *AInfo)
{
    if (!AInfo)
        return -1;
    const int f = Find(AInfo);
    if (f >= 0)
        return f;
    if (AInfo->FList)
        AInfo->FList->Remove(AInfo);
    AInfo->FList = this;
    FItems.push_back(AInfo);
    return Count() - 1;
}

int TZemra_AuxiliaryInfoList::Find(const TZemra_AuxiliaryInfo *AInfo) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (AInfo && FItems[i] == AInfo)
            return int(i);
    return -1;
}

int TZemra_AuxiliaryInfoList::FindPosByOrder(const TZemra_AuxiliaryInfo *AInfo) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TZemra_AuxiliaryInfo *o = FItems[i];
        if (o && o != AInfo && o->InfoType() == AInfo->InfoType() && o->OrderNo() > AInfo->OrderNo())
            return int(i);
    }
    return Count();
}

std::vector<TZemra_AuxiliaryInfo *> TZemra_AuxiliaryInfoList::GetItemsByType(TZemra_AuxiliaryKind AKind) const
{
    std::vector<TZemra_AuxiliaryInfo *> r;
    for (TZemra_AuxiliaryInfo *i : FItems)
        if (i && i->InfoType() == AKind)
            r.push_back(i);
    return r;
}

void TZemra_AuxiliaryInfoList::Move(int CurrentIndex, int NewIndex)
{
    if (CurrentIndex < 0 || CurrentIndex >= Count() || NewIndex < 0 || NewIndex >= Count()
        || CurrentIndex == NewIndex)
        return;
    TZemra_AuxiliaryInfo *i = FItems[size_t(CurrentIndex)];
    FItems.erase(FItems.begin() + CurrentIndex);
    FItems.insert(FItems.begin() + NewIndex, i);
}

void TZemra_AuxiliaryInfoList::Remove(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count() || !FItems[size_t(AIndex)])
        return;
    FItems[size_t(AIndex)]->FList = nullptr;
    FItems[size_t(AIndex)] = nullptr;
}

void TZemra_AuxiliaryInfoList::Remove(const TZemra_AuxiliaryInfo *AInfo) { Remove(Find(AInfo)); }

void TZemra_AuxiliaryInfoList::FreeItems()
{
    const std::vector<TZemra_AuxiliaryInfo *> items = FItems;
    for (TZemra_AuxiliaryInfo *i : items)
        if (i && i->FDB_Item)
            i->FDB_Item->SetAuxiliaryInfo(nullptr);
    for (TZemra_AuxiliaryInfo *i : FItems)
        if (i)
            i->FList = nullptr;
    FItems.clear();
}

} // namespace zemra::model
