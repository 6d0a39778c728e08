// Searching every page of a document on the search's own thread: the hits of a text page, in page
// order, cancelled on request, from a private copy of the document (the caller's document is not
// used: it may even be released while the search runs), with changes not saved yet included.
#include <sched.h>

#include <cctype>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "TextPageFixtures.h"
#include "common/WaitFor.h"
#include "engine/DocumentSearchImpl.h"
#include "engine/IPD_DocumentSearch.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using SearchPtr = EngineRef<IPD_DocumentSearch>;

struct Hit {
    int page = 0;
    int charIndex = 0;
    std::string context;
    std::vector<FloatRect> rects;
    int annotHandle = 0;
    bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hit& hit)
{
    return out << "page " << hit.page << " char " << hit.charIndex << " '" << hit.context << "' rects "
               << hit.rects.size();
}

// What a search reported.
struct Found {
    std::vector<int> pages;
    std::vector<Hit> hits;
    int ended = -1;
};

// Collects what the search thread reports; the test thread waits on it.
class CollectingSink : public IPD_SearchSink, public Found {
public:
    void OnPageMatches(int pageIndex, const PD_SearchHit* hits, int count) override
    {
        std::unique_lock lock(m_mutex);
        pages.push_back(pageIndex);
        for (int i = 0; i < count; ++i)
            this->hits.push_back(Hit{pageIndex, hits[i].charIndex, hits[i].context,
                                     std::vector<FloatRect>(hits[i].rects, hits[i].rects + hits[i].rectCount),
                                     hits[i].annotHandle});
        m_changed.notify_all();
        // Holds the search on this page until the test lets it go on.
        m_changed.wait(lock, [&] { return pages.size() != holdAfterPages || released; });
    }
    void OnSearchEnded(int status) override
    {
        std::lock_guard lock(m_mutex);
        ended = status;
        m_changed.notify_all();
    }
    // Waits until count pages are reported or the search has ended.
    ::testing::AssertionResult WaitForPages(size_t count)
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, ScaledBound(kHangBound), [&] { return pages.size() >= count || ended >= 0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << pages.size() << " pages reported, the search not ended";
    }

    void Release()
    {
        std::lock_guard lock(m_mutex);
        released = true;
        m_changed.notify_all();
    }

