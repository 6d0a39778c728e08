#pragma once
// The vocabulary of online translation: the services offered, the languages, and the code each
// service expects for a language. A language is named by its key (what the popup stores); keys
// 4, 24 and 36 are not used, so lookups go by key, never by row.
#include <QString>
#include <vector>

namespace translate {

enum Service { kGoogle = 1, kBaidu = 4, kYoudao = 6 };

inline constexpr int kDetectLanguage = 0;  // source only: the service detects it
inline constexpr int kSimplifiedChinese = 6;
inline constexpr int kEnglish = 10;

struct Choice {
    int value;  // service id or language key
    QString text;  // in the language in use
};

// In list order: Google, Baidu, Youdao.
std::vector<Choice> ServiceChoices();
// The 35 languages in list order, "detect" first.
std::vector<Choice> LanguageChoices();
QString ServiceName(int service);
QString LanguageName(int languageKey);
// The service's own code for the language; "" for "detect" with Google (which then detects),
// "en" for a key no row has.
QString LanguageCode(int service, int languageKey);

}  // namespace translate
