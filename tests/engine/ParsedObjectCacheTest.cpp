// The objects a document handle keeps parsed: the pages read through the viewers' recording handle
// and through the document's own handle leave behind only what is still in use, and a document
// changed in memory keeps every change however many pages are read through it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "common/WaitFor.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_PageOrganizer.h"
#include "engine/PageImpl.h"
#include "engine/ParsedObjectCache.h"
#include "engine/ViewerPageRecorder.h"
#include "engine/IPD_TextPage.h"

namespace orvend::test {
namespace {

using engine::DocumentImpl;
using engine::ParsedObjectCache;
using engine::ViewerPageRecorder;

constexpr int kPages = 50;

// Pages that each parse objects of their own: the page, its resources, a graphics state and two
// content streams; the font is shared by all of them.
std::vector<std::string> BookObjects(int pages)
{
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        const int first = static_cast<int>(objects.size()) + 1;  // the page's own object number
        kids += std::to_string(first) + " 0 R ";
        const std::string words = "BT /F1 24 Tf 20 40 Td (Page " + std::to_string(page + 1) + ") Tj ET";
        const std::string paint = "/G gs 0 0 1 rg 20 10 50 20 re f";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources " +
                          std::to_string(first + 1) + " 0 R /Contents [" + std::to_string(first + 3) + " 0 R " +
                          std::to_string(first + 4) + " 0 R] >>");
        objects.push_back("<< /Font << /F1 3 0 R >> /ExtGState << /G " + std::to_string(first + 2) + " 0 R >> >>");
        objects.push_back("<< /Type /ExtGState /CA 0.5 /ca 0.5 >>");
        for (const std::string& stream : {words, paint})
            objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                              "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return objects;
}

class ParsedObjectCacheTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_path = PathIn("book.pdf");
        ASSERT_TRUE(WritePdf(m_path, BookObjects(kPages)));
        int status = -1;
        m_document = LoadDocument(m_path, &status);
        ASSERT_EQ(PD_LOAD_OK, status);
    }

    DocumentImpl* Impl() { return DocumentImpl::From(m_document.get()); }
    size_t HeldByDocument() { return ParsedObjectCache::Count(Impl()->PdfDocument()); }

    void ReadPage(int index)
    {
        PagePtr page(m_document->GetPage(index));
        ASSERT_TRUE(page) << "page " << index;
        EXPECT_EQ(200, static_cast<int>(page->GetWidth() + 0.5f));
    }

    // Records the pages through the recorder's lane and takes them; whether each was recorded.
    static bool Record(ViewerPageRecorder& recorder, int lane, const std::vector<int>& pages)
    {
        recorder.Ask(pages, lane);
        std::vector<ViewerPageRecorder::Recorded> taken;
        const bool all = WaitFor(
            [&] {
                recorder.WaitForRecorded(10, lane);
                for (ViewerPageRecorder::Recorded& recorded : recorder.TakeRecorded(lane))
                    taken.push_back(recorded);
                return taken.size() >= pages.size();
            },
            "the pages recorded");
        bool drawn = all;
        for (ViewerPageRecorder::Recorded& recorded : taken) {
            drawn = drawn && recorded.recording.list;
            engine::DropRecording(engine::ThreadContext(), recorded.recording);
        }
        return drawn;
    }

    std::string m_path;
    DocumentPtr m_document;
};

// The recording thread's handle used to keep the objects of every page it recorded until the
// document closed; it now keeps only the page tree's nodes of them, and a page recorded again is
// read again.
TEST_F(ParsedObjectCacheTest, TheRecordingHandleKeepsTheObjectsOfNoPageItIsDoneWith)
{
    // Kept open throughout, however slow the machine: the handle counted is the one that recorded.
    constexpr uint32_t kHour = 3'600'000;
    std::unique_ptr<ViewerPageRecorder> recorder = ViewerPageRecorder::Start(Impl(), kHour);
    ASSERT_TRUE(recorder);
    const int lane = recorder->OpenLane(0);
    ASSERT_TRUE(Record(*recorder, lane, {0}));
    const size_t afterOnePage = recorder->ObjectsHeld();
    ASSERT_GT(afterOnePage, 0u);
    std::vector<int> rest;
    for (int page = 1; page < kPages; ++page)
        rest.push_back(page);
    ASSERT_TRUE(Record(*recorder, lane, rest));
    // Each page parses five objects of its own: 245 more if they stayed. The pages' dictionaries
    // stay (MuPDF reads them to find a page), the other four of each page go; the font they all
    // share, read again after the first page went, stays too.
    EXPECT_LE(recorder->ObjectsHeld(), afterOnePage + kPages);
    EXPECT_TRUE(Record(*recorder, lane, {0, kPages - 1}));
}