    size_t holdAfterPages = 0;  // 0: never held
    bool released = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Pages of text: page i holds lines[i] (several lines, one per entry separated by '|'). The root
// declares `declared` pages when given, else as many as there are.
std::string TextPagesPdf(const std::vector<std::string>& pages, long long declared = -1)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                        "/Encoding /WinAnsiEncoding >>"};
    std::string kids;
    for (const std::string& text : pages) {
        std::string content;
        float y = 700;
        size_t start = 0;
        for (size_t bar = text.find('|'); start <= text.size(); bar = text.find('|', start)) {
            content += TextLine(72, y, text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            y -= 14;
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        const size_t pageNumber = objects.size() + 1;
        kids += std::to_string(pageNumber) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " +
                          std::to_string(pageNumber + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
        std::to_string(declared >= 0 ? declared : static_cast<long long>(pages.size())) + " >>";
    return BuildPdf(objects);
}

// The same pages with the third and fourth under a Pages node of their own, between pages of the
// top node: the readers take the top node's first pages directly and walk the tree past them.
std::string NestedTextPagesPdf(const std::vector<std::string>& pages)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                        "/Encoding /WinAnsiEncoding >>",
                                        ""};
    std::string top, inner;
    for (size_t i = 0; i < pages.size(); ++i) {
        const bool nested = i == 2 || i == 3;
        const size_t pageNumber = objects.size() + 1;
        const std::string reference = std::to_string(pageNumber) + " 0 R ";
        (nested ? inner : top) += reference;
        if (i == 2)
            top += "4 0 R ";
        const std::string content = TextLine(72, 700, pages[i]);
        objects.push_back("<< /Type /Page /Parent " + std::string(nested ? "4" : "2") +
                          " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(pageNumber + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + top + "] /Count " + std::to_string(pages.size()) + " >>";
    objects[3] = "<< /Type /Pages /Parent 2 0 R /Kids [" + inner + "] /Count 2 >>";
    return BuildPdf(objects);
}

const std::vector<std::string> kBook = {"The cat sat.|Another Cat here, and a category.",
                                        "No match on this page.",
                                        "cat cat|the end of the|cat",
                                        "CAT in capitals",
                                        "",
                                        "last cat"};

// A hit's context as the lists show it: 30 characters from the hit, then on to the end of a word
// the count cut (the test's texts are ASCII).
std::string ContextOf(IPD_TextPage* text, int index)
{
    const auto letter = [text](int i) {
        const char* c = text->GetText(i, 1);
        return c && std::isalnum(static_cast<unsigned char>(c[0]));
    };
    int count = 30;
    while (count < 60 && letter(index + count - 1) && letter(index + count))
        ++count;
    return text->GetText(index, count);
}

// What text pages of the document itself find, page by page, as the result list builds its items.
std::vector<Hit> HitsOfTextPages(IPD_Document* document, const char* pattern, int flags)
{
    std::vector<Hit> hits;
    for (int i = 0; i < document->CountPages(); ++i) {
        PagePtr page(document->GetPage(i));
        TextPagePtr text(page->GetTextPage());
        text->Load();
        if (text->FindStart(pattern, flags, 0) < 1)
            continue;
        while (text->FindNext() >= 1) {
            Hit hit{i, text->GetMatchIndex(), ContextOf(text.get(), text->GetMatchIndex()), {}};
            for (int r = 0; r < text->CountMatchRects(); ++r) {
                FloatRect rect;
                text->GetMatchRect(r, &rect);
                hit.rects.push_back(rect);
            }
            hits.push_back(hit);
        }
    }
    return hits;
}

class DocumentSearchTest : public EngineDocumentTest {
protected:
    DocumentPtr OpenBook(const std::vector<std::string>& pages, const char* password = nullptr)
    {
        WriteFileBytes(PathIn("book.pdf"), TextPagesPdf(pages));
        int status = -1;
        DocumentPtr document = LoadDocument(PathIn("book.pdf"), &status, password);
        EXPECT_EQ(PD_LOAD_OK, status);
        return document;
    }

    // Runs a search to its end.
    Found Search(IPD_Document* document, const char* pattern, int flags)
    {
        CollectingSink sink;
        SearchPtr search(PDSDK_StartDocumentSearch(document, pattern, flags, &sink));
        EXPECT_TRUE(search);
        if (search)
            search->Wait();
        return sink;
    }
};

struct FlagCase {
    const char* name;
    const char* pattern;
    int flags;
};

// A file whose root declares 1,410,065,407 pages and holds six: the search, on its own document
// handle, ends with the hits of the six, not running through the declared pages.
TEST_F(DocumentSearchTest, AFileDeclaringFarMorePagesThanItHoldsIsSearchedToItsLastPage)
{
    WriteFileBytes(PathIn("lying.pdf"), TextPagesPdf(kBook, 1410065407));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("lying.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    CollectingSink sink;
    SearchPtr search(PDSDK_StartDocumentSearch(document.get(), "cat", 0, &sink));
    ASSERT_TRUE(search);
    // Bounded: a search running through the declared pages is cancelled after a minute.
    EXPECT_TRUE(sink.WaitForPages(std::numeric_limits<size_t>::max()));
    search->Cancel();
    search->Wait();
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended) << "the search ran past the pages the file holds";
    std::vector<int> pages;
    for (const Hit& hit : sink.hits)
        pages.push_back(hit.page);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 2, 2, 2, 3, 5}), pages);
}

