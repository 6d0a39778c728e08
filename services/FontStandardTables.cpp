/*
 * Fixed lookup tables for font names, with the searches over them. Two tables share one numbering:
 * the position that FindStandardVariant gets from the spelling rows is the position
 * StandardFontName turns into the standard name, so both must keep the same row order. The two
 * alias searches are separate from that numbering and map a name to the name of a replacement
 * font. All the searches run in table order, stop at the first hit and compare without regard to
 * case. The tables are constant, so the functions keep no state between calls.
 */
#include "services/FontStandardTables.h"

#include <array>
#include <initializer_list>

namespace FontStandardTables {
namespace {
// Positions 0 to 3 are Courier, 4 to 7 Helvetica, 8 to 11 Times, then Symbol at 12 and
// ZapfDingbats at 13. Within a family the order is plain, bold, bold slanted, slanted. Each of
// these names also stands in its own row of kVariants, so a standard name finds its own position.
const std::array<const char*, kStandardFontCount> kStandardNames = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-BoldItalic",      "Times-Italic",
    "Symbol",      "ZapfDingbats"};

// Row n lists the spellings that documents use for standard font n.
const std::array<std::initializer_list<const char*>, kStandardFontCount> kVariants = {{
    {"Courier", "CourierNew", "CourierNewPSMT", "CourierStd"},
    {"Courier,Bold", "Courier-Bold", "CourierBold", "CourierNew,Bold", "CourierNew-Bold", "CourierNewBold",
     "CourierNewPS-BoldMT", "CourierStd-Bold"},
    {"Courier,BoldItalic", "Courier-BoldOblique", "CourierBoldItalic", "CourierNew,BoldItalic", "CourierNew-BoldItalic",
     "CourierNewBoldItalic", "CourierNewPS-BoldItalicMT", "CourierStd-BoldOblique"},
    {"Courier,Italic", "Courier-Oblique", "CourierItalic", "CourierNew,Italic", "CourierNew-Italic", "CourierNewItalic",
     "CourierNewPS-ItalicMT", "CourierStd-Oblique"},
    {"Arial", "ArialMT", "Helvetica"},
    {"Arial,Bold", "Arial-Bold", "Arial-BoldMT", "ArialBold", "ArialMT,Bold", "ArialRoundedMTBold", "Helvetica,Bold",
     "Helvetica-Bold", "HelveticaBold"},
    {"Arial,BoldItalic", "Arial-BoldItalic", "Arial-BoldItalicMT", "ArialBoldItalic", "ArialMT,BoldItalic",
     "Helvetica,BoldItalic", "Helvetica-BoldItalic", "Helvetica-BoldOblique", "HelveticaBoldItalic"},
    {"Arial,Italic", "Arial-Italic", "Arial-ItalicMT", "ArialItalic", "ArialMT,Italic", "Helvetica,Italic",
     "Helvetica-Italic", "Helvetica-Oblique", "HelveticaItalic"},
    {"Times-Roman", "TimesNewRoman", "TimesNewRomanPS", "TimesNewRomanPSMT"},
    {"Times-Bold", "TimesBold", "TimesNewRoman,Bold", "TimesNewRoman-Bold", "TimesNewRomanBold", "TimesNewRomanPS-Bold",
     "TimesNewRomanPS-BoldMT", "TimesNewRomanPSMT,Bold"},
    {"Times-BoldItalic", "TimesBoldItalic", "TimesNewRoman,BoldItalic", "TimesNewRoman-BoldItalic",
     "TimesNewRomanBoldItalic", "TimesNewRomanPS-BoldItalic", "TimesNewRomanPS-BoldItalicMT",
     "TimesNewRomanPSMT,BoldItalic"},
    {"Times-Italic", "TimesItalic", "TimesNewRoman,Italic", "TimesNewRoman-Italic", "TimesNewRomanItalic",
     "TimesNewRomanPS-Italic", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPSMT,Italic"},
    {"Symbol", "SymbolMT"},
    {"ZapfDingbats"},
}};

// The key is plain ASCII because it is compared as Latin-1; the face is UTF-16 because many of the
// names are Chinese.
struct Alias {
    const char* key;
    const char16_t* face;
};

// Searched in this order; the first key that matches wins.
const Alias kFaceAliases[] = {
    {"dengxian", u"等线"},
    {"dengxian-light", u"等线 Light"},
    {"songti", u"宋体"},
    {"simsun", u"宋体"},
    {"microsoftyahei", u"微软雅黑"},
    {"msyahei", u"微软雅黑"},
    {"yahei", u"微软雅黑"},
    {"microsoftyaheiui", u"微软雅黑 UI"},
    {"msyaheiui", u"微软雅黑 UI"},
    {"yaheiui", u"微软雅黑 UI"},
    {"microsoftyaheilight", u"微软雅黑 Light"},
    {"msyaheilight", u"微软雅黑 Light"},
    {"yaheilight", u"微软雅黑 Light"},
    {"fangsong", u"仿宋"},
    {"simhei", u"黑体"},
    {"youyuan", u"幼圆"},
    {"kaiti", u"楷体"},
    {"nsimsun", u"新宋体"},
    {"lisu", u"隶书"},
    {"fzstk--gbk1-0", u"方正舒体"},
    {"fzytk--gbk1-0", u"方正姚体"},
    {"stfontsong", u"华文仿宋"},
    {"sthupo", u"华文琥珀"},
    {"stkaiti", u"华文楷体"},
    {"stliti", u"华文隶书"},
    {"stsong", u"华文宋体"},
    {"stxihei", u"华文细黑"},
    {"stxinwei", u"华文新魏"},
    {"stxingkai", u"华文行楷"},
    {"stzhongsong", u"华文中宋"},
    {"microsoftjhengHeiregular", u"Microsoft JhengHei"},
    {"microsofthhengheilight", u"Microsoft JhengHei Light"},
    {"mircrosoftjhengheiuiregular", u"Microsoft JhengHei UI"},
    {"microsoftjhengheiuilight", u"Microsoft JhengHei UI Light"},
    {"malgungothic", u"Malgun Gothic"},
    {"malgungothic-semilight", u"Malgun Gothic semilight"},
    {"ms-gothic", u"MS Gothic"},
    {"gothic", u"MS Gothic"},
    {"ms-pggothic", u"MS PGothic"},
    {"pggothic", u"MS PGothic"},
    {"ms mincho", u"MingLiU-ExtB"},
    {"ms pmincho", u"PMingLiU-ExtB"},
    {"mincho", u"MS Mincho"},
    {"pmincho", u"MS PMincho"},
    {"gulim", u"Gulim"},
};

// Order counts here too: a name that contains both families gets the replacement of the first
// pair.
const std::pair<const char*, const char*> kFamilyAliases[] = {{"MyriadPro", "Calibri"}, {"Minion", "Times New Roman"}};

// An empty name matches nothing, so a caller may leave one of two candidates empty.
bool SameIgnoringCase(const QString& a, const char* b)
{
    return !a.isEmpty() && a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
}  // namespace

// The range check lets a caller pass on the -1 of FindStandardVariant and get null back.
const char* StandardFontName(int position)
{
    return position >= 0 && position < kStandardFontCount ? kStandardNames[position] : nullptr;
}

int FindStandardVariant(const QString& candidate1, const QString& candidate2)
{
    // The row decides before the candidate does: both candidates are tried against a spelling
    // before the next one is looked at. With "Symbol" as candidate1 and "Arial" as candidate2 the
    // result is 4, from the Arial row, and not 12.
    for (int position = 0; position < kStandardFontCount; ++position) {
        for (const char* variant : kVariants[position]) {
            if (SameIgnoringCase(candidate1, variant) || SameIgnoringCase(candidate2, variant))
                return position;
        }
    }
    return -1;
}

QString FaceAlias(const QString& key)
{
    // The whole key has to match, and spaces and hyphens count: "MS-Gothic" finds an entry, "MS
    // Gothic" does not.
    for (const Alias& alias : kFaceAliases) {
        if (SameIgnoringCase(key, alias.key))
            return QString::fromUtf16(alias.face);
    }
    return QString();
}

QString FamilyAlias(const QString& name)
{
    for (const auto& [family, replacement] : kFamilyAliases) {
        // Equality ignores case but the search inside the name does not. "MyriadPro-Bold" and
        // "myriadpro" both give "Calibri", while "myriadpro-bold" gives an empty string.
        if (SameIgnoringCase(name, family) || name.contains(QLatin1String(family)))
            return QString::fromLatin1(replacement);
    }
    return QString();
}

}  // namespace FontStandardTables
