// The font list's rules on a fixed set of reported faces, and the real list of this machine.
#include <gtest/gtest.h>

#include <QSet>
#include <map>

#include "services/FontEngineFactory.h"
#include "services/FontStandardTables.h"
#include "services/SystemFontList.h"

namespace {
ReportedFace Face(const QString& name, int charSet, const QString& postScript = QString())
{
    return ReportedFace{FontDescription{name, charSet, 400, false, 2}, postScript};
}

// Faces as a system might report them: a vertical face, a face reported again for a second
// character set and again in other case, names in no particular order.
std::vector<ReportedFace> ReportedFaces()
{
    return {Face("Zeta Sans", 0),
            Face("Arial", 0, "ArialMT"),
            Face(QStringLiteral(u"@宋体"), 134, "SimSun"),
            Face(QStringLiteral(u"宋体"), 134, "SimSun"),
            Face(QStringLiteral(u"微软雅黑"), 134, "MicrosoftYaHei"),
            Face("Arial", 161, "ArialMT"),
            Face("Times New Roman", 0, "TimesNewRomanPSMT"),
            Face("MS Gothic", 128, "MS-Gothic"),
            Face("Batang", 129),
            Face("Calibri", 0, "Calibri"),
            Face("arial", 0),
            Face("Liberation Sans", 0, "LiberationSans")};
}

constexpr int kFirstInstalled = FontStandardTables::kStandardFontCount;

QStringList InstalledNames(const CSystemFontList& list)
{
    QStringList names;
    for (int i = kFirstInstalled; i < list.GetCount(); ++i)
        names << list.GetEntry(i)->faceName;
    return names;
}

class FontListRulesTest : public testing::Test {
protected:
    int IndexOf(const QString& face) const
    {
        for (int i = kFirstInstalled; i < m_list.GetCount(); ++i) {
            if (m_list.GetEntry(i)->faceName == face)
                return i;
        }
        return -2;  // never a valid answer
    }
    // Only "Segoe UI" has a stand-in here, so that every other miss stays a miss.
    CSystemFontList m_list{
        ReportedFaces(), 936, [](const QString& name) {
            return name == "Segoe UI" ? QStringList{"Nowhere Sans", "Liberation Sans"} : QStringList();
        }};
};

class RecordingFontFactory : public IEngineFontFactory {
public:
    IPD_Font* LoadStandardFont(const char* name, int embed) override
    {
        calls.push_back(std::string("standard:") + name + ":" + std::to_string(embed));
        return nullptr;
    }
    IPD_Font* CreateFontFromLogFont(const FontDescription& face, int vertical, int embed) override
    {
        calls.push_back("face:" + face.faceName.toStdString() + ":" + std::to_string(vertical) + ":" +
                        std::to_string(embed));
        return nullptr;
    }
    std::vector<std::string> calls;
};
}  // namespace

struct OrderCase {
    int codePage;
    QStringList installed;
};

class FontListOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(FontListOrderTest, PreferredCharacterSetFirstThenBySetAndName)
{
    const CSystemFontList list(ReportedFaces(), GetParam().codePage);
    EXPECT_EQ(GetParam().installed, InstalledNames(list));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, FontListOrderTest,
    testing::Values(OrderCase{936,
                              {QStringLiteral(u"宋体"), QStringLiteral(u"微软雅黑"), "Arial", "Calibri",
                               "Liberation Sans", "Times New Roman", "Zeta Sans", "MS Gothic", "Batang"}},
                    OrderCase{1252,
                              {"Arial", "Calibri", "Liberation Sans", "Times New Roman", "Zeta Sans", "MS Gothic",
                               "Batang", QStringLiteral(u"宋体"), QStringLiteral(u"微软雅黑")}},
                    OrderCase{949,
                              {"Batang", "Arial", "Calibri", "Liberation Sans", "Times New Roman", "Zeta Sans",
                               "MS Gothic", QStringLiteral(u"宋体"), QStringLiteral(u"微软雅黑")}}));

