// A paragraph of real documents edited the way the editing tool does it (text typed, a range
// deleted, bold, colour and size, centred, moved), each edit with its undo item: the page then
// shows the new text in the new layout in the viewer and in `mutool draw` alike, qpdf accepts the
// saved file, `mutool draw -F txt` reads the new text, and undoing every edit gives the page's
// text and look back, redoing them the edited page again.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Viewer.h"
#include "engine/PageImpl.h"
#include "tests/engine/AnnotFixtures.h"

namespace orvend::test {
namespace {

constexpr int kDpi = 96;
constexpr unsigned kTypedColour = 0xFF000000;

struct RealFileCase {
    const char* name;
    int page;
    const char* typed;  // inserted at the paragraph's start
    bool visible;  // false for an invisible text layer (a scan's recognised text)
};

void PrintTo(const RealFileCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string WithoutSpaces(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    return text;
}

std::string TextOfPage(IPD_Page* page)
{
    EngineRef<IPD_TextPage> text(page->GetTextPage());
    if (!text || text->Load() != 0 || text->CountChars() == 0)
        return "";
    const char* all = text->GetTextRange(0, text->CountChars() - 1);
    return all ? all : "";
}

// The longest paragraph that can be edited; null when there is none.
IPD_Paragraph* ParagraphToEdit(IPD_LogicalStructAnalyser* analyser)
{
    IPD_Paragraph* longest = nullptr;
    for (int i = 0; i < analyser->CountParagraphs(); ++i) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(i);
        if (paragraph->GetEditRefusal() == PD_PARA_EDITABLE &&
            (!longest || paragraph->CountChars() > longest->CountChars()))
            longest = paragraph;
    }
    return longest && longest->CountChars() >= 30 ? longest : nullptr;
}

class ParagraphRealFilesTest : public EngineDocumentTest, public testing::WithParamInterface<RealFileCase> {
protected:
    std::string Fixture()
    {
        const std::string name = GetParam().name;
        if (name == "book")
            return MakeBook(m_dir, 20);
        if (name == "hardcases")
            return WriteFixture(m_dir, "hardcases.pdf", HardCasesPdf());
        return DataFile(name + ".pdf");
    }

    // The five kinds of edit, each with an undo item of its own (kept in items).
    static bool Edit(IPD_Paragraph* paragraph, const char* typed, std::vector<UndoPtr>* items)
    {
        auto item = [items](int type) {
            items->emplace_back(PDSDK_CreateParaUndoItem(type));
            return items->back().get();
        };
        if (paragraph->InsertText(0, nullptr, 0, kTypedColour, typed, 0, 0, -1, item(PD_PARA_CHANGE_INSERT)) != 1)
            return false;
        const int typedEnd = paragraph->GetEditPosition();
        if (paragraph->DeleteRange(typedEnd + 4, typedEnd + 9, item(PD_PARA_CHANGE_DELETE)) != 5)
            return false;
        if (paragraph->SetBold(0, typedEnd, 1, item(PD_PARA_CHANGE_BOLD)) != 1 ||
            paragraph->SetTextColor(0, typedEnd, 0xFFC00000, item(PD_PARA_CHANGE_COLOR)) != 1 ||
            paragraph->SetFontSize(typedEnd, typedEnd + 3, paragraph->GetFontSizeAt(typedEnd + 1) + 4,
                                   item(PD_PARA_CHANGE_SIZE)) != 1)
            return false;
        if (paragraph->SetAlignment(0, 0, PD_ALIGN_CENTER, item(PD_PARA_CHANGE_ALIGNMENT)) != 1)
            return false;
        return paragraph->Translate(0, -6, item(PD_PARA_CHANGE_MOVE)) == 1 && paragraph->Commit() == 0;
    }
};

// Pixels of the area both pictures cover whose largest channel difference exceeds tolerance
// (`mutool draw` rounds an A4 page's 793.3 pixels up, the viewer down).
int Differing(const IPD_DIBitmap& ours, const RgbImage& theirs, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < std::min(ours.GetHeight(), theirs.height); ++y) {
        const uint8_t* row = ours.GetBuffer() + y * ours.GetStride();
        for (int x = 0; x < std::min(ours.GetWidth(), theirs.width); ++x) {
            const uint8_t* rgb = &theirs.pixels[(static_cast<size_t>(y) * theirs.width + x) * 3];
            const int difference = std::max(
                {std::abs(row[x * 4 + 2] - rgb[0]), std::abs(row[x * 4 + 1] - rgb[1]), std::abs(row[x * 4] - rgb[2])});
            differing += difference > tolerance;
        }
    }
    return differing;
}

int Differing(const RgbImage& a, const RgbImage& b, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y) {
        for (int x = 0; x < std::min(a.width, b.width); ++x) {
            const uint8_t* p = &a.pixels[(static_cast<size_t>(y) * a.width + x) * 3];
            const uint8_t* q = &b.pixels[(static_cast<size_t>(y) * b.width + x) * 3];
            differing += std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])}) > tolerance;
        }
    }
    return differing;
}

