#pragma once
// Localised texts by section and numeric string id.
//
// Texts come from the language file chosen at start-up (lang/<code>/lang_<code>.xml under the
// program's data folder, RC4-enciphered XML); whatever the file lacks comes from the built-in
// Chinese string table. The language is chosen once per run: switching stores the new id and
// the program restarts.
#include <QString>

#include <cstdint>

class IPD_XmlElement;

// The text of string id in section (e.g. "OrvendPDF"): the language file's text when it has a
// non-empty one, else the built-in text, else "". Safe from any thread.
QString LoadLangString(const char* section, unsigned id);

// The text of string id in the program's own section, "OrvendPDF".
QString LangText(unsigned id);

// Start-up: loads the language stored in the settings, unless a language is loaded already.
// With none stored, the first of the desktop's languages that the program ships (DesktopLanguage.h)
// is loaded and stored; the built-in texts when it ships none of them.
void InitLanguage();

// Start-up, on a thread of its own while the windows are being made: reads and parses the file of
// the language InitLanguage is going to load, found in dataFolder (the program's data folder, as
// GetModuleDirectory() will give it), and keeps its texts for that loading, which takes them
// instead of reading the file on the UI thread. Only a loading of that same file takes them, and
// only the next loading of any language: the texts are never used twice, and FreeLanguage lets
// go of texts nobody took.
void ReadLanguageAhead(const QString& dataFolder);

// Loads the language file of id and makes id current. An id of 0 or an id outside the language
// table select the built-in texts and store 0 as the chosen language; a missing file selects the
// built-in texts for this run (current id 0) and leaves the stored choice as it is.
void LoadLanguage(uint16_t id);

// The stored language id ("CmnSettings\Lan" / "lang_id", kept as e.g. "10d"); 0 when unset or
// not a number.
uint16_t GetLanguageSetting();

// Makes id the current id and stores it as the chosen language; the settings file is written
// only when the stored id differs. False when that write failed.
bool SaveLanguageSetting(uint16_t id);

// The current language id (0: built-in texts).
uint16_t GetCurrentLanguageId();

// The language table's (English) name for id (e.g. "German"); "" when id is not listed. A
// language file's root carries the same id and name.
QString GetLanguageName(uint16_t id);

// <data folder>/lang/<code>/<file name>, the code taken from the file name ("en_us" for
// "lang_en_us.xml"); "" for an id outside the language table (and for 0).
QString GetLanguageFilePath(uint16_t id);

// The language table's file name for id (e.g. "lang_en_us.xml"); "" when id is not listed.
QString GetLanguageFileName(uint16_t id);

// Reads, deciphers and parses a language file. Null for a missing, empty or malformed file.
// The caller releases the tree.
IPD_XmlElement* LoadLanguageXml(const QString& path);

// Releases the loaded language's texts; texts then come from the built-in table.
void FreeLanguage();

// The first child of element whose tag equals tag ignoring case; null when none or no element.
IPD_XmlElement* FindXmlChildByTag(IPD_XmlElement* element, const char* tag);

// The first child of element whose "id" attribute equals id ignoring case; null when none.
IPD_XmlElement* FindXmlChildById(IPD_XmlElement* element, const QString& id);

// The unescaped "text" attribute of root / section / group / item with the given id; "" when
// any level is missing.
QString LookupLangText(IPD_XmlElement* root, const char* section, const char* group, const QString& id);

// Replaces the two-character escapes "\t" and "\n" with tab and line feed, from the start up to
// the first backslash that begins no such escape; that backslash and the rest stay as they are.
QString UnescapeLangText(const QString& text);
