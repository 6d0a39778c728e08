#include "services/SystemFontList.h"

#include <QSet>
#include <algorithm>
#include <map>

#include "services/FontEngineFactory.h"
#include "services/FontStandardTables.h"

namespace {
using FontStandardTables::kStandardFontCount;

bool Same(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Removes the six-letter subset prefix and its "+" from the name of an embedded font.
QString Stripped(const QString& name, bool embedded, bool* wasStripped = nullptr)
{
    const bool strip = embedded && name.indexOf(u'+') == 6;
    if (wasStripped)
        *wasStripped = strip;
    return strip ? name.mid(7) : name;
}

// The family part of a stripped name: before its first "-" when that is not the first character.
QString CutStyle(const QString& name)
{
    const qsizetype dash = name.indexOf(u'-');
    return dash > 0 ? name.left(dash) : name;
}

bool IsEastAsian(int charSet)
{
    return charSet == 128 || charSet == 129 || charSet == 134 || charSet == 136;
}

FontEntry StandardEntry(int position)
{
    const QString name = QString::fromLatin1(FontStandardTables::StandardFontName(position));
    FontEntry entry;
    entry.key = position;
    entry.description.faceName = name;
    entry.description.charSet = position >= 12 ? 2 : 0;  // Symbol and ZapfDingbats are symbol sets
    entry.description.weight = name.contains(QLatin1String("Bold")) ? 700 : 400;
    entry.description.italic = name.contains(QLatin1String("Italic")) || name.contains(QLatin1String("Oblique"));
    entry.description.pitchAndFamily = position < 4 ? 1 : 2;
    entry.postScriptName = name;
    return entry;
}
}  // namespace

CSystemFontList::CSystemFontList(const std::vector<ReportedFace>& reported, int ansiCodePage, SubstituteFn substitute)
    : m_codePage(ansiCodePage), m_substitute(std::move(substitute))
{
    AddStandardFonts();
    Fill(reported);
}

std::unique_ptr<CSystemFontList> CSystemFontList::CreateFromSystem()
{
    return std::make_unique<CSystemFontList>(CFontconfigCatalog::EnumerateFaces(), AnsiCodePageOf(QLocale::system()),
                                             &CFontconfigCatalog::SubstituteFamilies);
}

int CSystemFontList::AnsiCodePageOf(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Chinese: {
        const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
            locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ||
            locale.territory() == QLocale::Macao;
        return traditional ? 950 : 936;
    }
    case QLocale::Japanese: return 932;
    case QLocale::Korean: return 949;
    case QLocale::Thai: return 874;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu: return 1256;
    case QLocale::Greek: return 1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani: return 1254;
    case QLocale::Hebrew: return 1255;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian: return 1257;
    case QLocale::Vietnamese: return 1258;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Mongolian: return 1251;
    case QLocale::Serbian: return locale.script() == QLocale::LatinScript ? 1250 : 1251;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian: return 1250;
    default: return 1252;
    }
}

int CSystemFontList::PreferredCharsetForCodePage(int codePage)
{
    switch (codePage) {
    case 1256:
    case 864: return 178;
    case 1253: return 161;
    case 1257: return 186;
    case 855:
    case 866: return 204;
    case 1254: return 162;
    case 874: return 222;
    case 936: return 134;
    case 950: return 136;
    case 932: return 128;
    case 949: return 129;
    default: return 0;
    }
}

void CSystemFontList::AddStandardFonts()
{
    for (int position = 0; position < kStandardFontCount; ++position)
        m_entries.push_back(StandardEntry(position));
}

