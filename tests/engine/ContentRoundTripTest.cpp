// Every page of real documents read into page objects and written back without edits renders
// as before, in the open document and after saving and opening the file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "OtherReaders.h"
#include "common/PdfBuilder.h"
#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "engine/PageImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::test {
namespace {

using orvend::engine::PageImpl;

constexpr int kRoundTripDpi = 96;
constexpr int kRoundTripTolerance = 48;
// Edges anti-aliased a hair differently (a clip or CTM multiplied out) may differ; nothing else.
constexpr double kMaxDifferingPerMillion = 300;

struct RoundTripCase {
    const char* name;
};

void PrintTo(const RoundTripCase& value, std::ostream* out)
{
    *out << value.name;
}

class ContentRoundTripTest : public EngineDocumentTest, public testing::WithParamInterface<RoundTripCase> {
protected:
    std::string Fixture()
    {
        const std::string name = GetParam().name;
        if (name == "book")
            return MakeBook(m_dir, 20);
        if (name == "forms")
            return WriteFixture(m_dir, "forms.pdf", FormsPdf());
        if (name == "hardcases")
            return WriteFixture(m_dir, "hardcases.pdf", HardCasesPdf());
        if (name == "optionalcontent")
            return WriteFixture(m_dir, "optionalcontent.pdf", OptionalContentPdf());
        return DataFile(name + ".pdf");
    }
};

TEST_P(ContentRoundTripTest, EveryPageRendersAsBeforeAfterRewriteAndSave)
{
    const std::string path = Fixture();
    ASSERT_FALSE(path.empty());
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(status, 0);
    const int pages = document->CountPages();
    ASSERT_GT(pages, 0);

    std::vector<EngineRef<IPD_DIBitmap>> before;
    long objects = 0;
    for (int i = 0; i < pages; ++i) {
        PagePtr page(document->GetPage(i));
        ASSERT_TRUE(page);
        before.emplace_back(RenderAt(page.get(), kRoundTripDpi));
        auto& list = PageImpl::From(page.get())->Objects();
        objects += list.Count();
        ASSERT_EQ(list.Status(), PD_CONTENT_EDITABLE) << "page " << i + 1;
        ASSERT_TRUE(list.Rewrite()) << "page " << i + 1;
        EngineRef<IPD_DIBitmap> after(RenderAt(page.get(), kRoundTripDpi));
        EXPECT_LE(DifferingPerMillion(before.back().get(), after.get(), kRoundTripTolerance), kMaxDifferingPerMillion)
            << "page " << i + 1 << " in the open document";
    }
    EXPECT_GT(objects, 0);

    const std::string out = PathIn("rewritten.pdf");
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Attach(document.get(), PD_CREATE_COMPRESS | PD_CREATE_REMOVE_UNUSED), 0);
    ASSERT_EQ(creator->Save(out.c_str(), nullptr, nullptr), PD_SAVE_OK);
    EXPECT_EQ(RunQpdf({"--check", out}), 0);

