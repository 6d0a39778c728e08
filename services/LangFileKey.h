#pragma once
// Default RC4 key of the language files (14 ASCII characters). The program reads the key from
// the setting "CmnSettings\Lan" / "lang_key" with this default, so an installation whose
// language files are enciphered under another key only needs that setting. The build's
// language-file tool enciphers with this default. No Qt here: that tool includes it too.
inline constexpr char16_t kDefaultLangFileKey[] = u"OrvendLangKey1";
inline constexpr int kDefaultLangFileKeyLength = 14;
static_assert(sizeof(kDefaultLangFileKey) / sizeof(char16_t) == kDefaultLangFileKeyLength + 1);