TEST_F(DocumentSearchTest, PagesUnderANestedPagesNodeAreSearchedInOrder)
{
    const std::vector<std::string> pages = {"cat one", "no match", "cat three", "cat four", "", "cat six"};
    WriteFileBytes(PathIn("nested.pdf"), NestedTextPagesPdf(pages));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("nested.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    ASSERT_EQ(6, document->CountPages());
    const std::vector<Hit> expected = HitsOfTextPages(document.get(), "cat", 0);
    ASSERT_EQ(4u, expected.size());
    const Found found = Search(document.get(), "cat", 0);
    EXPECT_EQ(PD_SEARCH_DONE, found.ended);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), found.pages);
    EXPECT_EQ(expected, found.hits);
}

class SearchEveryPage : public DocumentSearchTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(SearchEveryPage, FindsWhatTextPagesFindInPageOrder)
{
    DocumentPtr document = OpenBook(kBook);
    const FlagCase& c = GetParam();
    const std::vector<Hit> expected = HitsOfTextPages(document.get(), c.pattern, c.flags);
    ASSERT_FALSE(expected.empty());
    Found sink = Search(document.get(), c.pattern, c.flags);
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended);
    EXPECT_EQ(expected, sink.hits);
    EXPECT_TRUE(std::is_sorted(sink.pages.begin(), sink.pages.end()));
}

INSTANTIATE_TEST_SUITE_P(DocumentSearch, SearchEveryPage,
                         testing::Values(FlagCase{"anyCase", "cat", 0},
                                         FlagCase{"matchCase", "cat", PD_FIND_MATCH_CASE},
                                         FlagCase{"wholeWords", "cat", PD_FIND_WHOLE_WORDS},
                                         FlagCase{"acrossLines", "the end of the cat", 0}),
                         [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// The pages are read by several threads at once; a page that takes long to read (the first,
// thousands of lines) holds back the report of the pages after it, which are reported in order.
TEST_F(DocumentSearchTest, ASlowPageIsReportedBeforeThePagesAfterIt)
{
    std::string slow = "the cat at the top";
    for (int line = 0; line < 3000; ++line)
        slow += "|filler words drawn below the page";
    std::vector<std::string> pages = {slow};
    for (int i = 1; i <= 12; ++i)
        pages.push_back("cat " + std::to_string(i));
    DocumentPtr document = OpenBook(pages);
    const Found found = Search(document.get(), "cat", 0);
    EXPECT_EQ(found.ended, PD_SEARCH_DONE);
    std::vector<int> expected(pages.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int>(i);
    EXPECT_EQ(found.pages, expected);
    EXPECT_EQ(found.hits.size(), pages.size());
}

// Each reader opens the document and loads the fonts of its pages again: a search that may run on
// one processor only (taskset, a container's share) reads with one thread, and finds the same.
TEST_F(DocumentSearchTest, OnOneProcessorOneThreadReadsThePages)
{
    std::vector<std::string> pages;
    for (int i = 0; i < 40; ++i)
        pages.insert(pages.end(), kBook.begin(), kBook.end());
    DocumentPtr document = OpenBook(pages);
    const std::vector<Hit> expected = HitsOfTextPages(document.get(), "cat", 0);
    cpu_set_t all, one;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(all), &all));
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The search's thread takes the affinity of the thread that starts it.
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
    CollectingSink sink;
    SearchPtr search(PDSDK_StartDocumentSearch(document.get(), "cat", 0, &sink));
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(all), &all));
    ASSERT_TRUE(search);
    search->Wait();
    EXPECT_EQ(1, static_cast<engine::DocumentSearchImpl*>(search.get())->ReaderCount());
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended);
    EXPECT_EQ(expected, sink.hits);
    if (CPU_COUNT(&all) >= 2) {
        CollectingSink everywhere;
        SearchPtr wide(PDSDK_StartDocumentSearch(document.get(), "cat", 0, &everywhere));
        ASSERT_TRUE(wide);
        wide->Wait();
        EXPECT_GE(static_cast<engine::DocumentSearchImpl*>(wide.get())->ReaderCount(), 2);
        EXPECT_EQ(expected, everywhere.hits);
    }
}

