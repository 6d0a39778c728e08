/*
 * Reads the installed fonts through fontconfig and reduces them to one face per family, and finds
 * installed families to use in place of a missing one. Enumeration turns each fontconfig pattern
 * into a ReportedFace and lets a distance from the regular upright style decide which face of a
 * family stays. Substitution first looks the name up in a table of Windows faces; a hit tied to a
 * language is answered by one best match, other names go through fontconfig's own substitution
 * rules. Both ways call FcInit first and return an empty list when it fails. Strings are copied
 * out of the patterns, so results outlive the fontconfig objects they came from.
 */
#include "services/FontconfigCatalog.h"

#include <fontconfig/fontconfig.h>

#include <QHash>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
// Gives a pattern one owner, so that it is released on every way out of a function. It is meant
// for patterns the code creates or gets from FcFontMatch, not for those inside a font set, which
// the set itself releases.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The text fontconfig returns belongs to the pattern and is copied here. An index past the last
// value gives an empty string, which FamiliesAfterSubstitution uses as its end mark.
QString StringOf(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// The fallback stays in place when the pattern lacks the property, because fontconfig writes the
// value only on a match; the result code can therefore be ignored.
int IntOf(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// The language set still belongs to the pattern and must not be freed here.
QStringList LanguagesOf(FcPattern* pattern)
{
    FcLangSet* langs = nullptr;
    QStringList languages;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || !langs)
        return languages;
    // Only these languages matter, as they are the ones CharsetForLanguages can map. FcLangEqual
    // asks for the exact territory, so a face for "zh-cn" is not also listed under "zh-tw".
    for (const char* probe : {"zh-cn", "zh-tw", "ja", "ko", "en", "el", "ru", "he", "ar", "th", "tr", "lt"}) {
        if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(probe)) == FcLangEqual)
            languages << QString::fromLatin1(probe);
    }
    return languages;
}

// The face that stands for its family: upright, weight nearest to regular.
int Distance(const ReportedFace& face)
{
    // The smallest value wins. An upright bold face (700) scores 300, an upright regular face of
    // width 75 scores 250 and a regular italic 1000, so an upright bold is preferred to a regular
    // italic.
    return std::abs(face.description.weight - 400) + (face.description.italic ? 1000 : 0) +
        std::abs(face.width - FC_WIDTH_NORMAL) * 10;
}

ReportedFace FaceOf(FcPattern* pattern)
{
    ReportedFace face;
    face.description.faceName = StringOf(pattern, FC_FAMILY);
    const int weight = IntOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    // Fontconfig has its own weight scale, where regular is 80 and bold 200. Distance measures
    // from 400, so the weight must be on the OpenType scale, where these two become 400 and 700.
    face.description.weight = FcWeightToOpenType(weight);
    // Oblique faces count as italic too, since anything but roman does.
    face.description.italic = IntOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    face.width = IntOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // Monospaced and character-cell faces get 1; proportional and dual-width ones lie below
    // FC_MONO and get 2.
    face.description.pitchAndFamily = IntOf(pattern, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO ? 1 : 2;
    face.description.charSet = CFontconfigCatalog::CharsetForLanguages(LanguagesOf(pattern));
    // A face without outlines, or one that doesn't say, keeps an empty PostScript name.
    FcBool outline = FcFalse;
    FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline);
    if (outline)
        face.postScriptName = StringOf(pattern, FC_POSTSCRIPT_NAME);
    return face;
}

// FC_FAMILY values after fontconfig's substitution rules, in order of preference.
QStringList FamiliesAfterSubstitution(const QString& name)
{
    PatternPtr pattern(FcPatternCreate());
    // The pattern keeps its own copy of the string, so the temporary UTF-8 buffer need only live
    // to the end of this statement.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.toUtf8().constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    QStringList families;
    for (int i = 0;; ++i) {
        const QString family = StringOf(pattern.get(), FC_FAMILY, i);
        if (family.isEmpty())
            break;
        families << family;
    }
    return families;
}

QString BestMatchFamily(const char* fontconfigPattern)
{
    // The text is a fontconfig pattern such as "serif:lang=zh-cn": a generic family, then
    // properties.
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(fontconfigPattern)));
    if (!pattern)
        return QString();
    // Both substitution steps must come before FcFontMatch, which expects a pattern prepared this
    // way. The match is the nearest installed font, so its family can differ from the one asked
    // for.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    return match ? StringOf(match.get(), FC_FAMILY) : QString();
}