void CSystemFontList::Fill(const std::vector<ReportedFace>& reported)
{
    // Group by character set (ascending), each group ordered by plain code-unit comparison.
    std::map<int, std::map<QString, FontEntry>> groups;
    QSet<QString> seen;
    int added = 0;
    for (const ReportedFace& face : reported) {
        const QString& name = face.description.faceName;
        const QString folded = name.toLower();
        // Vertical faces and every later report of a face already listed are skipped.
        if (name.isEmpty() || name.startsWith(u'@') || seen.contains(folded))
            continue;
        seen.insert(folded);
        FontEntry entry{added + kStandardFontCount, face.description, face.postScriptName};
        ++added;
        groups[face.description.charSet].emplace(name, entry);
    }
    const int preferred = PreferredCharsetForCodePage(m_codePage);
    std::vector<FontEntry> installed;
    if (const auto first = groups.find(preferred); first != groups.end()) {
        for (const auto& [name, entry] : first->second)
            installed.push_back(entry);
    }
    for (const auto& [charSet, group] : groups) {
        if (charSet == preferred)
            continue;
        for (const auto& [name, entry] : group)
            installed.push_back(entry);
    }
    m_entries.insert(m_entries.end(), installed.begin(), installed.end());
}

int CSystemFontList::FindByNameExactly(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    QString withoutBlanks = name;
    withoutBlanks.remove(u' ');
    for (int i = 0; i < GetCount(); ++i) {
        const FontEntry& entry = m_entries[static_cast<std::size_t>(i)];
        if (Same(name, entry.description.faceName) || Same(name, entry.postScriptName) ||
            Same(withoutBlanks, entry.postScriptName))
            return i;
    }
    return -1;
}

int CSystemFontList::FindByName(const QString& name) const
{
    const int found = FindByNameExactly(name);
    if (found >= 0 || name.isEmpty() || !m_substitute)
        return found;
    for (const QString& family : m_substitute(name)) {
        const int substitute = FindByNameExactly(family);
        if (substitute >= kStandardFontCount)
            return substitute;
    }
    return -1;
}

int CSystemFontList::FindByCharset(int charSet) const
{
    // Only installed faces: the standard fonts stand in for a named font, not for a script.
    for (int i = kStandardFontCount; i < GetCount(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].description.charSet == charSet)
            return i;
    }
    return -1;
}

int CSystemFontList::StandardStep(const PdfFontNames& font, bool italic, bool bold) const
{
    if (!italic && !bold)
        return -1;
    const char* dashed = italic && bold ? "-BoldOblique" : italic ? "-Oblique" : "-Bold";
    const char* comma = italic && bold ? ",BoldItalic" : italic ? ",Italic" : ",Bold";
    for (const QString& name : {font.primary, font.secondary, font.tertiary}) {
        if (name.isEmpty())
            continue;
        const QString base = Stripped(name, font.embedded);
        const int position =
            FontStandardTables::FindStandardVariant(base + QLatin1String(dashed), base + QLatin1String(comma));
        if (position >= 0)
            return position;
    }
    return -1;
}

int CSystemFontList::ListStep(const PdfFontNames& font, bool useFamilyAlias) const
{
    const QString& secondary = font.secondary;
    const QString& tertiary = font.tertiary;
    const QString familyAlias = FontStandardTables::FamilyAlias(secondary);
    for (int i = 0; i < GetCount(); ++i) {
        const FontEntry& entry = m_entries[static_cast<std::size_t>(i)];
        if (IsEastAsian(entry.description.charSet) && !entry.postScriptName.isEmpty()) {
            if (Same(secondary, entry.postScriptName))
                return i;
            if (Same(tertiary, entry.postScriptName))
                return i;  // the walk ends with this candidate
        }
        if (Same(secondary, entry.description.faceName))
            return i;
        if (useFamilyAlias && Same(familyAlias, entry.description.faceName))
            return i;
        if (Same(tertiary, entry.description.faceName))
            return i;  // the walk ends with this candidate
    }
    return -1;
}

