#pragma once
// The interface language a new user's desktop asks for. With no language stored yet, the first
// start takes the first of the desktop's languages (LANGUAGE, a list, then LC_ALL, LC_MESSAGES
// and LANG, the order gettext reads them in) that the program ships, the C locale being English;
// none of them (nothing set, or only languages not shipped) gives 0, the built-in texts.
#include <QString>
#include <QStringList>

#include <cstdint>

// The shipped language (its id in the language table) of a locale name such as "de_DE.UTF-8",
// "pt_BR", "zh_TW" or "en_IN@euro"; English for the untranslated locale ("C", "C.UTF-8",
// "POSIX"); 0 for a name none of the shipped languages answers ("ko_KR", "").
uint16_t ShippedLanguageOfLocale(const QString& localeName);

// The desktop's locale names, in the order they count: every entry of LANGUAGE, then LC_ALL,
// LC_MESSAGES and LANG; empty ones left out.
QStringList DesktopLocaleNames();

// The first of names that a shipped language answers; 0 when none does.
uint16_t FirstShippedLanguage(const QStringList& localeNames);
