// Page objects through the edit clipboard's XML: what one side exports the other reads back onto
// another page; XML from elsewhere is bounded and can only name a picture inside the folder the
// caller gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "ContentFixtures.h"
#include "DocumentTestSupport.h"
#include "RenderFixtures.h"

namespace orvend::test {
namespace {

// A half-transparent dashed red rectangle and, after it, an image added by the test.
const char* const kSource = "q /GS1 gs 1 0 0 rg 0 0 1 RG 2 w [4 2] 0 d 20 20 100 60 re B Q";

// Each test starts with a source page that holds the path as object 0 and then a cropped image,
// and with an empty 300 by 300 target page. `Export` and `Import` stand for the copying and the
// pasting side, with plain text as the only thing passed between them besides the picture folder.
class ContentXmlTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_folder = PathIn("clipboard");
        std::filesystem::create_directory(m_folder);
        // The strings become objects 1, 2, 3 and so on, which the references inside them rely on.
        // /GS1 sets only the fill opacity `ca`, so the stroke stays opaque. The stream length is
        // taken from `kSource`, so the content can be edited without adjusting a number.
        WriteFileBytes(PathIn("source.pdf"),
                       BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                                 " /Resources << /ExtGState << /GS1 << /ca 0.5 >> >> >> >>",
                                 "<< /Length " + std::to_string(std::strlen(kSource)) + " >>\nstream\n" + kSource +
                                     "\nendstream"}));
        int status = -1;
        m_source = LoadDocument(PathIn("source.pdf"), &status);
        ASSERT_EQ(status, 0);
        m_sourcePage.reset(m_source->GetPage(0));
        const std::string png = WriteSolidPng(PathIn("green.png"), 10, 5, 0x00FF00);
        m_image = m_sourcePage->AddImageObject(png.c_str(), 100, 120, 80, 40, 255.0f);
        ASSERT_TRUE(m_image);
        // The crop keeps x from 100 to 140 of a picture that is 80 wide, so 40 is the width that
        // must come out on the other side.
        ASSERT_EQ(m_image->IsImage()->SetClipRect(100, 120, 140, 160), 0);

        WriteBlankPdf(PathIn("target.pdf"), 1, 300, 300);
        m_target = LoadDocument(PathIn("target.pdf"), &status);
        ASSERT_EQ(status, 0);
        m_targetPage.reset(m_target->GetPage(0));
    }

    // The XML text the clipboard would carry for object, its picture written into the folder.
    std::string Export(IPD_PageObject* object, const std::string& pictureName = "ImgObj1.tmp")
    {
        EngineRef<IPD_XmlElement> xml(object->ExportXml((m_folder + "/" + pictureName).c_str()));
        // An object that can't be exported gives an empty string, which the tests check before
        // they go on.
        if (!xml)
            return {};
        // The call with a null buffer only returns the length; the second call fills the string,
        // which already has that size.
        std::string text(static_cast<size_t>(xml->OutputToBuffer(nullptr, -1)), '\0');
        xml->OutputToBuffer(text.data(), static_cast<int>(text.size()));
        return text;
    }

    // What the pasting side makes of the text (null when it refuses).
    IPD_PageObject* Import(const std::string& text, const char* folder, float x = 50, float y = 250)
    {
        // The zero byte is added to a copy so that the caller's text stays as it was and can be
        // imported again. The size passed on below counts that byte.
        std::string block = text;
        block.push_back('\0');  // the clipboard block ends in a zero byte
        EngineRef<IPD_XmlElement> xml(PDSDK_ParseXmlFromBuf(block.data(), static_cast<int>(block.size())));
        if (!xml)
            return nullptr;
        // The object comes back without being on the page. The caller holds it in an `EngineRef`
        // and inserts it separately, and `x` and `y` are where its upper-left corner should lie.
        return PDSDK_NewPageObjectFromXML(xml.get(), m_targetPage.get(), x, y, folder);
    }

    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        // Only the first occurrence is replaced. A missing text fails the test, since otherwise an
        // unspoilt XML would be imported and the refusal would be blamed on the wrong thing. The
        // assertion leaves just this function, not the test that called it.
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    // Page coordinates grow upwards and bitmap rows downwards. At 72 dpi a point is a pixel, so y
    // = 220 on the 300 high page is read from row 80.
    uint32_t ColourAt(float x, float y)
    {
        EngineRef<IPD_DIBitmap> bitmap(RenderAt(m_targetPage.get(), 72));
        return PixelAt(*bitmap, static_cast<int>(x), static_cast<int>(m_targetPage->GetHeight() - y)) & 0xFFFFFF;
    }

    std::string m_folder;
    DocumentPtr m_source;
    PagePtr m_sourcePage;
    // A plain pointer to an object on `m_sourcePage`, to be used only while that page is alive.
    IPD_PageObject* m_image = nullptr;
    DocumentPtr m_target;
    PagePtr m_targetPage;
};