    DocumentPtr reopened = LoadDocument(out, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(reopened->CountPages(), pages);
    for (int i = 0; i < pages; ++i) {
        PagePtr page(reopened->GetPage(i));
        EngineRef<IPD_DIBitmap> after(RenderAt(page.get(), kRoundTripDpi));
        EXPECT_LE(DifferingPerMillion(before[i].get(), after.get(), kRoundTripTolerance), kMaxDifferingPerMillion)
            << "page " << i + 1 << " of the saved file";
        // Reading the written content again gives the same objects.
        EXPECT_EQ(PageImpl::From(page.get())->Objects().Status(), PD_CONTENT_EDITABLE);
    }
}

INSTANTIATE_TEST_SUITE_P(RealDocuments, ContentRoundTripTest,
                         testing::Values(RoundTripCase{"paper"}, RoundTripCase{"book"}, RoundTripCase{"cjk"},
                                         RoundTripCase{"scan"}, RoundTripCase{"forms"}, RoundTripCase{"hardcases"},
                                         RoundTripCase{"optionalcontent"}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

// What decides visibility in the optional-content fixture: per page, places that must stay
// white (hidden) and places that must hold ink (shown), in PDF points.
struct VisibilityCheck {
    int page;
    float left, bottom, right, top;
    bool ink;
};

int InkIn(const IPD_DIBitmap& bitmap, const VisibilityCheck& box)
{
    const float scale = kRoundTripDpi / 72.0f;
    int ink = 0;
    for (int y = static_cast<int>((792 - box.top) * scale); y < static_cast<int>((792 - box.bottom) * scale); ++y)
        for (int x = static_cast<int>(box.left * scale); x < static_cast<int>(box.right * scale); ++x)
            if ((PixelAt(bitmap, x, y) & 0xff) < 128 || ((PixelAt(bitmap, x, y) >> 16) & 0xff) < 128)
                ++ink;
    return ink;
}

TEST_F(EngineDocumentTest, OptionalContentShowsAndHidesTheSameAfterRewriteAndSave)
{
    const std::vector<VisibilityCheck> checks = {
        // Begun before BT, ended inside it: the bar hidden, all of the text drawn.
        {9, 300, 605, 395, 635, false}, {9, 105, 608, 200, 626, true},
        {10, 300, 405, 395, 435, false}, {10, 105, 408, 200, 426, true},
        // Begun inside BT, ended after it: its text, the text before it and the bar hidden.
        {11, 100, 396, 300, 424, false}, {11, 100, 300, 300, 330, false}, {11, 100, 198, 150, 218, true},
        // Hidden XObjects and the group on only in another configuration.
        {12, 100, 300, 400, 340, false}, {12, 100, 200, 400, 240, false}, {12, 100, 100, 400, 140, false},
    };
    const std::string path = WriteFixture(m_dir, "optionalcontent.pdf", OptionalContentPdf());
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(status, 0);
    auto check = [&](IPD_Document* doc, const char* when) {
        for (const VisibilityCheck& box : checks) {
            PagePtr page(doc->GetPage(box.page - 1));
            ASSERT_TRUE(page);
            EngineRef<IPD_DIBitmap> bitmap(RenderAt(page.get(), kRoundTripDpi));
            EXPECT_EQ(InkIn(*bitmap, box) > 0, box.ink) << "page " << box.page << " at " << box.left << ","
                                                        << box.bottom << " " << when;
        }
    };
    check(document.get(), "as read");
    for (int i = 8; i < document->CountPages(); ++i) {
        PagePtr page(document->GetPage(i));
        ASSERT_TRUE(PageImpl::From(page.get())->Objects().Rewrite());
    }
    check(document.get(), "rewritten");
    const std::string out = PathIn("rewritten.pdf");
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(creator->Attach(document.get(), PD_CREATE_COMPRESS | PD_CREATE_REMOVE_UNUSED), 0);
    ASSERT_EQ(creator->Save(out.c_str(), nullptr, nullptr), PD_SAVE_OK);
    DocumentPtr reopened = LoadDocument(out, &status);
    ASSERT_EQ(status, 0);
    check(reopened.get(), "saved");
}

// Content that breaks the rules in ways real files do; MuPDF draws something for each, and the
// objects written back must draw the same.
struct MalformedCase {
    const char* name;
    const char* content;
};

void PrintTo(const MalformedCase& value, std::ostream* out)
{
    *out << value.name;
}

class MalformedContentTest : public EngineDocumentTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedContentTest, RendersAsBeforeAfterRewrite)
{
    const std::string path = WriteTestPdf(PathIn("bad.pdf"), {TestPageSpec{200, 200, 0, GetParam().content}});
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(status, 0);
    PagePtr page(document->GetPage(0));
    EngineRef<IPD_DIBitmap> before(RenderAt(page.get(), kRoundTripDpi));
    auto& list = PageImpl::From(page.get())->Objects();
    ASSERT_EQ(list.Status(), PD_CONTENT_EDITABLE);
    ASSERT_TRUE(list.Rewrite());
    EngineRef<IPD_DIBitmap> after(RenderAt(page.get(), kRoundTripDpi));
    EXPECT_LE(DifferingPerMillion(before.get(), after.get(), kRoundTripTolerance), kMaxDifferingPerMillion);
    // Written once, the content reads back as the same objects.
    const int count = list.Count();
    ASSERT_TRUE(list.Rewrite());
    EXPECT_EQ(list.Count(), count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedContentTest,
    testing::Values(MalformedCase{"ExtraRestore", "Q Q 1 0 0 rg 10 10 50 50 re f Q 0 0 1 rg 100 100 50 50 re f"},
                    MalformedCase{"MissingRestore", "q 0.5 0 0 0.5 0 0 cm q 1 0 0 rg 10 10 80 80 re f"},
                    MalformedCase{"UnbalancedMarks",
                                  "EMC /Span BMC 1 0 0 rg 10 10 50 50 re f /P <</MCID 3>> BDC 20 20 m 90 90 l S"},
                    MalformedCase{"TextOutsideBT", "/F1 12 Tf 20 20 Td (loose text) Tj BT 20 60 Td (inside) Tj"},
                    MalformedCase{"PathInsideText", "BT /F1 12 Tf 20 20 Td (a) Tj 0 0 1 rg 50 50 40 40 re f (b) Tj ET"},
                    MalformedCase{"MissingResources",
                                  "/Nope Do /GSx gs /Shx sh BT /Fx 14 Tf 20 100 Td (hail mary) Tj ET "
                                  "/CSx cs 0.5 scn 10 10 40 40 re f"},
                    MalformedCase{"SingularMatrix",
                                  "q 0 0 0 0 0 0 cm 1 0 0 rg 0 0 100 100 re f Q 0 1 0 rg 10 10 20 20 re f"},
                    MalformedCase{"HugeNumbers", "1 0 0 rg 1e30 0 m 10 10 l 10 1e30 l f 0 g 5 5 10 10 re f"},
                    MalformedCase{"ClipThenFill", "50 50 100 100 re W f 0 0 1 rg 0 0 200 200 re f"},
                    MalformedCase{"EmptyClip", "q W n 1 0 0 rg 0 0 200 200 re f Q 0 1 0 rg 10 10 30 30 re f"},
                    MalformedCase{"NestedBT", "BT /F1 12 Tf BT 30 30 Td (nested) Tj ET ET"},
                    MalformedCase{"TooFewOperands", "1 0 rg 10 10 re 20 20 50 50 re f 5 m 80 80 l S"},
                    MalformedCase{"UnknownOperators", "1 0 0 rg foo 10 10 50 50 re bar f BX baz EX"},
                    MalformedCase{"TruncatedInlineImage",
                                  "q 50 0 0 50 10 10 cm BI /W 4 /H 4 /CS /G /BPC 8 ID \x01\x02 EI Q "
                                  "0 0 1 rg 100 100 50 50 re f"},
                    MalformedCase{"TextRenderModes",
                                  "BT /F1 30 Tf 1 0 0 RG 4 Tr 10 150 Td (fill) Tj 5 Tr (clip) Tj 6 Tr (both) Tj "
                                  "ET 0 0 1 rg 0 0 200 200 re f"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// A clip operator that no painting operator took before its state ended stays pending in MuPDF,
// Poppler and Ghostscript alike and clips with the next path painted. Here that path is a cyan
// bar, so a black bar painted after it, outside it, never shows. Moving the black bar away and
// back through the page's objects, then saving, must keep it hidden in every reader.
struct PendingClipCase {
    const char* name;
    const char* content;  // a 200 × 200 page, the form /X0 (box [0 0 0 0], ending "Q W") at hand
};

TEST_F(EngineDocumentTest, AClipLeftPendingStaysWhenThePageIsRewritten)
{
    const PendingClipCase cases[] = {
        // As issue6413.pdf of the pdf.js corpus draws it: the bars under a scale of their own,
        // something under another scale between them.
        {"after a form", "q 0.5 0 0 0.5 10 10 cm /X0 Do Q q 0.5 0 0 0.5 0 0 cm 0 1 1 rg 40 240 320 80 re f "
                         "q 2 0 0 2 0 0 cm 0 0 1 rg 30 130 4 4 re f Q 0 0 0 rg 40 80 320 80 re f Q"},
        {"before the page's own Q", "q W Q q 0.5 0 0 0.5 0 0 cm 0 1 1 rg 40 240 320 80 re f "
                                    "q 2 0 0 2 0 0 cm 0 0 1 rg 30 130 4 4 re f Q 0 0 0 rg 40 80 320 80 re f Q"},
    };
    constexpr int kRoundTripDpi = 72;
    for (const PendingClipCase& c : cases) {
        const std::string content = c.content;
        const std::string form = "q BT 36 20 Td ET Q q 1 0 0 1 0 0 cm Q\nW\n";
        const std::string path = WriteFixture(
            m_dir, std::string(c.name[0] == 'a' ? "form" : "page") + "-pending.pdf",
            BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /X0 5 0 R >> >> "
                      "/Contents 4 0 R >>",
                      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                      "<< /Type /XObject /Subtype /Form /BBox [0 0 0 0] /Length " + std::to_string(form.size()) +
                          " >>\nstream\n" + form + "\nendstream"}));
        int status = -1;
        DocumentPtr document = LoadDocument(path, &status);
        ASSERT_EQ(status, 0) << c.name;
        {
            PagePtr page(document->GetPage(0));
            ASSERT_EQ(page->GetObjectsStatus(), PD_CONTENT_EDITABLE) << c.name;
            IPD_PageObject* black = page->GetObject(page->CountObjects() - 1);
            ASSERT_TRUE(black && black->IsPath()) << c.name;
            ASSERT_EQ(black->Translate(0, -30), PD_OK) << c.name;
            ASSERT_EQ(black->Translate(0, 30), PD_OK) << c.name;
        }
        const std::string out = PathIn(std::string("rewritten-") + (c.name[0] == 'a' ? "form" : "page") + ".pdf");
        CreatorPtr creator(PDSDK_NewCreator());
        ASSERT_EQ(creator->Attach(document.get(), PD_CREATE_COMPRESS), 0);
        ASSERT_EQ(creator->Save(out.c_str(), nullptr, nullptr), PD_SAVE_OK);
        for (Reader reader : kEveryReader) {
            const GreyRaster before = DrawFirstPage(reader, path, kRoundTripDpi);
            const GreyRaster after = DrawFirstPage(reader, out, kRoundTripDpi);
            ASSERT_EQ(before.width, 200) << c.name << ", " << ReaderName(reader);
            ASSERT_EQ(after.width, before.width) << c.name << ", " << ReaderName(reader);
            ASSERT_EQ(after.height, before.height) << c.name << ", " << ReaderName(reader);
            // The black bar (y 40 … 80 from the bottom) stays hidden; the cyan one shows.
            EXPECT_EQ(DarkShare(before, 20, 120, 180, 160), 0.0) << c.name << ", " << ReaderName(reader);
            EXPECT_EQ(DarkShare(after, 20, 120, 180, 160), 0.0) << c.name << ", " << ReaderName(reader);
            int differing = 0;
            for (size_t i = 0; i < before.pixels.size(); ++i)
                differing += std::abs(before.pixels[i] - after.pixels[i]) > 64;
            EXPECT_EQ(differing, 0) << c.name << ", " << ReaderName(reader);
        }
    }
}

}  // namespace
}  // namespace orvend::test
