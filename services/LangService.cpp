#include "services/LangService.h"

#include "services/AppSettings.h"
#include "services/BuiltinStringTable.h"
#include "services/DesktopLanguage.h"
#include "services/InterfaceLocale.h"
#include "services/LangFileKey.h"
#include "services/LangTextTable.h"
#include "services/ModuleDirectory.h"
#include "engine/IPD_XmlElement.h"
#include "engine/PDSDK_Crypto.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

struct LanguageEntry {
    uint16_t id;
    const char* name;
    const char* fileName;
};

constexpr LanguageEntry kLanguages[] = {
    {1, "Arabic", "lang_ar_ae.xml"},
    {2, "Bulgarian", "lang_bg_bg.xml"},
    {3, "Hungarian", "lang_hu_hu.xml"},
    {4, "Catalan", "lang_ca_es.xml"},
    {5, "Czech", "lang_cz_cz.xml"},
    {6, "Chinese-Simplified", "lang_zh_cn.xml"},
    {7, "Chinese-Traditional", "lang_tw_cn.xml"},
    {8, "Danish", "lang_da_dk.xml"},
    {9, "Dutch", "lang_nl_nl.xml"},
    {10, "English", "lang_en_us.xml"},
    {11, "Estonian", "lang_et_ee.xml"},
    {12, "Finnish", "lang_fi_fi.xml"},
    {13, "French", "lang_fr_fr.xml"},
    {14, "Galician", "lang_gl_es.xml"},
    {15, "German", "lang_de_de.xml"},
    {16, "Greek", "lang_el_gr.xml"},
    {17, "Italian", "lang_it_it.xml"},
    {18, "Korean", "lang_ko_kr.xml"},
    {19, "Latvian", "lang_lv_lv.xml"},
    {20, "Lithuanian", "lang_lt_lt.xml"},
    {21, "Norwegian", "lang_nb_no.xml"},
    {22, "Polish", "lang_pl_pl.xml"},
    {23, "Portuguese", "lang_pt_pt.xml"},
    {24, "Portuguese_Brazilian", "lang_pt_br.xml"},
    {25, "Romanian", "lang_ro_ro.xml"},
    {26, "Russian", "lang_ru_ru.xml"},
    {27, "Slovenian", "lang_sl_si.xml"},
    {28, "Spanish", "lang_es_es.xml"},
    {29, "Swedish", "lang_sv_se.xml"},
    {30, "Turkish", "lang_tr_tr.xml"},
    {31, "Hebrew", "lang_he_il.xml"},
    {32, "Japanese", "lang_jp_jp.xml"},
    {33, "Thai", "lang_th_th.xml"},
    {34, "Valencian", "lang_va_es.xml"},
    {35, "Ireland", "lang_ga_ie.xml"},
    {36, "Hong Kong", "lang_hk_cn.xml"},
    {37, "Serbian", "lang_sr_rs.xml"},
    {38, "Spanish_Latin American", "lang_es_la.xml"},
    {39, "Englis_Indian", "lang_en_in.xml"},
};

const QString kLanguageSection = QStringLiteral("CmnSettings\\Lan");
const QString kLanguageIdValue = QStringLiteral("lang_id");
const QString kLanguageKeyValue = QStringLiteral("lang_key");

// The loaded language's texts are shared by every thread that asks for one; the lock
// serialises all access to them, including their replacement.
struct LanguageState {
    std::mutex lock;
    std::unique_ptr<const CLangTextTable> texts;
    std::atomic<uint16_t> currentId{0};
    // The texts start-up read ahead (ReadLanguageAhead) and the file they are of.
    QString aheadPath;
    std::unique_ptr<const CLangTextTable> aheadTexts;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

void ReplaceTexts(std::unique_ptr<const CLangTextTable> texts)
{
    {
        std::lock_guard<std::mutex> guard(State().lock);
        State().texts.swap(texts);
    }
    // The texts replaced go here, outside the lock.
}

// The texts read ahead when they are those of the file at path; the read-ahead is spent either way.
std::unique_ptr<const CLangTextTable> TakeTextsReadAhead(const QString& path)
{
    std::unique_ptr<const CLangTextTable> texts;
    QString aheadPath;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        texts.swap(State().aheadTexts);
        aheadPath.swap(State().aheadPath);
    }
    if (aheadPath != path)
        texts.reset();
    return texts;
}

bool HasTexts()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().texts != nullptr;
}

// The texts of the language file at path; null when it cannot be read. The parsed tree goes at
// once: the table holds the texts in a fraction of its memory.
std::unique_ptr<const CLangTextTable> ReadLanguageTexts(const QString& path)
{
    const auto release = [](IPD_XmlElement* element) { element->Release(); };
    const std::unique_ptr<IPD_XmlElement, decltype(release)> tree(LoadLanguageXml(path), release);
    if (!tree)
        return nullptr;
    return std::make_unique<const CLangTextTable>(CLangTextTable::FromXml(tree.get()));
}

// "lang_en_us.xml" -> "en_us".
QString CodeOfFileName(const QString& fileName)
{
    return fileName.mid(5, fileName.size() - 5 - 4);
}

QString LanguageFilePathIn(const QString& dataFolder, uint16_t id)
{
    const QString fileName = GetLanguageFileName(id);
    if (fileName.isEmpty())
        return QString();
    return dataFolder + QStringLiteral("lang/") + CodeOfFileName(fileName) + u'/' + fileName;
}

// The language a start loads: the stored one, or on the first start of a new user (none stored)
// the first of the desktop's languages that the program ships.
uint16_t StartLanguageId()
{
    const bool stored = !CAppSettings().GetString(kLanguageSection, kLanguageIdValue).isEmpty();
    return stored ? GetLanguageSetting() : FirstShippedLanguage(DesktopLocaleNames());
}