TEST_F(ContentXmlTest, PathAndImageArriveOnAnotherDocumentsPage)
{
    const std::string pathXml = Export(m_sourcePage->GetObject(0));
    ASSERT_FALSE(pathXml.empty());
    EngineRef<IPD_PageObject> path(Import(pathXml, nullptr, 50, 250));  // a path needs no folder
    ASSERT_TRUE(path);
    FloatRect box;
    ASSERT_EQ(path->GetBounds(&box), 0);
    EXPECT_NEAR(box.left, 50, 0.01);  // upper-left corner at the point
    EXPECT_NEAR(box.top, 250, 0.01);
    // The rectangle is 100 wide and its line of width 2 reaches 1 beyond it on either side: 100 +
    // 1 + 1 = 102.
    EXPECT_NEAR(box.right - box.left, 102, 0.01);  // stroke included
    // The reference is let go only after the insertion has succeeded, because from then on the
    // page holds the object. If the assertion fails, `path` still frees it.
    ASSERT_EQ(m_targetPage->InsertObject(0, path.get()), 0);
    path.release();
    // The pasted box covers x from 50 to 152 and y from 188 to 250, so this point lies in the
    // fill, well away from the stroke. Red at half opacity over white leaves green at about 127.5,
    // hence 128 with a tolerance of 3.
    const uint32_t pink = ColourAt(100, 220);  // half-transparent red over white
    EXPECT_EQ(pink >> 16, 255u);
    EXPECT_NEAR(static_cast<int>((pink >> 8) & 255), 128, 3);

    const std::string imageXml = Export(m_image);
    ASSERT_FALSE(imageXml.empty());
    EXPECT_EQ(imageXml.find(m_folder), std::string::npos);  // the XML names the picture, not the folder
    EngineRef<IPD_PageObject> image(Import(imageXml, m_folder.c_str(), 150, 100));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetBounds(&box), 0);
    EXPECT_NEAR(box.left, 150, 0.01);
    EXPECT_NEAR(box.top, 100, 0.01);
    EXPECT_NEAR(box.right - box.left, 40, 0.01);  // the crop came along
    ASSERT_EQ(m_targetPage->InsertObject(1, image.get()), 0);
    image.release();
    // The cropped image covers x from 150 to 190. The first point is inside it; the second, at
    // 195, would be green if the whole picture, 80 wide, had been pasted without its crop.
    EXPECT_EQ(ColourAt(170, 80), 0x00FF00u);
    EXPECT_EQ(ColourAt(195, 80), 0xFFFFFFu);

    // Rendering shows only what the engine makes of its own objects, so the page is also saved and
    // the file is checked by qpdf.
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Attach(m_target.get(), PD_CREATE_COMPRESS), 0);
    ASSERT_EQ(creator->Save(PathIn("pasted.pdf").c_str(), nullptr, nullptr), PD_SAVE_OK);
    EXPECT_EQ(RunQpdf({"--check", PathIn("pasted.pdf")}), 0);
}

TEST_F(ContentXmlTest, OnlyImagesAndPathsAreExported)
{
    // The page's single object is text, and its export must give null and no partial XML.
    const std::string path =
        WriteTestPdf(PathIn("text.pdf"), {TestPageSpec{200, 100, 0, "BT /F1 12 Tf 10 10 Td (text) Tj ET"}});
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    PagePtr page(document->GetPage(0));
    ASSERT_TRUE(page->GetObject(0)->IsText());
    EXPECT_EQ(page->GetObject(0)->ExportXml(PathIn("t.png").c_str()), nullptr);
}

// `spoil` receives XML and a folder that have just been imported successfully and changes them in
// place, or changes the picture file in the folder.
struct HostileCase {
    const char* name;
    // The parameter has the base type because `ContentXmlHostileTest` is declared further down and
    // needs this struct itself. The cases that need its public members cast down to it.
    void (*spoil)(ContentXmlTest& test, std::string& xml, std::string& folder);
};

// GoogleTest finds this overload by argument lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const HostileCase& value, std::ostream* out)
{
    *out << value.name;
}

// The using declarations and `Folder` make protected members public, because the case lambdas
// below stand outside the class.
class ContentXmlHostileTest : public ContentXmlTest, public testing::WithParamInterface<HostileCase> {
public:
    using ContentXmlTest::PathIn;
    using ContentXmlTest::Replace;
    std::string Folder() const { return m_folder; }
};

