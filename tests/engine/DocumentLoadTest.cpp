/*
 * Loads PDF files through the engine and checks the status, page count and pages that come back,
 * for whole files as well as damaged, cut, deeply nested and looping ones, and for documents made
 * in memory. File tests write their input into the fixture's folder and open it with LoadDocument,
 * which reports a status and hands back a document object even when loading fails. Such a document
 * has no pages but can still be queried. GetPage gives the caller a reference to release, by hand
 * or through PagePtr.
 */
#include <sys/stat.h>

#include <chrono>
#include <future>

#include "DocumentTestSupport.h"
#include "RenderFixtures.h"

namespace orvend::test {
namespace {

class DocumentLoad : public EngineDocumentTest {};

TEST_F(DocumentLoad, OpensAnEngineMadeFile)
{
    WriteBlankPdf(PathIn("a.pdf"), 3);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("a.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(3, document->CountPages());
    // An unencrypted file restricts nobody, so the reader counts as owner and holds the full set
    // of permissions.
    EXPECT_EQ(0, document->IsEncrypted());
    EXPECT_EQ(1, document->HasOwnerRights());
    EXPECT_EQ(PD_ALL_PERMISSIONS, document->GetPermissions());
}

// The name becomes part of the test's name, so it must be unique in the list and made of letters,
// digits and underscores.
struct BadFile {
    const char* name;
    std::string bytes;
    int expected;
};

class DocumentLoadBadFile : public EngineDocumentTest, public testing::WithParamInterface<BadFile> {};

TEST_P(DocumentLoadBadFile, EndsInItsStatus)
{
    const std::string path = PathIn("bad.pdf");
    WriteFileBytes(path, GetParam().bytes);
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    EXPECT_EQ(GetParam().expected, status);
    EXPECT_EQ(0, document->CountPages());
    EXPECT_EQ(nullptr, document->GetPage(0));
}

// Objects are numbered from 1 by their place in the list: 2 0 R is the second string, the page
// tree root, and 3 0 R the third, the page.
const std::string kOnePage = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});

// The cases fail at different depths. The garbage holds the word trailer with nothing after it,
// while no_catalogue has a readable object and trailer but no /Root entry leading to a catalogue.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentLoadBadFile,
    testing::Values(BadFile{"zero_bytes", "", PD_LOAD_FORMAT_ERROR},
                    BadFile{"garbage", std::string(5000, 'x') + "trailer", PD_LOAD_FORMAT_ERROR},
                    BadFile{"header_only", "%PDF-1.7\n", PD_LOAD_FORMAT_ERROR},
                    BadFile{"truncated_in_header_object", kOnePage.substr(0, 40), PD_LOAD_FORMAT_ERROR},
                    BadFile{"no_catalogue", "%PDF-1.4\n1 0 obj\n42\nendobj\ntrailer\n<< >>\n%%EOF\n",
                            PD_LOAD_FORMAT_ERROR},
                    BadFile{"html", "<html><body>not a pdf</body></html>", PD_LOAD_FORMAT_ERROR}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The file is read through a window of a few dozen kilobytes: a file many windows long, read
// backwards and then out of order, must give every object back whole.
TEST_F(DocumentLoad, ObjectsOfALargeFileAreReadInAnyOrder)
{
    constexpr int kPages = 400;
    std::vector<TestPageSpec> pages;
    // The width 100 + i tells the pages apart when they are read back, so a wrong object cannot
    // pass for the right one. The content is a PDF comment, which draws nothing and adds 303 bytes
    // per page, 121,200 in total before the objects around it.
    for (int i = 0; i < kPages; ++i)
        pages.push_back(TestPageSpec{100.0f + i, 100, 0, "% " + std::string(300, 'a' + i % 26) + "\n"});
    const std::string path = WriteTestPdf(PathIn("large.pdf"), pages);
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    ASSERT_GT(info.st_size, 4 * 32 * 1024) << "the file should span several windows";
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    ASSERT_EQ(kPages, document->CountPages());
    std::vector<int> order;
    for (int i = kPages - 1; i >= 0; --i)
        order.push_back(i);
    // 157 and 400 share no factor, so this visits each page once in jumps: 0, 157, 314, 71 and so
    // on. With the backward pass before it, each page is fetched twice.
    for (int i = 0; i < kPages; ++i)
        order.push_back((i * 157) % kPages);
    for (int index : order) {
        IPD_Page* page = document->GetPage(index);
        ASSERT_TRUE(page) << "page " << index;
        EXPECT_FLOAT_EQ(page->GetWidth(), 100.0f + index) << "page " << index;
        // GetPage returned a raw pointer that nothing else here releases.
        page->Release();
    }
}

TEST_F(DocumentLoad, MissingFileFolderAndUnreadableFileAreFileErrors)
{
    int status = -1;
    LoadDocument(PathIn("missing.pdf"), &status);
    EXPECT_EQ(PD_LOAD_FILE_ERROR, status);
    // POSIX lets a folder be opened for reading and fails on the read, so this takes another path
    // than a missing file and must still end in a file error.
    LoadDocument(m_dir, &status);
    EXPECT_EQ(PD_LOAD_FILE_ERROR, status);
    LoadDocument("", &status);
    EXPECT_EQ(PD_LOAD_FILE_ERROR, status);

    WriteBlankPdf(PathIn("locked.pdf"), 1);
    // Mode 0 takes read permission from the owner as well.
    ASSERT_EQ(0, ::chmod(PathIn("locked.pdf").c_str(), 0));
    if (::geteuid() != 0) {  // root reads any file
        LoadDocument(PathIn("locked.pdf"), &status);
        EXPECT_EQ(PD_LOAD_FILE_ERROR, status);
    }
}

TEST_F(DocumentLoad, TruncatedFileIsRepairedOrRefusedButNeverCrashes)
{
    WriteBlankPdf(PathIn("whole.pdf"), 4);
    const std::string bytes = ReadFileBytes(PathIn("whole.pdf"));
    // Cut before the pages' objects the file cannot be repaired; cut in the cross-reference
    // table at the end, repair finds every page.
    const struct {
        size_t cut;
        int status;
        int pages;
    } cases[] = {{bytes.size() / 4, PD_LOAD_FORMAT_ERROR, 0},
                 {bytes.size() / 2, PD_LOAD_FORMAT_ERROR, 0},
                 {bytes.size() - 20, PD_LOAD_OK, 4}};
    for (const auto& c : cases) {
        WriteFileBytes(PathIn("cut.pdf"), bytes.substr(0, c.cut));
        int status = -1;
        DocumentPtr document = LoadDocument(PathIn("cut.pdf"), &status);
        ASSERT_EQ(status, c.status) << c.cut;
        ASSERT_EQ(document->CountPages(), c.pages) << c.cut;
        // For the refused cuts the count is 0 and the loop does not run. For the repaired file,
        // parsing each page shows that the objects found are usable, not just counted.
        for (int i = 0; i < document->CountPages(); ++i) {
            PagePtr page(document->GetPage(i));
            ASSERT_NE(page, nullptr) << c.cut << " page " << i;
            EXPECT_EQ(page->Parse(), 0) << c.cut << " page " << i;
        }
    }
}

TEST_F(DocumentLoad, DeeplyNestedObjectsEndInAStatus)
{
    // A catalogue entry nested far deeper than any real file, and a page tree of many levels.
    std::string nested(100000, '[');
    nested += std::string(100000, ']');
    // Nothing needs /Deep, but it sits inside the catalogue dictionary, which has to be parsed
    // whole before /Pages can be used.
    WriteFileBytes(
        PathIn("arrays.pdf"),
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R /Deep " + nested + " >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"}));
    int status = -1;
    DocumentPtr arrays = LoadDocument(PathIn("arrays.pdf"), &status);
    // Nesting beyond the parser's limit makes the catalogue unreadable: the file is damaged.
    EXPECT_EQ(status, PD_LOAD_FORMAT_ERROR);

    const int levels = 3000;
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    // Step i adds object i + 2, whose one kid is object i + 3. The last step, i = 2999, adds
    // object 3001 pointing to 3002, which is the page pushed after the loop.
    for (int i = 0; i < levels; ++i)
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(i + 3) + " 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /MediaBox [0 0 10 10] >>");
    WriteFileBytes(PathIn("tree.pdf"), BuildPdf(objects));
    DocumentPtr tree = LoadDocument(PathIn("tree.pdf"), &status);
    // A deep but well-formed page tree is walked to its one page.
    ASSERT_EQ(status, PD_LOAD_OK);
    // These levels are linked by references between small objects, so the nesting limit met by the
    // arrays above must not apply to them.
    ASSERT_EQ(tree->CountPages(), 1);
    PagePtr page(tree->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(0, page->Parse());
}

TEST_F(DocumentLoad, PageTreeLoopDoesNotHang)
{
    // Object 2 has object 3 as its kid, and object 3 points back to 2. No page exists, although
    // the root declares two.
    WriteFileBytes(PathIn("loop.pdf"),
                   BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
                             "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}));
    // Bounded: the load runs on a thread of its own, and a hang fails the test instead of
    // stalling the run until the test program's time limit.
    auto loading = std::async(std::launch::async, [this] {
        int status = -1;
        DocumentPtr document = LoadDocument(PathIn("loop.pdf"), &status);
        // Opening takes the count as declared (the file can hold it); reaching the first page
        // finds the loop.
        const bool first = document && PagePtr(document->GetPage(0)) != nullptr;
        // The count is taken after GetPage(0), because reaching for the page is what uncovers the
        // loop. Asked before that, it would still be the declared 2.
        return std::tuple{status, first, document ? document->CountPages() : -1};
    });
    ASSERT_EQ(loading.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The loop is cut where it comes back; the tree then holds no page, whatever /Count says.
    const auto [status, first, pages] = loading.get();
    EXPECT_EQ(status, PD_LOAD_OK);
    EXPECT_FALSE(first);
    EXPECT_EQ(pages, 0);
}

TEST_F(DocumentLoad, LoadingAgainReplacesTheDocument)
{
    WriteBlankPdf(PathIn("two.pdf"), 2);
    WriteBlankPdf(PathIn("five.pdf"), 5);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("two.pdf"), &status);
    // Loads into the same object, whose two pages must give way to the five of the new file.
    ASSERT_EQ(PD_LOAD_OK, document->Load(PathIn("five.pdf").c_str(), 0));
    EXPECT_EQ(5, document->CountPages());
    // A failed load drops the old content too: the five pages are gone and the count is 0, not
    // left as it was.
    EXPECT_EQ(PD_LOAD_FILE_ERROR, document->Load(PathIn("none.pdf").c_str(), 0));
    EXPECT_EQ(0, document->CountPages());
}

TEST_F(DocumentLoad, CreateNewMakesBlankPagesOfTheSize)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(595.0f, 842.0f, 4));
    EXPECT_EQ(4, document->CountPages());
    EXPECT_EQ(0, document->IsEncrypted());
    EXPECT_EQ(1, document->HasOwnerRights());
    for (int i = 0; i < 4; ++i) {
        PagePtr page(document->GetPage(i));
        ASSERT_TRUE(page);
        EXPECT_FLOAT_EQ(595.0f, page->GetWidth());
        EXPECT_FLOAT_EQ(842.0f, page->GetHeight());
        EXPECT_EQ(0, page->GetRotation());
    }
    // Valid indexes run from 0 to 3; one past the end and a negative index both give null.
    EXPECT_EQ(nullptr, document->GetPage(4));
    EXPECT_EQ(nullptr, document->GetPage(-1));

    // Zero pages is a valid request, and it replaces the four made above.
    ASSERT_EQ(0, document->CreateNew(1.0f, 1.0f, 0));
    EXPECT_EQ(0, document->CountPages());
    // A page without width and a negative page count are both refused.
    EXPECT_NE(0, document->CreateNew(0.0f, 10.0f, 1));
    EXPECT_NE(0, document->CreateNew(10.0f, 10.0f, -1));
}

TEST_F(DocumentLoad, ModDateIsWrittenToTheInfoDictionary)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 1));
    ASSERT_EQ(0, document->SetModDate("D:20240305090702"));
    // The creator saves the document attached to it. The document is declared first and so
    // outlives the creator.
    CreatorPtr creator(PDSDK_NewCreator());
    creator->Attach(document.get(), 0);
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("dated.pdf").c_str(), nullptr, nullptr));
    // The search runs over the raw file, so it succeeds only if the date string is written there
    // as plain text.
    EXPECT_NE(std::string::npos, ReadFileBytes(PathIn("dated.pdf")).find("D:20240305090702"));
    // Neither created nor loaded, this document has no content to put a date in, so the call must
    // fail.
    DocumentPtr empty(PDSDK_NewDocument());
    EXPECT_NE(0, empty->SetModDate("D:20240305090702"));
}

}  // namespace
}  // namespace orvend::test
