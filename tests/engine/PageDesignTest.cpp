// The page-design object: each kind stamped, saved, opened again, found by the command-line tools
// other readers are checked with, and removed again without a trace on the page's own content.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "DocumentTestSupport.h"
#include "FragmentTestSupport.h"
#include "ImageFixtures.h"
#include "engine/IPD_Font.h"
#include "engine/IPD_PageDesign.h"
#include "engine/design/DesignTokens.h"

namespace orvend::test {
namespace {

using engine::design::BatesFormat;
using engine::design::ExpandTokens;
using engine::design::ParseBatesToken;
using engine::design::TokenValues;

// Draws the file with mutool at 24 dots per inch, so a 300 by 400 point page is about 100 by 133
// pixels. PNM holds plain pixels, which lets tests compare two results as bytes. The path goes to
// the shell in single quotes and must not contain one. A failing command gives an empty string.
std::string Rendered(const std::string& path)
{
    const std::string out = path + ".pnm";
    const std::string command = "mutool draw -q -r 24 -o '" + out + "' '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    return ReadFileBytes(out);
}

class PageDesignTest : public EngineDocumentTest {
protected:
    // The expected counts of 3 throughout the tests come from the three blank pages written here.
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_original = PathIn("original.pdf");
        WriteBlankPdf(m_original, 3, 300, 400);
        Open(m_original);
    }

    // Loads the new document before the assignment lets go of the old one, then fetches the design
    // again, since m_design belongs with the document it came from. Pages of the old document must
    // be released before the call. A failing ASSERT leaves this function but not the test that
    // called it.
    void Open(const std::string& path)
    {
        int status = -1;
        m_doc = LoadDocument(path, &status);
        ASSERT_EQ(status, 0);
        m_design = m_doc->GetPageDesign();
        ASSERT_NE(m_design, nullptr);
    }

    // Stamps the kind on every page; returns how many stamps took.
    int StampAll(int kind, bool replace = false)
    {
        int done = 0;
        for (int i = 0; i < m_doc->CountPages(); ++i) {
            PagePtr page(m_doc->GetPage(i));
            // Removal comes before Apply. The other way round, it would take the new stamp off as
            // well, because Remove goes by kind.
            if (replace)
                m_design->Remove(page.get(), kind);
            // Apply returns 0 on success, so each success is turned into 1 for the sum.
            done += m_design->Apply(page.get(), i, kind) == 0 ? 1 : 0;
        }
        return done;
    }