// Once no page is asked for a while, the recording thread lets its handle go, with all it parsed
// (the page tree's nodes walked to find the pages, the cross-reference table), and opens the file
// again for the next page asked.
TEST_F(ParsedObjectCacheTest, TheRecordingHandleGoesWhenIdleAndComesBackForTheNextPage)
{
    std::unique_ptr<ViewerPageRecorder> recorder = ViewerPageRecorder::Start(Impl(), 20);
    ASSERT_TRUE(recorder);
    const int lane = recorder->OpenLane(0);
    ASSERT_TRUE(Record(*recorder, lane, {kPages - 1}));
    ASSERT_TRUE(WaitFor([&] { return !recorder->HoldsHandle(); }, "the idle handle closed"));
    EXPECT_EQ(0u, recorder->ObjectsHeld());
    EXPECT_TRUE(Record(*recorder, lane, {0, kPages / 2}));
    EXPECT_GE(recorder->HandlesOpened(), 2);
}

// The same for the pages the document's own handle reads (the viewers' pages, the page under the
// pointer): once a page is released, the objects parsed for it go.
TEST_F(ParsedObjectCacheTest, TheDocumentLetsGoOfWhatWasParsedForPagesReleased)
{
    ReadPage(0);
    const size_t afterOnePage = HeldByDocument();
    for (int page = 0; page < kPages; ++page)
        ReadPage(page);
    EXPECT_LE(HeldByDocument(), afterOnePage + kPages - 1);
    // The pages' dictionaries stay: finding a page of a flat tree reads those of every page before
    // it, and they are not parsed again for every page read.
    EXPECT_GE(HeldByDocument(), static_cast<size_t>(kPages));
    // A page still held reads what it needs again once the objects it shared with pages released
    // (the resources it holds no reference to) are gone.
    PagePtr kept(m_document->GetPage(7));
    ASSERT_TRUE(kept);
    for (int page = 8; page < 20; ++page)
        ReadPage(page);
    EXPECT_EQ(2, kept->CountObjects());
}

