// Which shipped interface language a desktop's locale names ask for.
#include <gtest/gtest.h>

#include "services/DesktopLanguage.h"

namespace {

TEST(DesktopLanguage, EachLocaleNameGivesItsShippedLanguageOrNone)
{
    const struct {
        const char* name;
        uint16_t id;
    } cases[] = {
        {"de_DE.UTF-8", 15},    {"de_AT", 15},         {"de", 15},           {"en_US.UTF-8", 10},
        {"en_GB", 10},          {"en_IN.UTF-8", 39},   {"en_IN@euro", 39},   {"fr_CA.UTF-8", 13},
        {"pt_BR.UTF-8", 24},    {"pt_PT", 23},         {"pt", 23},           {"es_ES.UTF-8", 28},
        {"es", 28},             {"es_MX.UTF-8", 38},   {"es_AR", 38},        {"zh_CN.UTF-8", 6},
        {"zh_SG", 6},           {"zh", 6},             {"zh_TW.UTF-8", 7},   {"zh_HK", 7},
        {"ja_JP.eucJP", 32},    {"cs_CZ", 5},          {"da_DK", 8},         {"nl_BE", 9},
        {"nb_NO.UTF-8", 21},    {"nn_NO", 21},         {"no_NO", 21},        {"sv_FI", 29},
        {"ru_UA", 26},          {"el_GR", 16},         {"tr_TR", 30},        {"th_TH.TIS-620", 33},
        {"it_CH", 17},          {"ko_KR.UTF-8", 0},    {"pl_PL", 0},         {"C", 10},
        {"C.UTF-8", 10},        {"POSIX", 10},         {"", 0},              {"sr_RS@latin", 0},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ShippedLanguageOfLocale(QString::fromLatin1(entry.name)), entry.id) << entry.name;
}

TEST(DesktopLanguage, TheFirstNameOfAShippedLanguageCounts)
{
    EXPECT_EQ(FirstShippedLanguage({QStringLiteral("ko_KR"), QStringLiteral("pt_BR"), QStringLiteral("de_DE.UTF-8")}), 24);
    // The C locale is English where it stands (LC_MESSAGES=C before LANG=ja_JP).
    EXPECT_EQ(FirstShippedLanguage({QStringLiteral("ko_KR"), QStringLiteral("C.UTF-8"), QStringLiteral("ja_JP.UTF-8")}), 10);
    EXPECT_EQ(FirstShippedLanguage({QStringLiteral("ko_KR"), QStringLiteral("sr_RS")}), 0);
    EXPECT_EQ(FirstShippedLanguage({}), 0);
}

TEST(DesktopLanguage, LanguageComesFirstThenLcAllLcMessagesAndLang)
{
    const char* variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = qgetenv(variables[i]);
    qputenv("LANGUAGE", "ko:fr_FR");
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "it_IT.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(DesktopLocaleNames(), (QStringList{QStringLiteral("ko"), QStringLiteral("fr_FR"),
                                                 QStringLiteral("it_IT.UTF-8"), QStringLiteral("de_DE.UTF-8")}));
    EXPECT_EQ(FirstShippedLanguage(DesktopLocaleNames()), 13);
    for (int i = 0; i < 4; ++i)
        saved[i].isNull() ? qunsetenv(variables[i]) : qputenv(variables[i], saved[i]);
}

}  // namespace