// A reader pages through the whole book on a document of its own: what each page parsed (its
// content streams here) goes once the page is searched, as for the document's own pages, and only
// the page tree's nodes and the fonts stay.
TEST_F(DocumentSearchTest, AReaderLetsGoOfWhatEachPageParsed)
{
    std::vector<std::string> pages;
    for (int i = 0; i < 10; ++i)
        pages.insert(pages.end(), kBook.begin(), kBook.end());
    DocumentPtr document = OpenBook(pages);
    CollectingSink sink;
    SearchPtr search(PDSDK_StartDocumentSearch(document.get(), "cat", 0, &sink));
    ASSERT_TRUE(search);
    search->Wait();
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended);
    EXPECT_EQ(HitsOfTextPages(document.get(), "cat", 0), sink.hits);
    // The pages' dictionaries, the catalogue, the root and the font: a content stream per page more
    // if they stayed.
    const size_t held = static_cast<engine::DocumentSearchImpl*>(search.get())->MostObjectsHeld();
    EXPECT_GE(held, static_cast<size_t>(pages.size()) / 4);
    EXPECT_LE(held, pages.size() + 3);
}

TEST_F(DocumentSearchTest, ReportsOnlyPagesWithMatchesAndTheirContext)
{
    DocumentPtr document = OpenBook(kBook);
    Found sink = Search(document.get(), "cat", PD_FIND_WHOLE_WORDS);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), sink.pages);
    ASSERT_FALSE(sink.hits.empty());
    EXPECT_EQ("cat sat.\r\nAnother Cat here, and", sink.hits[0].context);  // 30 with the line end
}

TEST_F(DocumentSearchTest, RunsWithoutTheCallersDocument)
{
    std::vector<std::string> pages(300, "one cat and another cat|and a third cat");
    DocumentPtr document = OpenBook(pages);
    CollectingSink sink;
    sink.holdAfterPages = 1;  // so the search is still running when the document goes
    SearchPtr search(PDSDK_StartDocumentSearch(document.get(), "cat", 0, &sink));
    ASSERT_TRUE(search);
    ASSERT_TRUE(sink.WaitForPages(1));
    ASSERT_EQ(1, search->IsRunning());
    document.reset();  // released: the search has its own copy
    sink.Release();
    search->Wait();
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended);
    EXPECT_EQ(900u, sink.hits.size());
    EXPECT_EQ(300u, sink.pages.size());
}

TEST_F(DocumentSearchTest, CancelStopsBeforeTheNextPage)
{
    std::vector<std::string> pages(300, "cat");
    DocumentPtr document = OpenBook(pages);
    CollectingSink sink;
    sink.holdAfterPages = 3;
    SearchPtr search(PDSDK_StartDocumentSearch(document.get(), "cat", 0, &sink));
    ASSERT_TRUE(search);
    ASSERT_TRUE(sink.WaitForPages(3));
    EXPECT_EQ(1, search->IsRunning());
    search->Cancel();
    sink.Release();
    search->Wait();
    EXPECT_EQ(PD_SEARCH_CANCELLED, sink.ended);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), sink.pages);
    EXPECT_EQ(0, search->IsRunning());
}

TEST_F(DocumentSearchTest, ReleaseWhileRunningStopsAndWaits)
{
    std::vector<std::string> pages(50, "cat and dog");
    DocumentPtr document = OpenBook(pages);
    CollectingSink sink;
    sink.holdAfterPages = 1;
    SearchPtr search(PDSDK_StartDocumentSearch(document.get(), "dog", 0, &sink));
    ASSERT_TRUE(search);
    ASSERT_TRUE(sink.WaitForPages(1));
    // The search is held in its first report; it goes on only once Release has asked it to stop.
    static_cast<engine::DocumentSearchImpl*>(search.get())->SetCancelObserver([&sink] { sink.Release(); });
    search.reset();
    EXPECT_EQ(PD_SEARCH_CANCELLED, sink.ended);  // ended before Release returned
    EXPECT_EQ((std::vector<int>{0}), sink.pages);
}