// Once the view stands still, the dictionaries of the pages not open go too where the pages are
// found without reading them (a flat tree: every page a kid of the top node); the pages read
// afterwards are the same pages. In a tree of nodes they stay, as finding a page reads them.
TEST_F(ParsedObjectCacheTest, AStillViewLetsGoOfTheDictionariesOfClosedPagesOfAFlatTree)
{
    const auto readAll = [](IPD_Document* document) {
        std::vector<int> handles;
        for (int index = 0; index < kPages; ++index) {
            PagePtr page(document->GetPage(index));
            handles.push_back(page ? page->GetHandle() : 0);
        }
        return handles;
    };
    const std::vector<int> handles = readAll(m_document.get());
    PagePtr kept(m_document->GetPage(7));
    ASSERT_TRUE(kept);
    ASSERT_GE(HeldByDocument(), static_cast<size_t>(kPages));
    Impl()->DropUnheldObjects();
    EXPECT_LE(HeldByDocument(), 5u) << "the catalogue, the tree's node and the open page's own";
    EXPECT_EQ(2, kept->CountObjects());
    EXPECT_EQ(readAll(m_document.get()), handles);

    // The same pages under two nodes of twenty-five.
    std::vector<std::string> objects = BookObjects(kPages);
    const int first = static_cast<int>(objects.size()) + 1;
    for (int half = 0; half < 2; ++half) {
        std::string kids;
        for (int page = half * kPages / 2; page < (half + 1) * kPages / 2; ++page)
            kids += std::to_string(4 + 5 * page) + " 0 R ";
        objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + std::to_string(kPages / 2) +
                          " >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + std::to_string(first) + " 0 R " + std::to_string(first + 1) +
        " 0 R] /Count " + std::to_string(kPages) + " >>";
    const std::string nested = PathIn("nested.pdf");
    ASSERT_TRUE(WritePdf(nested, objects));
    int status = -1;
    DocumentPtr document = LoadDocument(nested, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    readAll(document.get());
    DocumentImpl::From(document.get())->DropUnheldObjects();
    EXPECT_GE(ParsedObjectCache::Count(DocumentImpl::From(document.get())->PdfDocument()),
              static_cast<size_t>(kPages));
}

// What every page shares (here the font) was dropped with each page released and parsed again
// for the next one: a paper whose pages share their fonts' encodings read them once a page. Read
// again after a sweep dropped it, such an object now stays; what one page alone used still goes.
TEST_F(ParsedObjectCacheTest, WhatThePagesShareIsParsedOnceAndWhatOnePageUsedGoes)
{
    constexpr int kSharedFont = 3;
    constexpr int kFifthPagesResources = 4 + 5 * 5 + 1;  // its page dictionary, then its resources
    const auto parsed = [&](int number) {
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(engine::ThreadContext(), Impl()->PdfDocument(), number);
        return entry && entry->obj;
    };
    for (int page = 0; page < 10; ++page) {
        PagePtr read(m_document->GetPage(page));
        ASSERT_TRUE(read);
        ASSERT_EQ(0, read->Parse()) << "page " << page;  // runs the content: the font is read
    }
    EXPECT_TRUE(parsed(kSharedFont));
    EXPECT_FALSE(parsed(kFifthPagesResources));
}

// Pages whose link annotations each name an action of their own, as a table of contents does.
std::vector<std::string> LinkedBookObjects(int pages, int linksPerPage)
{
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        const int first = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(first) + " 0 R ";
        std::string annots;
        for (int link = 0; link < linksPerPage; ++link)
            annots += std::to_string(first + 1 + 2 * link) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 400] /Annots [" + annots + "] >>");
        for (int link = 0; link < linksPerPage; ++link) {
            const int y = 10 + 12 * link;
            objects.push_back("<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [10 " + std::to_string(y) +
                              " 190 " + std::to_string(y + 10) + "] /A " + std::to_string(first + 2 + 2 * link) +
                              " 0 R >>");
            objects.push_back("<< /S /URI /URI (https://example.org/" + std::to_string(page) + "/" +
                              std::to_string(link) + ") >>");
        }
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return objects;
}

// The page view keeps a page for every page it showed, and a page kept is never released, so the
// sweep at a release never came: the objects each new page parsed stayed, among them every link
// annotation and its action (MuPDF's list of the page's links held them too). Pages kept open now
// sweep as they are loaded, and the engine, which reads links as annotations, lets MuPDF's list go.
TEST_F(ParsedObjectCacheTest, PagesKeptOpenLeaveNoObjectsOfTheirLinksBehind)
{
    constexpr int kLinkedPages = 40;
    constexpr int kLinks = 10;
    const std::string path = PathIn("links.pdf");
    ASSERT_TRUE(WritePdf(path, LinkedBookObjects(kLinkedPages, kLinks)));
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    pdf_document* handle = DocumentImpl::From(document.get())->PdfDocument();
    std::vector<PagePtr> kept;
    for (int page = 0; page < kLinkedPages; ++page) {
        kept.emplace_back(document->GetPage(page));
        ASSERT_TRUE(kept.back());
        EXPECT_EQ(nullptr, engine::PageImpl::From(kept.back().get())->PdfPage()->links) << "page " << page;
    }
    // The pages' dictionaries and the tree stay, and what the last few pages loaded; the links of
    // every page would be 800 objects more.
    EXPECT_LE(ParsedObjectCache::Count(handle), static_cast<size_t>(kLinkedPages + 2 + 10 * 2 * kLinks));
    // The links are still the page's annotations.
    IPD_AnnotList* annots = kept.front()->GetAnnotList();
    ASSERT_TRUE(annots);
    EXPECT_EQ(kLinks, annots->Count());
}

// One page that shows a word in each of `fonts` fonts of its own (objects 4 to fonts + 3).
std::vector<std::string> ManyFontObjects(int fonts)
{
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
    std::string names, words = "BT";
    for (int font = 0; font < fonts; ++font) {
        names += "/F" + std::to_string(font) + " " + std::to_string(font + 4) + " 0 R ";
        words += " /F" + std::to_string(font) + " 8 Tf 1 0 0 1 " + std::to_string(10 + font % 20 * 9) + " " +
                 std::to_string(10 + font / 20 * 10) + " Tm (w) Tj";
        objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    }
    words += " ET";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 400] /Resources << /Font << " + names +
                 ">> >> /Contents " + std::to_string(fonts + 4) + " 0 R >>";
    objects.push_back("<< /Length " + std::to_string(words.size()) + " >>\nstream\n" + words + "\nendstream");
    return objects;
}