TEST_F(FontListRulesTest, StandardFontsComeFirstAndFacesAreListedOnce)
{
    ASSERT_EQ(kFirstInstalled + 9, m_list.GetCount());
    EXPECT_EQ("Courier", m_list.GetEntry(0)->faceName);
    EXPECT_EQ("Helvetica-Bold", m_list.GetEntry(5)->faceName);
    EXPECT_EQ(700, m_list.GetEntry(5)->weight);
    EXPECT_EQ("ZapfDingbats", m_list.GetEntry(13)->faceName);
    for (int i = 0; i < kFirstInstalled; ++i)
        EXPECT_EQ(i, m_list.EntryAt(i)->key);
    for (int i = kFirstInstalled; i < m_list.GetCount(); ++i) {
        EXPECT_GE(m_list.EntryAt(i)->key, kFirstInstalled);
        EXPECT_FALSE(m_list.GetEntry(i)->faceName.startsWith('@'));
    }
    EXPECT_EQ(0, m_list.GetEntry(IndexOf("Arial"))->charSet) << "the first reported character set is kept";
}

TEST_F(FontListRulesTest, IndexesOutsideTheListGiveNothing)
{
    RecordingFontFactory factory;
    for (int index : {-1, m_list.GetCount(), 100000}) {
        EXPECT_EQ(nullptr, m_list.GetEntry(index));
        EXPECT_EQ(nullptr, m_list.CreateEngineFont(factory, index));
    }
    EXPECT_TRUE(factory.calls.empty());
}

TEST_F(FontListRulesTest, EngineFontIsStandardForTheFirstFourteenEntries)
{
    RecordingFontFactory factory;
    m_list.CreateEngineFont(factory, 5);
    m_list.CreateEngineFont(factory, IndexOf("Calibri"));
    EXPECT_EQ((std::vector<std::string>{"standard:Helvetica-Bold:1", "face:Calibri:0:1"}), factory.calls);
}

TEST_F(FontListRulesTest, FindByNameMatchesFaceAndPostScriptNames)
{
    EXPECT_EQ(IndexOf("Arial"), m_list.FindByName("ARIAL"));
    EXPECT_EQ(IndexOf("Times New Roman"), m_list.FindByName("timesnewromanpsmt"));
    EXPECT_EQ(IndexOf("Times New Roman"), m_list.FindByName("Times New Roman PSMT")) << "blanks are ignored";
    EXPECT_EQ(IndexOf(QStringLiteral(u"宋体")), m_list.FindByName("SimSun"));
    EXPECT_EQ(IndexOf("Liberation Sans"), m_list.FindByName("Segoe UI")) << "the first stand-in that is listed";
    EXPECT_EQ(-1, m_list.FindByName(""));
    EXPECT_EQ(-1, m_list.FindByName("No Such Face"));
}

TEST_F(FontListRulesTest, FindByCharsetSkipsTheStandardFonts)
{
    EXPECT_EQ(IndexOf(QStringLiteral(u"宋体")), m_list.FindByCharset(134));
    EXPECT_EQ(IndexOf("Arial"), m_list.FindByCharset(0));
    EXPECT_EQ(IndexOf("Batang"), m_list.FindByCharset(129));
    EXPECT_EQ(-1, m_list.FindByCharset(177));
}

struct MapCase {
    const char* what;
    PdfFontNames font;
    int charSet, italic, bold, useDefault, useAlias;
    QString expectedFace;  // a standard font's name or an installed face; empty for -1
};

class FontListMapTest : public FontListRulesTest, public testing::WithParamInterface<MapCase> {};