TEST_P(ParagraphRealFilesTest, AnEditedParagraphShowsEverywhereAndUndoesExactly)
{
    const RealFileCase& c = GetParam();
    const std::string path = Fixture();
    ASSERT_FALSE(path.empty());
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    ASSERT_TRUE(SaveDocument(document.get(), PathIn("unedited.pdf")));
    const RgbImage original = RenderWithMutool(PathIn("unedited.pdf"), c.page, kDpi, m_dir);
    ASSERT_GT(original.width, 0);
    EngineRef<IPD_DIBitmap> before = RenderThroughViewer(document.get(), c.page, kDpi);
    ASSERT_TRUE(before);
    // How far the viewer's pieces and `mutool draw` differ anyway (anti-aliased glyph edges).
    const int usual = Differing(*before, original, 48);

    // Edited on the page the viewer draws, as the page view's tool does; the viewer shows it
    // after UpdateLayout (the page view's RefreshView).
    std::string editedText;
    EngineRef<IPD_DIBitmap> shown =
        RenderThroughViewer(document.get(), c.page, kDpi, [&](IPD_Viewer& viewer, IPD_Page& page) {
            AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
            ASSERT_EQ(0, analyser->Analyse(&page));
            IPD_Paragraph* paragraph = ParagraphToEdit(analyser.get());
            ASSERT_NE(nullptr, paragraph);
            std::vector<UndoPtr> items;
            ASSERT_TRUE(Edit(paragraph, c.typed, &items));
            editedText = WithoutSpaces(paragraph->GetText(0, paragraph->CountChars() - 1));
            viewer.UpdateLayout();
        });
    ASSERT_TRUE(shown);
    ASSERT_FALSE(editedText.empty());
    const double changed = DifferingPerMillion(before.get(), shown.get(), 48);
    if (c.visible) {
        EXPECT_GT(changed, 500) << "the viewer does not show the new layout";
    } else {
        EXPECT_EQ(0, changed) << "invisible text became visible";
    }

    ASSERT_TRUE(SaveDocument(document.get(), PathIn("edited.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("edited.pdf")));
    // The viewer showed what was saved, and `mutool draw` draws the saved page as the viewer
    // showed it (as closely as it draws any page like the viewer).
    DocumentPtr saved = LoadDocument(PathIn("edited.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EngineRef<IPD_DIBitmap> reopened = RenderThroughViewer(saved.get(), c.page, kDpi);
    EXPECT_LT(DifferingPerMillion(shown.get(), reopened.get(), 48), 50);
    const RgbImage drawn = RenderWithMutool(PathIn("edited.pdf"), c.page, kDpi, m_dir);
    ASSERT_GT(drawn.width, 0);
    if (c.visible) {
        EXPECT_GT(Differing(drawn, original, 48), 500) << "mutool does not draw the new layout";
    } else {
        EXPECT_EQ(0, Differing(drawn, original, 48));
    }
    EXPECT_LT(Differing(*shown, drawn, 48), usual + usual / 10 + 300) << "viewer and mutool disagree";
    const std::string extracted = WithoutSpaces(MutoolText(PathIn("edited.pdf")));
    EXPECT_NE(std::string::npos, extracted.find(editedText)) << editedText << "\n---\n" << extracted;
    const size_t growth = FileSize(PathIn("edited.pdf")) - FileSize(PathIn("unedited.pdf"));
    RecordProperty("saved_file_growth_bytes", std::to_string(growth));
    if (std::string(c.name) == "cjk") {
        EXPECT_LT(growth, 200u * 1024);
    }

    // The same edits on a fresh copy, then undone and redone one by one.
    DocumentPtr again = LoadDocument(path, &status);
    PagePtr page(again->GetPage(c.page));
    ASSERT_EQ(0, page->Parse());
    const std::string text0 = TextOfPage(page.get());
    EngineRef<IPD_DIBitmap> render0(RenderAt(page.get(), kDpi));
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, analyser->Analyse(page.get()));
    std::vector<UndoPtr> items;
    ASSERT_TRUE(Edit(ParagraphToEdit(analyser.get()), c.typed, &items));
    EngineRef<IPD_DIBitmap> render1(RenderAt(page.get(), kDpi));
    EXPECT_LT(DifferingPerMillion(shown.get(), render1.get(), 48), 300);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        ASSERT_EQ(0, (*it)->Undo(analyser.get()));
    EXPECT_EQ(text0, TextOfPage(page.get()));
    EngineRef<IPD_DIBitmap> undone(RenderAt(page.get(), kDpi));
    EXPECT_LT(DifferingPerMillion(render0.get(), undone.get(), 48), 300);
    for (auto& item : items)
        ASSERT_EQ(0, item->Redo(analyser.get()));
    EngineRef<IPD_DIBitmap> redone(RenderAt(page.get(), kDpi));
    EXPECT_LT(DifferingPerMillion(render1.get(), redone.get(), 48), 300);
}

INSTANTIATE_TEST_SUITE_P(Documents, ParagraphRealFilesTest,
                         testing::Values(RealFileCase{"paper", 0, "Orvend edited ", true},
                                         RealFileCase{"cjk", 0, "新增：鑫淼", true},
                                         RealFileCase{"scan", 0, "Recognised again ", false},
                                         RealFileCase{"book", 1, "Orvend edited ", true}),
                         [](const testing::TestParamInfo<RealFileCase>& info) { return info.param.name; });

// The pixel box (left, top, right, bottom) of a paragraph's quad on a rendering of its page.
PixelRect PixelBoxOf(IPD_Page* page, const IPD_DIBitmap& bitmap, IPD_Paragraph* paragraph)
{
    float quad[8];
    paragraph->GetQuad(quad);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    page->GetDisplayMatrix(matrix.get(), 0, 0, bitmap.GetWidth(), bitmap.GetHeight(), 0);
    matrix->TransformQuad(quad);
    PixelRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 8; i += 2) {
        box.left = std::min(box.left, static_cast<int>(std::floor(quad[i])));
        box.right = std::max(box.right, static_cast<int>(std::ceil(quad[i])));
        box.top = std::min(box.top, static_cast<int>(std::floor(quad[i + 1])));
        box.bottom = std::max(box.bottom, static_cast<int>(std::ceil(quad[i + 1])));
    }
    return box;
}

// Pixels that differ between the renderings outside the box (grown by margin).
int ChangedOutside(const IPD_DIBitmap& a, const IPD_DIBitmap& b, PixelRect box, int margin)
{
    int changed = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint8_t* p = a.GetBuffer() + y * a.GetStride();
        const uint8_t* q = b.GetBuffer() + y * b.GetStride();
        for (int x = 0; x < a.GetWidth(); ++x) {
            const bool inside =
                x >= box.left - margin && x < box.right + margin && y >= box.top - margin && y < box.bottom + margin;
            const int difference = std::max({std::abs(p[x * 4] - q[x * 4]), std::abs(p[x * 4 + 1] - q[x * 4 + 1]),
                                             std::abs(p[x * 4 + 2] - q[x * 4 + 2])});
            changed += !inside && difference > 48;
        }
    }
    return changed;
}

struct HardCase {
    const char* name;
    std::set<int> refusals;  // reasons that must turn up
    std::set<int> never = {};  // reasons that must not
};

void PrintTo(const HardCase& value, std::ostream* out)
{
    *out << value.name;
}

class ParagraphHardCasesTest : public EngineDocumentTest, public testing::WithParamInterface<HardCase> {};

// Every paragraph of the page either takes an edit that changes the page only where the
// paragraph was and is, or is refused with its reason and leaves the page as it was.
TEST_P(ParagraphHardCasesTest, EveryParagraphIsEditedInPlaceOrRefused)
{
    const std::string name = GetParam().name;
    const std::string path = WriteFixture(m_dir, name + ".pdf", name == "forms" ? FormsPdf() : HardCasesPdf());
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    std::set<int> refusals;
    int edited = 0, covering = 0;
    for (int index = 0; index < document->CountPages(); ++index) {
        PagePtr page(document->GetPage(index));
        ASSERT_EQ(0, page->Parse());
        AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(0, analyser->Analyse(page.get()));
        for (int i = 0; i < analyser->CountParagraphs(); ++i) {
            IPD_Paragraph* paragraph = analyser->GetParagraph(i);
            const uint64_t version = engine::PageImpl::From(page.get())->ContentVersion();
            const int refusal = paragraph->GetEditRefusal();
            if (refusal != PD_PARA_EDITABLE) {
                refusals.insert(refusal);
                EXPECT_EQ(0, paragraph->InsertText(0, nullptr, 0, kTypedColour, "Edited ", 0, 0, -1, nullptr));
                EXPECT_EQ(0, paragraph->Translate(3, 3, nullptr));
                EXPECT_EQ(PD_ERROR, paragraph->Commit());
                EXPECT_EQ(version, engine::PageImpl::From(page.get())->ContentVersion());
                continue;
            }
            EngineRef<IPD_DIBitmap> before(RenderAt(page.get(), kDpi));
            PixelRect box = PixelBoxOf(page.get(), *before, paragraph);
            if (paragraph->InsertText(0, nullptr, 0, kTypedColour, "Edited ", 0, 0, -1, nullptr) != 1) {
                // A line more would cover the text below it: refused, and the page not written.
                EXPECT_EQ(version, engine::PageImpl::From(page.get())->ContentVersion());
                ++covering;
                continue;
            }
            ++edited;
            EngineRef<IPD_DIBitmap> after(RenderAt(page.get(), kDpi));
            const PixelRect now = PixelBoxOf(page.get(), *after, paragraph);
            box = PixelRect{std::min(box.left, now.left), std::min(box.top, now.top), std::max(box.right, now.right),
                            std::max(box.bottom, now.bottom)};
            EXPECT_EQ(0, ChangedOutside(*before, *after, box, 3))
                << "page " << index << " paragraph " << i << ": " << paragraph->GetText(0, 6);
        }
    }
    for (int reason : GetParam().refusals)
        EXPECT_EQ(1u, refusals.count(reason)) << "refusal " << reason;
    for (int reason : GetParam().never)
        EXPECT_EQ(0u, refusals.count(reason)) << "refusal " << reason;
    ASSERT_TRUE(SaveDocument(document.get(), PathIn("edited.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("edited.pdf")));
    EXPECT_EQ(static_cast<size_t>(edited), [&] {
        // A narrow paragraph (a logo's word) wraps the inserted word: line ends are left out.
        std::string text = MutoolText(PathIn("edited.pdf"));
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
        size_t count = 0;
        for (size_t at = text.find("Edited"); at != std::string::npos; at = text.find("Edited", at + 1))
            ++count;
        return count;
    }());
    EXPECT_GT(edited, covering);
    RecordProperty("edited_paragraphs", std::to_string(edited));
    RecordProperty("refused_as_covering_text_below", std::to_string(covering));
}

INSTANTIATE_TEST_SUITE_P(Documents, ParagraphHardCasesTest,
                         // Text of plain forms, nested ones too, is opened into the page when written;
                         // only the turned ones are refused.
                         testing::Values(HardCase{"forms", {PD_PARA_ROTATED}, {PD_PARA_FORM_XOBJECT}},
                                         // The vertical line (Identity-V) is refused as vertical writing.
                                         HardCase{"hardcases", {PD_PARA_TYPE3, PD_PARA_VERTICAL, PD_PARA_CLIP_TEXT}}),
                         [](const testing::TestParamInfo<HardCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvend::test