// Windows faces fontconfig's own rules do not know, by the script and style they are used for.
const char* WindowsFacePattern(const QString& faceName)
{
    struct Group {
        const char* pattern;
        std::initializer_list<const char16_t*> faces;
    };
    // The ":lang=" part is more than a search term: SubstituteFamilies tests for it to decide
    // whether fontconfig's rules for the name are used at all.
    static const Group groups[] = {
        {"serif:lang=zh-cn",
         {u"SimSun", u"NSimSun", u"宋体", u"新宋体", u"FangSong", u"仿宋", u"KaiTi", u"楷体", u"STSong", u"华文宋体",
          u"STFangsong", u"华文仿宋", u"STKaiti", u"华文楷体", u"STZhongsong", u"华文中宋"}},
        {"sans-serif:lang=zh-cn",
         {u"Microsoft YaHei", u"微软雅黑", u"Microsoft YaHei UI", u"微软雅黑 UI", u"Microsoft YaHei Light",
          u"微软雅黑 Light", u"SimHei", u"黑体", u"DengXian", u"等线", u"等线 Light", u"STXihei", u"华文细黑",
          u"YouYuan", u"幼圆", u"LiSu", u"隶书"}},
        {"sans-serif:lang=zh-tw",
         {u"MingLiU", u"PMingLiU", u"MingLiU-ExtB", u"PMingLiU-ExtB", u"Microsoft JhengHei",
          u"Microsoft JhengHei Light", u"Microsoft JhengHei UI", u"Microsoft JhengHei UI Light", u"Microsoft JhenHei"}},
        {"sans-serif:lang=ja", {u"MS Gothic", u"MS PGothic", u"MS Mincho", u"MS PMincho", u"Meiryo", u"Yu Gothic"}},
        {"sans-serif:lang=ko", {u"Malgun Gothic", u"Malgun Gothic semilight", u"Gulim", u"Dotum", u"Batang"}},
        {"sans-serif:lang=th", {u"Leelawadee"}},
        {"sans-serif", {u"Arial", u"Helvetica", u"Segoe UI", u"Calibri", u"Tahoma", u"Verdana"}},
        {"serif", {u"Times New Roman", u"Times", u"Cambria", u"Georgia"}},
        {"monospace", {u"Courier New", u"Courier", u"Consolas"}},
    };
    for (const Group& group : groups) {
        for (const char16_t* face : group.faces) {
            if (faceName.compare(QString::fromUtf16(face), Qt::CaseInsensitive) == 0)
                return group.pattern;
        }
    }
    return nullptr;
}
}  // namespace

int CFontconfigCatalog::CharsetForLanguages(const QStringList& languages)
{
    // Chinese, Japanese and Korean faces report their own script first, as Windows does.
    static const std::pair<const char*, int> order[] = {{"zh-cn", 134}, {"zh-tw", 136}, {"ja", 128}, {"ko", 129},
                                                        {"en", 0},      {"el", 161},    {"tr", 162}, {"lt", 186},
                                                        {"ru", 204},    {"he", 177},    {"ar", 178}, {"th", 222}};
    // The first entry of the table that the face covers wins, whatever the order of the argument.
    // English plus Japanese gives 128, but English plus Russian gives 0, because English stands
    // before Russian.
    for (const auto& [language, charSet] : order) {
        if (languages.contains(QLatin1String(language)))
            return charSet;
    }
    return 2;  // no language coverage: a symbol face
}

std::vector<ReportedFace> CFontconfigCatalog::EnumerateFaces()
{
    std::vector<ReportedFace> faces;
    if (!FcInit())
        return faces;
    PatternPtr all(FcPatternCreate());
    // Every property FaceOf reads has to be listed here; one left out would be missing from the
    // patterns and silently take its fallback. The null pointer ends the argument list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SPACING, FC_POSTSCRIPT_NAME,
                                            FC_LANG, FC_OUTLINE, nullptr);
    // The empty pattern sets no condition, so all the fonts are listed.
    FcFontSet* set = FcFontList(nullptr, all.get(), objects);
    FcObjectSetDestroy(objects);
    if (!set)
        return faces;
    QHash<QString, std::size_t> byFamily;  // lower-case family -> position in faces
    for (int i = 0; i < set->nfont; ++i) {
        ReportedFace face = FaceOf(set->fonts[i]);
        if (face.description.faceName.isEmpty())
            continue;
        // Lower case makes spellings that differ only in case one family.
        const QString key = face.description.faceName.toLower();
        const auto known = byFamily.constFind(key);
        // A better face replaces the earlier one in place, so a family keeps the position where it
        // was first met. On equal distance the first face stays.
        if (known == byFamily.constEnd()) {
            byFamily.insert(key, faces.size());
            faces.push_back(face);
        } else if (Distance(face) < Distance(faces[*known])) {
            faces[*known] = face;
        }
    }
    // This also releases the patterns in the set; the faces hold copies of their strings.
    FcFontSetDestroy(set);
    return faces;
}

QStringList CFontconfigCatalog::SubstituteFamilies(const QString& faceName)
{
    QStringList substitutes;
    if (faceName.isEmpty() || !FcInit())
        return substitutes;
    const char* pattern = WindowsFacePattern(faceName);
    // A Chinese, Japanese or Korean face needs a face of its script; fontconfig's rules would
    // also offer Latin faces of a similar style, which lack the glyphs.
    if (pattern && std::strstr(pattern, ":lang=")) {
        // One answer at most for these scripts: "SimSun" leads to the best match for
        // "serif:lang=zh-cn" and to nothing else.
        const QString best = BestMatchFamily(pattern);
        return best.isEmpty() ? substitutes : QStringList{best};
    }
    // What fontconfig adds for any unknown name is its general fall-back, not a stand-in.
    const QStringList fallback = FamiliesAfterSubstitution(QStringLiteral("orvend-no-such-face"));
    // Families that also turn up for the made-up name are dropped, as is the name itself. A name
    // for which fontconfig has no rule of its own therefore ends with nothing from this loop.
    for (const QString& family : FamiliesAfterSubstitution(faceName)) {
        if (family.compare(faceName, Qt::CaseInsensitive) != 0 && !fallback.contains(family, Qt::CaseInsensitive))
            substitutes << family;
    }
    // Only Windows faces without a language get here, such as "Arial" with "sans-serif". Their
    // best match goes last, behind the families bound to the name itself.
    if (pattern) {
        const QString best = BestMatchFamily(pattern);
        if (!best.isEmpty())
            substitutes << best;
    }
    return substitutes;
}