TEST_F(DocumentSearchTest, SeesChangesNotSavedYet)
{
    DocumentPtr document = OpenBook({"first page", "second page"});
    WriteFileBytes(PathIn("other.pdf"), TextPagesPdf({"an inserted cat"}));
    int status = -1;
    DocumentPtr other = LoadDocument(PathIn("other.pdf"), &status);
    IPD_PageOrganizer* organizer = document->GetPageOrganizer();
    const int first = 0;
    ASSERT_EQ(0, organizer->InsertPages(1, other.get(), &first, 1));
    organizer->Release();
    // The file still has two pages without "cat"; the document has the cat on page 2.
    Found sink = Search(document.get(), "cat", 0);
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended);
    EXPECT_EQ((std::vector<int>{1}), sink.pages);
    // Copying the document for the search does not make it look saved.
    Found again = Search(document.get(), "cat", 0);
    EXPECT_EQ((std::vector<int>{1}), again.pages);
    EXPECT_EQ(3, document->CountPages());
    // Nor does it spoil the document's own save.
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("saved.pdf"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(3, saved->CountPages());
    EXPECT_EQ((std::vector<int>{1}), Search(saved.get(), "cat", 0).pages);
}

TEST_F(DocumentSearchTest, EncryptedDocumentsWithAndWithoutChanges)
{
    WriteFileBytes(PathIn("plain.pdf"), TextPagesPdf({"secret cat", "plain page"}));
    ASSERT_EQ(0,
              RunQpdf({"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--", PathIn("plain.pdf"),
                       PathIn("locked.pdf")}));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("locked.pdf"), &status, "user");
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ((std::vector<int>{0}), Search(document.get(), "cat", 0).pages);
    IPD_PageOrganizer* organizer = document->GetPageOrganizer();
    const int moved = 0;
    ASSERT_EQ(0, organizer->MovePages(2, &moved, 1));
    organizer->Release();
    EXPECT_EQ((std::vector<int>{1}), Search(document.get(), "cat", 0).pages);
}

TEST_F(DocumentSearchTest, AFileGoneSinceOpeningIsReported)
{
    DocumentPtr document = OpenBook(kBook);
    ASSERT_EQ(0, std::remove(PathIn("book.pdf").c_str()));
    Found sink = Search(document.get(), "cat", 0);
    EXPECT_EQ(PD_SEARCH_OPEN_FAILED, sink.ended);
    EXPECT_TRUE(sink.hits.empty());
}

TEST_F(DocumentSearchTest, RefusesWhatCannotBeSearched)
{
    DocumentPtr document = OpenBook(kBook);
    CollectingSink sink;
    EXPECT_EQ(nullptr, PDSDK_StartDocumentSearch(document.get(), "", 0, &sink));
    EXPECT_EQ(nullptr, PDSDK_StartDocumentSearch(document.get(), nullptr, 0, &sink));
    EXPECT_EQ(nullptr, PDSDK_StartDocumentSearch(document.get(), "cat", 0, nullptr));
    DocumentPtr empty(PDSDK_NewDocument());
    EXPECT_EQ(nullptr, PDSDK_StartDocumentSearch(empty.get(), "cat", 0, &sink));
    EXPECT_EQ(nullptr, PDSDK_StartDocumentSearch(nullptr, "cat", 0, &sink));
}