TEST_P(ContentXmlHostileTest, IsRefused)
{
    // The cases look for the name "picture.png" in the XML and in the folder, so the name here and
    // there must agree.
    std::string xml = Export(m_image, "picture.png");
    ASSERT_FALSE(xml.empty());
    std::string folder = m_folder;
    EngineRef<IPD_PageObject> sound(Import(xml, folder.c_str()));
    // This control ties the refusal below to the one thing the case changed, and not to an XML
    // that was never readable.
    ASSERT_TRUE(sound);  // the unspoilt XML is read
    GetParam().spoil(*this, xml, folder);
    // An empty folder string stands for no folder and is passed on as null.
    EngineRef<IPD_PageObject> object(Import(xml, folder.empty() ? nullptr : folder.c_str()));
    EXPECT_FALSE(object);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentXmlHostileTest,
    testing::Values(
        HostileCase{"PictureInParentFolder",
                    [](ContentXmlTest& t, std::string& xml, std::string&) {
                        // The picture outside the folder exists and is a proper PNG, so the
                        // refusal can't be put down to a missing or broken file.
                        WriteSolidPng(static_cast<ContentXmlHostileTest&>(t).PathIn("outside.png"), 2, 2, 0);
                        ContentXmlHostileTest::Replace(xml, "picture.png", "../outside.png");
                    }},
        HostileCase{"AbsolutePicturePath",
                    [](ContentXmlTest& t, std::string& xml, std::string&) {
                        const std::string outside = static_cast<ContentXmlHostileTest&>(t).PathIn("outside.png");
                        WriteSolidPng(outside, 2, 2, 0);
                        ContentXmlHostileTest::Replace(xml, "picture.png", outside);
                    }},
        HostileCase{"LinkLeadingOutOfTheFolder",
                    [](ContentXmlTest& t, std::string& xml, std::string&) {
                        auto& test = static_cast<ContentXmlHostileTest&>(t);
                        const std::string outside = test.PathIn("outside.png");
                        WriteSolidPng(outside, 2, 2, 0);
                        // The name in the XML is a plain file name within the folder, so looking
                        // at the name alone wouldn't refuse it; only following the link shows that
                        // the picture lies elsewhere.
                        ASSERT_EQ(symlink(outside.c_str(), (test.Folder() + "/link.png").c_str()), 0);
                        ContentXmlHostileTest::Replace(xml, "picture.png", "link.png");
                    }},
        HostileCase{"NoFolderForAPicture", [](ContentXmlTest&, std::string&, std::string& folder) { folder.clear(); }},
        HostileCase{"PictureDeclaringAHugeSize",
                    [](ContentXmlTest& t, std::string&, std::string& folder) {
                        // A PNG header that claims 100000 × 100000 pixels.
                        std::string png = ReadFileBytes(folder + "/picture.png");
                        // In a PNG the width stands in bytes 16 to 19 and the height in bytes 20
                        // to 23, highest byte first. The bytes 0, 1, 0x86, 0xA0 give 65536 + 34304
                        // + 160 = 100000.
                        png[16] = 0, png[17] = 1, png[18] = char(0x86), png[19] = char(0xA0);
                        png[20] = 0, png[21] = 1, png[22] = char(0x86), png[23] = char(0xA0);
                        WriteFileBytes(folder + "/picture.png", png);
                        (void)t;
                    }},
        HostileCase{"NumberThatIsNoNumber",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        // The five characters replaced are the attribute's opening, ` e="`, and
                        // the first character of its value, so a value of 150 would become
                        // `nan50`.
                        const size_t at = xml.find(" e=\"");
                        xml.replace(at, 5, " e=\"nan");
                    }},
        HostileCase{"OtherKind",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        ContentXmlHostileTest::Replace(xml, "kind=\"image\"", "kind=\"text\"");
                    }},
        HostileCase{"OtherVersion",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        ContentXmlHostileTest::Replace(xml, "version=\"1\"", "version=\"2\"");
                    }},
        HostileCase{"PathBeyondTheBounds",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        // The start point and 1,000,001 lines make 1,000,002 points. They are put
                        // in front of the existing clip path and are well formed, so the amount is
                        // all there is to object to.
                        std::string path = "m 0 0";
                        for (int i = 0; i < 1'000'001; ++i)
                            path += " l 1 1";
                        ContentXmlHostileTest::Replace(xml, "<Clip path=\"", "<Clip path=\"" + path + " ");
                    }},
        HostileCase{"PathOfNineHundredThousandPoints",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        // This makes 1 + 899,999 = 900,000 points, fewer than a million and still
                        // refused, so the case above doesn't mark the point where refusal begins.
                        std::string path = "m 0 0";
                        for (int i = 0; i < 899'999; ++i)
                            path += " l 1 1";
                        ContentXmlHostileTest::Replace(xml, "<Clip path=\"", "<Clip path=\"" + path + " ");
                    }},
        HostileCase{"PathOfManySegmentsWithoutPoints",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        // `h` closes a subpath and takes no coordinates. The added text has
                        // 300,001 segments but a single point, so counting points alone wouldn't
                        // catch it.
                        std::string path = "m 0 0";
                        for (int i = 0; i < 300'000; ++i)
                            path += " h";
                        ContentXmlHostileTest::Replace(xml, "<Clip path=\"", "<Clip path=\"" + path + " ");
                    }},
        HostileCase{"UnknownPathOperator",
                    [](ContentXmlTest&, std::string& xml, std::string&) {
                        // `Do` is a PDF operator but not one that builds a path, so the reader has
                        // to refuse it and not skip over it.
                        ContentXmlHostileTest::Replace(xml, "<Clip path=\"", "<Clip path=\"Do ");
                    }}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvend::test
