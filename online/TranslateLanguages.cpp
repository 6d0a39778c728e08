#include "online/TranslateLanguages.h"

#include "services/LangService.h"

namespace translate {
namespace {

struct LanguageRow {
    int key;
    const char* baidu;
    const char* google;
    const char* youdao;
};

// The codes are the ones each service documents: Google takes BCP-47 tags ("ja", "zh-TW"),
// Baidu its own three-letter words, Youdao "zh-CHS"/"zh-CHT".
constexpr LanguageRow kLanguages[] = {
    {0, "auto", "", "auto"},      {1, "ara", "ar", "ar"},       {2, "bul", "bg", "bg"},
    {3, "hu", "hu", "hu"},        {5, "cs", "cs", "cs"},        {6, "zh", "zh-CN", "zh-CHS"},
    {7, "cht", "zh-TW", "zh-CHT"}, {8, "dan", "da", "da"},      {9, "nl", "nl", "nl"},
    {11, "est", "et", "et"},      {12, "fin", "fi", "fi"},      {13, "fra", "fr", "fr"},
    {14, "glg", "gl", "gl"},      {15, "de", "de", "de"},       {16, "el", "el", "el"},
    {17, "it", "it", "it"},       {18, "kor", "ko", "ko"},      {19, "lav", "lv", "lv"},
    {20, "lit", "lt", "lt"},      {21, "nor", "no", "no"},      {22, "pl", "pl", "pl"},
    {23, "pt", "pt", "pt"},       {25, "rom", "ro", "ro"},      {26, "ru", "ru", "ru"},
    {27, "slo", "sl", "sl"},      {28, "spa", "es", "es"},      {29, "swe", "sv", "sv"},
    {30, "tr", "tr", "tr"},       {31, "heb", "he", "he"},      {32, "jp", "ja", "ja"},
    {33, "th", "th", "th"},       {34, "cat", "ca", "ca"},      {35, "gle", "ga", "ga"},
    {37, "srp", "sr", "sr-Cyrl"}, {10, "en", "en", "en"},
};
// Language names follow the table's rows.
constexpr unsigned kFirstLanguageText = 65000;

struct ServiceRow {
    int id;
    unsigned textId;
};
constexpr ServiceRow kServices[] = {{kGoogle, 34187}, {kBaidu, 34190}, {kYoudao, 34192}};

const LanguageRow* FindLanguage(int key, unsigned* textId = nullptr)
{
    unsigned row = 0;
    for (const LanguageRow& language : kLanguages) {
        if (language.key == key) {
            if (textId)
                *textId = kFirstLanguageText + row;
            return &language;
        }
        ++row;
    }
    return nullptr;
}

}  // namespace

std::vector<Choice> ServiceChoices()
{
    std::vector<Choice> choices;
    for (const ServiceRow& service : kServices)
        choices.push_back({service.id, LangText(service.textId)});
    return choices;
}

std::vector<Choice> LanguageChoices()
{
    std::vector<Choice> choices;
    unsigned textId = kFirstLanguageText;
    for (const LanguageRow& language : kLanguages)
        choices.push_back({language.key, LangText(textId++)});
    return choices;
}

QString ServiceName(int service)
{
    for (const ServiceRow& row : kServices)
        if (row.id == service)
            return LangText(row.textId);
    return QString();
}

QString LanguageName(int languageKey)
{
    unsigned textId = 0;
    return FindLanguage(languageKey, &textId) ? LangText(textId) : QString();
}

QString LanguageCode(int service, int languageKey)
{
    const LanguageRow* row = FindLanguage(languageKey);
    if (!row)
        return QStringLiteral("en");
    switch (service) {
    case kGoogle: return QString::fromLatin1(row->google);
    case kBaidu: return QString::fromLatin1(row->baidu);
    case kYoudao: return QString::fromLatin1(row->youdao);
    default: return QStringLiteral("en");
    }
}

}  // namespace translate