// One page with the text "a cat" and comments: a note and a square that mention a cat, a popup
// and a link that do too (never searched), a free text with "Cat" only (case counts).
std::string CommentedPdf()
{
    const std::string content = TextLine(72, 700, "a cat");
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (the cat\\r\\nsleeps) /Popup 7 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [40 40 90 90] /Parent 6 0 R /Contents (cat) >>",
        "<< /Type /Annot /Subtype /Link /Rect [40 40 90 90] /Contents (cat link) >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [40 100 90 150] /Contents (Cat only) /DA (/Helv 12 Tf 0 g) >>",
        "<< /Type /Annot /Subtype /Square /Rect [40 200 90 250] /Contents (concatenate) >>",
    });
}

TEST_F(DocumentSearchTest, CommentsAreSearchedAfterTheTextWhenAsked)
{
    WriteFileBytes(PathIn("commented.pdf"), CommentedPdf());
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("commented.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    const Found textOnly = Search(document.get(), "cat", 0);
    ASSERT_EQ(1u, textOnly.hits.size());
    const Found found = Search(document.get(), "cat", PD_SEARCH_COMMENTS);
    ASSERT_EQ(3u, found.hits.size());
    EXPECT_EQ(textOnly.hits[0], found.hits[0]);
    // The note and the square, by handles that name them in the caller's document.
    PagePtr page(document->GetPage(0));
    IPD_AnnotList* annots = page->GetAnnotList();
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(-1, found.hits[i].charIndex);
        EXPECT_TRUE(found.hits[i].rects.empty());
        IPD_Annot* annot = annots->GetAnnotByHandle(found.hits[i].annotHandle);
        ASSERT_TRUE(annot) << i;
        EXPECT_EQ(std::string(annot->GetContents()), found.hits[i].context);
    }
    EXPECT_EQ(PD_ANNOT_TEXT, annots->GetAnnotByHandle(found.hits[1].annotHandle)->GetSubtype());
    EXPECT_EQ(PD_ANNOT_SQUARE, annots->GetAnnotByHandle(found.hits[2].annotHandle)->GetSubtype());
    EXPECT_EQ(PD_SEARCH_DONE, Search(document.get(), "Cat only", PD_SEARCH_COMMENTS).ended);
    EXPECT_EQ(1u, Search(document.get(), "Cat only", PD_SEARCH_COMMENTS).hits.size());
}

TEST_F(DocumentSearchTest, AnUnsavedCommentIsFoundUnderItsHandle)
{
    DocumentPtr document = OpenBook({"no match here"});
    PagePtr page(document->GetPage(0));
    IPD_Annot* note = page->GetAnnotList()->CreateAnnot(PD_ANNOT_TEXT);
    ASSERT_TRUE(note);
    ASSERT_EQ(0, note->SetContents("a new cat", 0));
    const Found found = Search(document.get(), "cat", PD_SEARCH_COMMENTS);
    ASSERT_EQ(1u, found.hits.size());
    EXPECT_EQ(note->GetHandle(), found.hits[0].annotHandle);
    EXPECT_EQ("a new cat", found.hits[0].context);
}

TEST_F(DocumentSearchTest, NewDocumentIsSearchedFromACopy)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 2));
    Found sink = Search(document.get(), "cat", 0);
    EXPECT_EQ(PD_SEARCH_DONE, sink.ended);
    EXPECT_TRUE(sink.hits.empty());
}

// A hit's context ends at the end of a word, not inside one: the lists show whole words.
TEST_F(DocumentSearchTest, AHitsContextEndsAtAWordsEnd)
{
    //                    0         1         2         3
    //                    0123456789012345678901234567890123456789
    DocumentPtr document = OpenBook({"find abcdefghij klmnopqrstuvwxyz0123 end", "find me"});
    const Found found = Search(document.get(), "find", 0);
    ASSERT_EQ(2u, found.hits.size());
    EXPECT_EQ("find abcdefghij klmnopqrstuvwxyz0123", found.hits[0].context);
    EXPECT_EQ("find me", found.hits[1].context);
}

}  // namespace
}  // namespace orvend::test
