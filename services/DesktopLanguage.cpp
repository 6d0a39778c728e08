#include "services/DesktopLanguage.h"

#include <QtGlobal>

namespace {

struct LocaleLanguage {
    const char* language;  // ISO 639 code of the locale name
    uint16_t id;
};

// The shipped languages whose choice does not depend on the territory.
constexpr LocaleLanguage kByLanguage[] = {
    {"cs", 5},  {"da", 8},  {"nl", 9},  {"fr", 13}, {"de", 15}, {"el", 16}, {"it", 17}, {"nb", 21},
    {"nn", 21}, {"no", 21}, {"ru", 26}, {"sv", 29}, {"tr", 30}, {"ja", 32}, {"th", 33},
};

constexpr uint16_t kSimplifiedChinese = 6;
constexpr uint16_t kTraditionalChinese = 7;
constexpr uint16_t kEnglish = 10;
constexpr uint16_t kEnglishIndia = 39;
constexpr uint16_t kPortuguese = 23;
constexpr uint16_t kPortugueseBrazil = 24;
constexpr uint16_t kSpanish = 28;
constexpr uint16_t kSpanishLatinAmerica = 38;

uint16_t ByTerritory(const QString& language, const QString& territory)
{
    if (language == QLatin1String("zh")) {
        const bool traditional = territory == QLatin1String("TW") || territory == QLatin1String("HK") ||
            territory == QLatin1String("MO") || territory == QLatin1String("HANT");
        return traditional ? kTraditionalChinese : kSimplifiedChinese;
    }
    if (language == QLatin1String("en"))
        return territory == QLatin1String("IN") ? kEnglishIndia : kEnglish;
    if (language == QLatin1String("pt"))
        return territory == QLatin1String("BR") ? kPortugueseBrazil : kPortuguese;
    if (language == QLatin1String("es"))
        return territory.isEmpty() || territory == QLatin1String("ES") ? kSpanish : kSpanishLatinAmerica;
    return 0;
}

}  // namespace

uint16_t ShippedLanguageOfLocale(const QString& localeName)
{
    // language[_territory][.codeset][@modifier]
    QString name = localeName.section(u'@', 0, 0).section(u'.', 0, 0);
    name.replace(u'-', u'_');
    const QString language = name.section(u'_', 0, 0).toLower();
    const QString territory = name.section(u'_', 1, 1).toUpper();
    // The C and POSIX locales are the untranslated one, whose messages are English.
    if (language == QLatin1String("c") || language == QLatin1String("posix"))
        return kEnglish;
    for (const LocaleLanguage& entry : kByLanguage)
        if (language == QLatin1String(entry.language))
            return entry.id;
    return ByTerritory(language, territory);
}

QStringList DesktopLocaleNames()
{
    QStringList names = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            names << value;
    }
    return names;
}

uint16_t FirstShippedLanguage(const QStringList& localeNames)
{
    for (const QString& name : localeNames)
        if (const uint16_t id = ShippedLanguageOfLocale(name))
            return id;
    return 0;
}