QString LanguageFileKey()
{
    const QString fallback = QString::fromUtf16(kDefaultLangFileKey, kDefaultLangFileKeyLength);
    return CAppSettings().GetString(kLanguageSection, kLanguageKeyValue, fallback);
}

}  // namespace

QString LoadLangString(const char* section, unsigned id)
{
    QString text;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (State().texts)
            text = State().texts->Text(section, id);
    }
    if (text.isEmpty())
        text = CBuiltinStringTable::Instance().Text(id);
    return text;
}

QString LangText(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

void InitLanguage()
{
    if (HasTexts())
        return;
    // The first start of a new user speaks the desktop's language when the program ships it;
    // loading stores it as the user's choice.
    State().currentId = StartLanguageId();
    LoadLanguage(State().currentId);
}

void ReadLanguageAhead(const QString& dataFolder)
{
    const QString path = LanguageFilePathIn(dataFolder, StartLanguageId());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    std::unique_ptr<const CLangTextTable> texts = ReadLanguageTexts(path);
    if (!texts)
        return;
    std::lock_guard<std::mutex> guard(State().lock);
    State().aheadPath = path;
    State().aheadTexts.swap(texts);
}

void LoadLanguage(uint16_t id)
{
    const QString path = GetLanguageFilePath(id);
    std::unique_ptr<const CLangTextTable> readAhead = TakeTextsReadAhead(path);
    if (path.isEmpty() || id == 0) {
        FreeLanguage();
        SaveLanguageSetting(0);
    } else if (!QFileInfo(path).isFile()) {
        // The built-in texts take over for this run, also from a language loaded earlier. The
        // user's choice stays stored: a file missing for a while (a half-done upgrade, a folder
        // not mounted yet) must not lose it, and the next start with the file uses it again.
        FreeLanguage();
        State().currentId = 0;
    } else {
        SaveLanguageSetting(id);
        FreeLanguage();
        ReplaceTexts(readAhead ? std::move(readAhead) : ReadLanguageTexts(path));
    }
    // Dates and numbers are written as the texts' language writes them.
    ApplyInterfaceLocale(State().currentId);
}

uint16_t GetLanguageSetting()
{
    // Stored as the number followed by "d" ("10d"); the digits up to the first other character
    // count.
    const QString stored = CAppSettings().GetString(kLanguageSection, kLanguageIdValue, QString());
    uint32_t value = 0;
    for (QChar c : stored) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + static_cast<uint32_t>(c.unicode() - u'0');
        if (value > 0xFFFF)
            return 0;
    }
    return static_cast<uint16_t>(value);
}

bool SaveLanguageSetting(uint16_t id)
{
    State().currentId = id;
    // Start-up stores the language it loads: no write at every start when nothing changed.
    CAppSettings settings;
    const QString stored = QString::number(id) + QStringLiteral("d");
    if (settings.GetString(kLanguageSection, kLanguageIdValue) == stored)
        return true;
    return settings.WriteString(kLanguageSection, kLanguageIdValue, stored);
}

uint16_t GetCurrentLanguageId()
{
    return State().currentId;
}

QString GetLanguageFileName(uint16_t id)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.id == id)
            return QString::fromLatin1(entry.fileName);
    }
    return QString();
}

QString GetLanguageName(uint16_t id)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.id == id)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

QString GetLanguageFilePath(uint16_t id)
{
    return LanguageFilePathIn(GetModuleDirectory(), id);
}

IPD_XmlElement* LoadLanguageXml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return nullptr;
    const QString key = LanguageFileKey();
    if (PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                reinterpret_cast<const char16_t*>(key.utf16()), static_cast<int>(key.size())) != 0)
        return nullptr;
    return PDSDK_ParseXmlFromBuf(bytes.constData(), static_cast<int>(bytes.size()));
}

void FreeLanguage()
{
    ReplaceTexts(nullptr);
    TakeTextsReadAhead(QString());
}

IPD_XmlElement* FindXmlChildByTag(IPD_XmlElement* element, const char* tag)
{
    if (!element || !tag)
        return nullptr;
    const QByteArray wanted(tag);
    const int count = element->CountChildren();
    for (int i = 0; i < count; ++i) {
        IPD_XmlElement* child = element->GetChild(i);
        if (child && qstricmp(child->GetTag(), wanted.constData()) == 0)
            return child;
    }
    return nullptr;
}

IPD_XmlElement* FindXmlChildById(IPD_XmlElement* element, const QString& id)
{
    if (!element)
        return nullptr;
    const int count = element->CountChildren();
    for (int i = 0; i < count; ++i) {
        IPD_XmlElement* child = element->GetChild(i);
        if (child && QString::fromUtf8(child->GetAttrString("id")).compare(id, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

QString LookupLangText(IPD_XmlElement* root, const char* section, const char* group, const QString& id)
{
    IPD_XmlElement* sectionElement = FindXmlChildByTag(root, section);
    IPD_XmlElement* groupElement = FindXmlChildByTag(sectionElement, group);
    IPD_XmlElement* item = FindXmlChildById(groupElement, id);
    if (!item)
        return QString();
    return UnescapeLangText(QString::fromUtf8(item->GetAttrString("text")));
}

QString UnescapeLangText(const QString& text)
{
    QString out = text;
    qsizetype from = 0;
    while (true) {
        const qsizetype slash = out.indexOf(u'\\', from);
        if (slash < 0 || slash + 1 >= out.size())
            break;
        const QChar next = out.at(slash + 1);
        if (next == u't')
            out.replace(slash, 2, u'\t');
        else if (next == u'n')
            out.replace(slash, 2, u'\n');
        else
            break;
        from = slash + 1;
    }
    return out;
}