    // Sums what Remove returns: 1 for a page that carried the kind, 0 for one that did not. A
    // second run over the same pages therefore gives 0.
    int RemoveAll(int kind)
    {
        int removed = 0;
        for (int i = 0; i < m_doc->CountPages(); ++i) {
            PagePtr page(m_doc->GetPage(i));
            removed += m_design->Remove(page.get(), kind);
        }
        return removed;
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. The document
    // stays open, so a test can go on editing it after the save.
    std::string SaveAs(const std::string& name)
    {
        const std::string path = PathIn(name);
        EXPECT_TRUE(SaveDocument(m_doc.get(), path));
        return path;
    }

    // The font is loaded from the current document, so call this after Open and again for another
    // document. Stamping is left to the caller; this fills in the watermark's settings.
    void SetTextWatermark(const char* text, const char* face = "DejaVu Sans")
    {
        PD_FontRequest request;
        request.faceName = face;
        IPD_Font* font = m_doc->LoadFont(&request, 0, 1);
        ASSERT_NE(font, nullptr);
        m_design->SetFont(PD_DESIGN_WATERMARK, font, nullptr, 40, 0, 0);
        m_design->SetSource(PD_DESIGN_WATERMARK, PD_SOURCE_TEXT, text, nullptr, nullptr, 0);
        m_design->SetAppearance(PD_DESIGN_WATERMARK, 1.0f, 45, 0.3f);
        m_design->SetColor(PD_DESIGN_WATERMARK, 0x0000FF);
    }

    std::string m_original;
    DocumentPtr m_doc;
    IPD_PageDesign* m_design = nullptr;
};

TEST_F(PageDesignTest, EveryKindIsStampedSavedAndFoundAgainAfterReopening)
{
    SetTextWatermark("ORVEND DRAFT");
    // A colour source is not enough by itself: Apply refuses the background until SetColor has
    // been called.
    m_design->SetSource(PD_DESIGN_BACKGROUND, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    m_design->SetColor(PD_DESIGN_BACKGROUND, 0xE0F0FF);
    m_design->SetHeaderTexts(PD_DESIGN_HEADER_FOOTER, "Page <<n>> of <<m>>", "", "<<yyyy-mm-dd>>");
    // A fixed date keeps the expected 2024-03-05 independent of the day the test runs.
    m_design->SetDate(2024, 3, 5);
    m_design->SetBatesFormat(6, 1, "ORV", "");
    // The token repeats the format set above: six digits, starting at 1, prefix ORV. Pages one to
    // three thus read ORV000001 to ORV000003.
    m_design->SetFooterTexts(PD_DESIGN_BATES, "", "", "<<Bates Number#6#1#ORV>>");
    for (int kind : {PD_DESIGN_BACKGROUND, PD_DESIGN_WATERMARK, PD_DESIGN_HEADER_FOOTER, PD_DESIGN_BATES})
        EXPECT_EQ(StampAll(kind), 3) << kind;
    const std::string saved = SaveAs("stamped.pdf");
    EXPECT_EQ(QpdfCheck(saved), 0);
    const std::string text = MutoolText(saved);
    EXPECT_NE(text.find("Page 1 of 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 3 of 3"), std::string::npos);
    EXPECT_NE(text.find("2024-03-05"), std::string::npos);
    EXPECT_NE(text.find("ORV000001"), std::string::npos);
    EXPECT_NE(text.find("ORV000003"), std::string::npos);
    EXPECT_NE(text.find("ORVEND DRAFT"), std::string::npos);
    // Text extraction says nothing about the background, so the pixels must differ from the blank
    // original too.
    EXPECT_NE(Rendered(saved), Rendered(m_original));

    // The reopened document has a design on which this test sets nothing, so the kinds must be
    // recognised from what the file holds.
    Open(saved);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m_design->PageHasBackground(i, 1));
        EXPECT_TRUE(m_design->PageHasWatermark(i, 1));
        EXPECT_TRUE(m_design->PageHasHeaderFooter(i, 1));
        EXPECT_TRUE(m_design->PageHasBates(i, 1));
    }
    for (int kind : {PD_DESIGN_BACKGROUND, PD_DESIGN_WATERMARK, PD_DESIGN_HEADER_FOOTER, PD_DESIGN_BATES})
        EXPECT_EQ(RemoveAll(kind), 3) << kind;
    const std::string cleared = SaveAs("cleared.pdf");
    EXPECT_EQ(QpdfCheck(cleared), 0);
    EXPECT_EQ(Rendered(cleared), Rendered(m_original));
    // One search covers two kinds, since both the watermark text and the Bates prefix begin with
    // ORV.
    EXPECT_EQ(MutoolText(cleared).find("ORV"), std::string::npos);
}

TEST_F(PageDesignTest, RemovingOneKindLeavesTheOthers)
{
    SetTextWatermark("KEEP ME");
    m_design->SetHeaderTexts(PD_DESIGN_HEADER_FOOTER, "Header text", nullptr, nullptr);
    StampAll(PD_DESIGN_WATERMARK);
    StampAll(PD_DESIGN_HEADER_FOOTER);
    EXPECT_EQ(RemoveAll(PD_DESIGN_HEADER_FOOTER), 3);
    // Nothing of this kind is left, so the second pass must not count the watermark that remains.
    EXPECT_EQ(RemoveAll(PD_DESIGN_HEADER_FOOTER), 0);
    const std::string saved = SaveAs("one.pdf");
    const std::string text = MutoolText(saved);
    EXPECT_NE(text.find("KEEP ME"), std::string::npos);
    EXPECT_EQ(text.find("Header text"), std::string::npos);
}

TEST_F(PageDesignTest, UpdatingReplacesInsteadOfDoubling)
{
    m_design->SetHeaderTexts(PD_DESIGN_HEADER_FOOTER, "First", nullptr, nullptr);
    StampAll(PD_DESIGN_HEADER_FOOTER);
    m_design->SetHeaderTexts(PD_DESIGN_HEADER_FOOTER, "Second", nullptr, nullptr);
    StampAll(PD_DESIGN_HEADER_FOOTER, true);
    const std::string text = MutoolText(SaveAs("updated.pdf"));
    EXPECT_EQ(text.find("First"), std::string::npos);
    size_t count = 0;
    // Each search restarts one character after the last hit. Three pages with one stamp each give
    // 3; stamps added without replacing would give 6.
    for (size_t at = text.find("Second"); at != std::string::npos; at = text.find("Second", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
}

TEST_F(PageDesignTest, ImageAndPdfSourcesAreDrawnAndRemoved)
{
    const std::string jpeg = PathIn("picture.jpg");
    WriteFileBytes(jpeg, SmoothJpeg(64));
    m_design->SetSource(PD_DESIGN_BACKGROUND, PD_SOURCE_IMAGE, nullptr, jpeg.c_str(), nullptr, 0);
    m_design->SetAppearance(PD_DESIGN_BACKGROUND, -1.0f, 0, 1.0f);
    const std::string pdfSource = PathIn("source.pdf");
    WriteFileBytes(pdfSource, PhotoPdf(SmoothJpeg(32), 32));
    m_design->SetSource(PD_DESIGN_WATERMARK, PD_SOURCE_PDF, nullptr, pdfSource.c_str(), nullptr, 0);
    m_design->SetAppearance(PD_DESIGN_WATERMARK, -0.5f, 30, 0.5f);
    EXPECT_EQ(StampAll(PD_DESIGN_BACKGROUND), 3);
    EXPECT_EQ(StampAll(PD_DESIGN_WATERMARK), 3);
    const std::string saved = SaveAs("pictures.pdf");
    EXPECT_EQ(QpdfCheck(saved), 0);
    EXPECT_NE(Rendered(saved), Rendered(m_original));
    RemoveAll(PD_DESIGN_BACKGROUND);
    RemoveAll(PD_DESIGN_WATERMARK);
    // The comparison is of pixels, not file bytes, so the saved file may differ inside as long as
    // it looks like the original.
    EXPECT_EQ(Rendered(SaveAs("plain.pdf")), Rendered(m_original));
}

TEST_F(PageDesignTest, ElementWithoutContentOrUnreadableSourceIsRefused)
{
    PagePtr page(m_doc->GetPage(0));
    EXPECT_NE(m_design->Apply(page.get(), 0, PD_DESIGN_WATERMARK), 0);
    m_design->SetSource(PD_DESIGN_WATERMARK, PD_SOURCE_IMAGE, nullptr, PathIn("missing.png").c_str(), nullptr, 0);
    EXPECT_NE(m_design->Apply(page.get(), 0, PD_DESIGN_WATERMARK), 0);
    m_design->SetSource(PD_DESIGN_BACKGROUND, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    EXPECT_NE(m_design->Apply(page.get(), 0, PD_DESIGN_BACKGROUND), 0);  // no colour yet
    // The two refused watermarks must not leave a partly made stamp that would be detected later.
    EXPECT_FALSE(m_design->PageHasWatermark(0, 1));
}

TEST_F(PageDesignTest, PreviewPagesNeverReachTheDocument)
{
    EXPECT_EQ(m_design->NewPreviewPage(0), nullptr);  // only while a dialog edits
    m_design->SetEditing(1);
    SetTextWatermark("PREVIEW ONLY");
    PagePtr preview(m_design->NewPreviewPage(1));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(m_design->Apply(preview.get(), 1, PD_DESIGN_WATERMARK), 0);
    EXPECT_EQ(m_design->Remove(preview.get(), PD_DESIGN_WATERMARK), 1);
    // Stamped again after the removal on purpose: the preview is dropped while it carries a
    // watermark, so the checks below have something that could have leaked.
    EXPECT_EQ(m_design->Apply(preview.get(), 1, PD_DESIGN_WATERMARK), 0);
    preview.reset();
    m_design->SetEditing(0);
    EXPECT_FALSE(m_design->PageHasWatermark(1, 1));
    const std::string saved = SaveAs("untouched.pdf");
    EXPECT_EQ(MutoolText(saved).find("PREVIEW"), std::string::npos);
}

TEST_F(PageDesignTest, CjkWatermarkEmbedsOnlyASubset)
{
    SetTextWatermark("机密文件 草稿", "WenQuanYi Micro Hei");
    // Saved after the font is loaded but before any stamp, so the difference in size is what
    // stamping adds. The limit is 204,800 bytes, while a whole CJK font usually runs to megabytes.
    const size_t before = FileSize(SaveAs("before.pdf"));
    EXPECT_EQ(StampAll(PD_DESIGN_WATERMARK), 3);
    const std::string saved = SaveAs("cjk.pdf");
    EXPECT_LT(FileSize(saved), before + 200 * 1024);
    EXPECT_EQ(QpdfCheck(saved), 0);
    // Finding the characters as text shows that the embedded subset still maps its glyphs back to
    // Unicode.
    EXPECT_NE(MutoolText(saved).find("机密文件"), std::string::npos);
}

TEST_F(PageDesignTest, HiddenInPrintUsesOptionalContent)
{
    SetTextWatermark("SCREEN ONLY");
    m_design->SetVisibility(PD_DESIGN_WATERMARK, 1, 0);
    EXPECT_EQ(StampAll(PD_DESIGN_WATERMARK), 3);
    const std::string saved = SaveAs("screen.pdf");
    EXPECT_EQ(QpdfCheck(saved), 0);
    // PrintState is the PDF key that gives a layer's state when printing. The raw bytes are
    // searched, so the dictionary holding it must not be inside a compressed stream.
    EXPECT_NE(ReadFileBytes(saved).find("PrintState"), std::string::npos);
    EXPECT_NE(MutoolText(saved).find("SCREEN ONLY"), std::string::npos);  // shown on screen
}

TEST_F(PageDesignTest, BatesNumbersCountThePagesOfTheRange)
{
    m_design->SetRange(PD_DESIGN_BATES, -1, -1, 0, 1);  // even page numbers only
    m_design->SetHeaderTexts(PD_DESIGN_BATES, "<<Bates Number#4#7#P#S>>", nullptr, nullptr);
    PagePtr second(m_doc->GetPage(1));
    ASSERT_EQ(m_design->Apply(second.get(), 1, PD_DESIGN_BATES), 0);
    // Index 1 is page number 2, the first page in the range, so it takes the start value 7, padded
    // to four digits. Counting from the document's first page would give P0008S.
    EXPECT_NE(MutoolText(SaveAs("bates.pdf")).find("P0007S"), std::string::npos);
}

TEST(DesignTokens, ExpandDatesPagesAndBatesNumbers)
{
    TokenValues values;
    values.year = 2024;
    values.month = 3;
    values.day = 5;
    values.pageNumber = 2;
    values.pageCount = 40;
    // The ordinal counts from zero and is added to the token's start: 250 + 9 gives 000259 with
    // six digits, and 1 + 9 gives 0010 with four.
    values.batesOrdinal = 9;
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<<m/d/yy>>", "3/5/24"},
        {"<<dd.mm.yyyy>>", "05.03.2024"},
        {"<<1 of n>>", "2 of 40"},
        {"Page <<n>> of <<m>>", "Page 2 of 40"},
        {"<<Page 1 of n>>", "Page 2 of 40"},
        {"<<Bates Number#6#250#ABC->>", "ABC-000259"},
        {"<<Bates Number#4#1>>", "0010"},
        {"<<unknown>> stays", "<<unknown>> stays"},
        {"a >> b << c", "a >> b << c"},
    };
    // The last two cases check that unknown tokens and stray brackets come through unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTokens(c.text, values), c.expected) << c.text;
}

TEST(DesignTokens, BatesTokenParsesBackToItsFields)
{
    BatesFormat format;
    ASSERT_TRUE(ParseBatesToken("<<Bates Number#4#7#P#S>>", &format));
    EXPECT_EQ(format.digits, 4);
    EXPECT_EQ(format.start, 7);
    EXPECT_EQ(format.prefix, "P");
    EXPECT_EQ(format.suffix, "S");
    BatesFormat partial;
    // The suffix field is left out here, so the prefix runs up to the closing brackets and keeps
    // its hyphen.
    ASSERT_TRUE(ParseBatesToken("<<Bates Number#6#250#ABC->>", &partial));
    EXPECT_EQ(partial.digits, 6);
    EXPECT_EQ(partial.start, 250);
    EXPECT_EQ(partial.prefix, "ABC-");
    EXPECT_FALSE(ParseBatesToken("no token", &partial));
}

}  // namespace
}  // namespace orvend::test