TEST_P(FontListMapTest, MapsTheRequest)
{
    const MapCase& c = GetParam();
    const int result = m_list.MapFontRequest(c.font, c.charSet, c.italic, c.bold, c.useDefault, c.useAlias);
    if (c.expectedFace.isEmpty()) {
        EXPECT_EQ(-1, result) << c.what;
    } else {
        ASSERT_NE(nullptr, m_list.GetEntry(result)) << c.what;
        EXPECT_EQ(c.expectedFace, m_list.GetEntry(result)->faceName) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FontListMapTest,
    testing::Values(
        MapCase{"subset Arial, bold", {true, "ABCDEF+Arial", "", ""}, -1, 0, 1, 0, 0, "Helvetica-Bold"},
        MapCase{"subset Arial, bold italic", {true, "ABCDEF+Arial", "", ""}, -1, 1, 1, 0, 0, "Helvetica-BoldOblique"},
        MapCase{"Times New Roman italic", {false, "TimesNewRoman", "", ""}, -1, 1, 0, 0, 0, "Times-Italic"},
        MapCase{"style word already in the name", {false, "Arial,Bold", "", ""}, -1, 0, 1, 0, 0, ""},
        MapCase{"prefix kept when not embedded", {false, "ABCDEF+Arial", "", ""}, -1, 0, 1, 0, 0, ""},
        MapCase{"subset YaHei with a style part",
                {true, "GHIJKL+MicrosoftYaHei-Bold", "", ""},
                -1,
                0,
                0,
                0,
                0,
                QStringLiteral(u"微软雅黑")},
        MapCase{
            "secondary is a CJK PostScript name", {false, "x", "SimSun", ""}, -1, 0, 0, 0, 0, QStringLiteral(u"宋体")},
        MapCase{"secondary is a face name", {false, "x", "calibri", ""}, -1, 0, 0, 0, 0, "Calibri"},
        MapCase{"family alias used", {false, "x", "MyriadPro-Regular", ""}, -1, 0, 0, 0, 1, "Calibri"},
        MapCase{"family alias not asked for", {false, "", "MyriadPro-Regular", ""}, -1, 0, 0, 0, 0, ""},
        MapCase{"tertiary is a face name", {false, "", "", "Times New Roman"}, -1, 0, 0, 0, 0, "Times New Roman"},
        MapCase{"primary found by name", {true, "ABCDEF+Calibri", "", ""}, -1, 0, 0, 0, 0, "Calibri"},
        MapCase{"character set fall-back", {false, "Unknown", "", ""}, 129, 0, 0, 0, 0, "Batang"},
        MapCase{"Simplified Chinese default", {false, "Unknown", "", ""}, 134, 0, 0, 1, 0, QStringLiteral(u"宋体")},
        MapCase{"nothing found, default asked", {false, "Unknown", "", ""}, -1, 0, 0, 1, 0, "Helvetica"},
        MapCase{"nothing found", {false, "Unknown", "", ""}, -1, 0, 0, 0, 0, ""}));

TEST_F(FontListRulesTest, ResolveFaceNameUsesTheAliasTable)
{
    QString out;
    m_list.ResolveFaceName(out, "SimSun");
    EXPECT_EQ(QStringLiteral(u"宋体"), out);
    m_list.ResolveFaceName(out, "MicrosoftYaHei");
    EXPECT_EQ(QStringLiteral(u"微软雅黑"), out);
    m_list.ResolveFaceName(out, "Arial");
    EXPECT_EQ("Arial", out);
}

TEST(FontListDefaults, FacesByCharacterSetAndCodePage)
{
    const std::map<unsigned, QString> byCharset = {
        {0, "Arial"},        {128, "Meiryo"}, {129, "Malgun Gothic"}, {134, "SimSun"}, {136, "Microsoft JhenHei"},
        {222, "Leelawadee"}, {204, "Arial"}};
    const CSystemFontList list({}, 1252);
    for (const auto& [charSet, face] : byCharset) {
        QString out;
        list.GetDefaultFontForCharset(out, charSet);
        EXPECT_EQ(face, out) << charSet;
    }
    const std::map<int, QString> byCodePage = {{874, "Leelawadee"},
                                               {932, "Meiryo"},
                                               {936, "Simsun"},
                                               {949, "Malgun Gothic"},
                                               {950, "Microsoft JhenHei"},
                                               {1252, QStringLiteral(u"宋体")}};
    for (const auto& [codePage, face] : byCodePage) {
        QString out;
        CSystemFontList({}, codePage).GetDefaultUiFont(out);
        EXPECT_EQ(face, out) << codePage;
    }
}

TEST(FontListCodePages, LanguageGivesCodePageAndPreferredCharacterSet)
{
    const std::pair<const char*, int> codePages[] = {{"zh_CN", 936},  {"zh_TW", 950},  {"ja_JP", 932},  {"ko_KR", 949},
                                                     {"de_DE", 1252}, {"ru_RU", 1251}, {"el_GR", 1253}, {"th_TH", 874}};
    for (const auto& [locale, codePage] : codePages)
        EXPECT_EQ(codePage, CSystemFontList::AnsiCodePageOf(QLocale(QString::fromLatin1(locale)))) << locale;
    const std::pair<int, int> charsets[] = {{936, 134},  {950, 136},  {932, 128},  {949, 129}, {1256, 178},
                                            {864, 178},  {1253, 161}, {1257, 186}, {855, 204}, {866, 204},
                                            {1254, 162}, {874, 222},  {1251, 0},   {1252, 0}};
    for (const auto& [codePage, charSet] : charsets)
        EXPECT_EQ(charSet, CSystemFontList::PreferredCharsetForCodePage(codePage)) << codePage;
}

TEST(FontListCharsets, LanguagesGiveTheWindowsCharacterSet)
{
    EXPECT_EQ(134, CFontconfigCatalog::CharsetForLanguages({"en", "zh-cn", "zh-tw"}));
    EXPECT_EQ(128, CFontconfigCatalog::CharsetForLanguages({"en", "ja"}));
    EXPECT_EQ(0, CFontconfigCatalog::CharsetForLanguages({"el", "ru", "en"}));
    EXPECT_EQ(204, CFontconfigCatalog::CharsetForLanguages({"ru"}));
    EXPECT_EQ(2, CFontconfigCatalog::CharsetForLanguages({}));
}

// The machine's own fonts (the install script puts DejaVu, Liberation and WenQuanYi Micro Hei there).
TEST(FontListSystem, ListsInstalledFacesOnceAndMapsWindowsNames)
{
    const std::unique_ptr<CSystemFontList> list = CSystemFontList::CreateFromSystem();
    ASSERT_GT(list->GetCount(), kFirstInstalled);
    QSet<QString> seen;
    for (int i = kFirstInstalled; i < list->GetCount(); ++i) {
        const QString name = list->GetEntry(i)->faceName.toLower();
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
    }
    const int dejaVu = list->FindByName("DejaVu Sans");
    ASSERT_GE(dejaVu, kFirstInstalled);
    EXPECT_EQ(0, list->GetEntry(dejaVu)->charSet);
    EXPECT_EQ("DejaVuSans", list->EntryAt(dejaVu)->postScriptName);
    EXPECT_EQ(400, list->GetEntry(dejaVu)->weight) << "the regular face stands for its family";

    EXPECT_EQ(list->FindByName("Liberation Sans"), list->FindByName("Arial"));
    EXPECT_EQ(list->FindByName("Liberation Serif"), list->FindByName("Times New Roman"));
    for (const QString& chinese : {QStringLiteral("SimSun"), QStringLiteral(u"微软雅黑"), QStringLiteral("SimHei")}) {
        const int index = list->FindByName(chinese);
        ASSERT_GE(index, kFirstInstalled) << chinese.toStdString();
        EXPECT_EQ(134, list->GetEntry(index)->charSet) << chinese.toStdString();
    }
    EXPECT_EQ(-1, list->FindByName("Orvend No Such Face"));
}