QString CSystemFontList::AliasStep(const PdfFontNames& font) const
{
    if (!font.primary.isEmpty()) {
        QString compact = font.primary;
        compact.remove(u' ');
        bool stripped = false;
        QString key = Stripped(compact, font.embedded, &stripped);
        if (stripped)
            key = CutStyle(key);
        if (const QString face = FontStandardTables::FaceAlias(key); !face.isEmpty())
            return face;
    }
    if (!font.secondary.isEmpty()) {
        bool stripped = false;
        QString key = Stripped(font.secondary, font.embedded, &stripped);
        if (stripped)
            key = CutStyle(key);
        if (const QString face = FontStandardTables::FaceAlias(key); !face.isEmpty())
            return face;
    }
    if (!font.tertiary.isEmpty())
        return FontStandardTables::FaceAlias(Stripped(font.tertiary, font.embedded));
    return QString();
}

int CSystemFontList::MapFontRequest(const PdfFontNames& font, int charSet, int italic, int bold, int useCharsetDefault,
                                    int useFamilyAlias) const
{
    if (const int standard = StandardStep(font, italic != 0, bold != 0); standard >= 0)
        return standard;
    if (const int listed = ListStep(font, useFamilyAlias != 0); listed >= 0)
        return listed;
    QString face = AliasStep(font);
    if (face.isEmpty() && useCharsetDefault) {
        switch (charSet) {
        case 128: face = QStringLiteral("MS Gothic"); break;
        case 129: face = QStringLiteral("Gulim"); break;
        case 134: face = QStringLiteral(u"宋体"); break;
        case 136:
            face =
                font.tertiary.contains(QLatin1String("MSung")) ? QStringLiteral("MingLiu") : QStringLiteral("PMingLiU");
            break;
        default: break;
        }
    }
    if (face.isEmpty() && !font.primary.isEmpty())
        face = Stripped(font.primary, font.embedded);
    int result = FindByName(face);
    if (result < 0 && charSet >= 0)
        result = FindByCharset(charSet);
    if (result < 0 && useCharsetDefault)
        result = 4;  // Helvetica
    return result;
}

void CSystemFontList::ResolveFaceName(QString& out, const QString& name) const
{
    const QString face = FontStandardTables::FaceAlias(name);
    out = face.isEmpty() ? name : face;
}

IPD_Font* CSystemFontList::CreateEngineFont(IEngineFontFactory& factory, int index) const
{
    const FontEntry* entry = EntryAt(index);
    if (!entry)
        return nullptr;
    if (entry->key < kStandardFontCount)
        return factory.LoadStandardFont(FontStandardTables::StandardFontName(entry->key), 1);
    return factory.CreateFontFromLogFont(entry->description, 0, 1);
}

int CSystemFontList::GetCount() const
{
    return static_cast<int>(m_entries.size());
}

const FontEntry* CSystemFontList::EntryAt(int index) const
{
    return index >= 0 && index < GetCount() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

const FontDescription* CSystemFontList::GetEntry(int index) const
{
    const FontEntry* entry = EntryAt(index);
    return entry ? &entry->description : nullptr;
}

void CSystemFontList::GetDefaultFontForCharset(QString& out, unsigned charSet) const
{
    switch (charSet) {
    case 128: out = QStringLiteral("Meiryo"); break;
    case 129: out = QStringLiteral("Malgun Gothic"); break;
    case 134: out = QStringLiteral("SimSun"); break;
    case 136: out = QStringLiteral("Microsoft JhenHei"); break;
    case 222: out = QStringLiteral("Leelawadee"); break;
    default: out = QStringLiteral("Arial"); break;
    }
}

void CSystemFontList::GetDefaultUiFont(QString& out) const
{
    switch (m_codePage) {
    case 874: out = QStringLiteral("Leelawadee"); break;
    case 932: out = QStringLiteral("Meiryo"); break;
    case 936: out = QStringLiteral("Simsun"); break;
    case 949: out = QStringLiteral("Malgun Gothic"); break;
    case 950: out = QStringLiteral("Microsoft JhenHei"); break;
    default: out = QStringLiteral(u"宋体"); break;
    }
}
