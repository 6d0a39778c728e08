#pragma once
// The program's catalogue of installed fonts. A font index is a position in the list; every
// caller uses it as the item data of its font boxes and hands it to the editing and page-design
// code. Positions 0 to 13 hold the 14 standard PDF fonts, so that a request answered with a
// standard font is a valid list position too; the installed faces follow.
#include <QString>

class IPD_Font;
class IEngineFontFactory;

// How a face was reported by the system (the fields a Windows LOGFONT carries and callers read).
struct FontDescription {
    QString faceName;
    int charSet = 0;  // Windows character-set number (0 Western, 134 GB2312, ...)
    int weight = 400;  // 100 to 900
    bool italic = false;
    int pitchAndFamily = 0;  // 1 fixed pitch, 2 variable pitch
    bool operator==(const FontDescription&) const = default;
};

// One list entry.
struct FontEntry {
    int key = 0;  // 0-13: the standard font of that position; from 14: an installed face
    FontDescription description;
    QString postScriptName;  // empty for faces without outlines
};

// The names of an existing PDF font that a request is mapped from, as the engine gives them.
struct PdfFontNames {
    bool embedded = false;  // names may then carry a six-letter subset prefix and "+"
    QString primary, secondary, tertiary;  // empty when the engine has none
};

class IFontList {
public:
    virtual ~IFontList() = default;

    // First entry whose face name or PostScript name equals the name (ignoring case), or whose
    // PostScript name equals it without blanks; then the installed face the system substitutes
    // for a name it knows (Arial, SimSun, ...). -1 when none or for an empty name.
    virtual int FindByName(const QString& name) const = 0;
    // First installed face of the character set, -1 when none.
    virtual int FindByCharset(int charSet) const = 0;
    // The entry to use for the font of existing PDF text; -1 when none fits.
    virtual int MapFontRequest(const PdfFontNames& font, int charSet, int italic, int bold, int useCharsetDefault,
                               int useFamilyAlias) const = 0;
    // The installed face name for an alias ("SimSun" gives "宋体"), else the name unchanged.
    virtual void ResolveFaceName(QString& out, const QString& name) const = 0;
    // The engine font for an entry: a standard font or one made from the description.
    // Null for an index outside the list.
    virtual IPD_Font* CreateEngineFont(IEngineFontFactory& factory, int index) const = 0;
    virtual int GetCount() const = 0;
    // The entry's description; null for an index outside the list.
    virtual const FontDescription* GetEntry(int index) const = 0;
    virtual void GetDefaultFontForCharset(QString& out, unsigned charSet) const = 0;
    virtual void GetDefaultUiFont(QString& out) const = 0;
};