// The text of every page selects its fonts again, and MuPDF reads a font's dictionary again each
// time, before it finds the font it made from it: the document's handle keeps the dictionaries
// of the fonts its pages' text used (up to a bound), while the rest of what the pages parsed goes.
TEST_F(ParsedObjectCacheTest, FontDictionariesStayParsedForTheNextPagesText)
{
    fz_context* ctx = engine::ThreadContext();
    const auto parsed = [ctx](IPD_Document* document, int object) {
        return pdf_get_xref_entry_no_null(ctx, DocumentImpl::From(document)->PdfDocument(), object)->obj != nullptr;
    };
    for (int page = 0; page < kPages; ++page) {
        PagePtr read(m_document->GetPage(page));
        ASSERT_TRUE(read);
        EngineRef<IPD_TextPage> text(read->GetTextPage());
        ASSERT_TRUE(text);
        ASSERT_EQ(0, text->Load());
        EXPECT_GT(text->CountChars(), 0);
    }
    EXPECT_TRUE(parsed(m_document.get(), 3));  // the font every page uses
    EXPECT_LE(HeldByDocument(), static_cast<size_t>(2 + kPages + 1 + 5));
    // Kept up to the bound; the others go with the rest.
    const int fonts = ParsedObjectCache::kKeptFonts + 20;
    const std::string path = PathIn("fonts.pdf");
    ASSERT_TRUE(WritePdf(path, ManyFontObjects(fonts)));
    int status = -1;
    DocumentPtr many = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    {
        PagePtr read(many->GetPage(0));
        ASSERT_TRUE(read);
        EngineRef<IPD_TextPage> text(read->GetTextPage());
        ASSERT_TRUE(text);
        ASSERT_EQ(0, text->Load());
        EXPECT_GT(text->CountChars(), 0);
    }
    int kept = 0;
    for (int object = 4; object < fonts + 4; ++object)
        kept += parsed(many.get(), object) ? 1 : 0;
    EXPECT_EQ(ParsedObjectCache::kKeptFonts, kept);
}

// A document changed in memory holds its change in its handle alone: reading pages through it
// must not drop the changed objects (read back from the file, the change would be gone), and
// saving writes the change.
TEST_F(ParsedObjectCacheTest, ADocumentChangedInMemoryKeepsItsChangesWhilePagesAreRead)
{
    EngineRef<IPD_PageOrganizer> organizer(m_document->GetPageOrganizer());
    ASSERT_TRUE(organizer);
    ASSERT_EQ(PD_OK, organizer->SetPageRotation(5, 1));
    for (int pass = 0; pass < 2; ++pass)
        for (int page = 0; page < kPages; ++page)
            ReadPage(page);
    {
        PagePtr turned(m_document->GetPage(5));
        ASSERT_TRUE(turned);
        EXPECT_EQ(1, turned->GetRotation());  // a quarter turn
    }
    const std::string saved = PathIn("saved.pdf");
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(PD_OK, creator->Attach(m_document.get(), 0));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(saved.c_str(), nullptr, nullptr));
    EXPECT_EQ(0, RunQpdf({"--check", saved}));
    // qpdf's page list names the sixth page's object; that object carries the turn.
    int exit = -1;
    const std::string pages = RunProgram({"qpdf", "--show-pages", saved}, &exit);
    ASSERT_EQ(0, exit) << pages;
    const size_t sixth = pages.find("page 6: ");
    ASSERT_NE(std::string::npos, sixth) << pages;
    const std::string object = pages.substr(sixth + 8, pages.find(' ', sixth + 8) - sixth - 8);
    const std::string dictionary = RunProgram({"qpdf", "--show-object=" + object, saved}, &exit);
    EXPECT_NE(std::string::npos, dictionary.find("/Rotate 90")) << dictionary;
}

}  // namespace
}  // namespace orvend::test
