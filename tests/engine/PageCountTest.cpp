// The page count is the one the page tree bears out, whatever its /Count entries declare. Opening
// reads no page: it bounds the declared count by what the file can hold, and the pages that are
// really there are found as they are reached.
#include "DocumentTestSupport.h"
#include "ViewerTestHost.h"
#include "common/HostileFixtures.h"
#include "engine/IPD_Viewer.h"
#include "engine/ViewerPageSizes.h"

namespace orvend::test {
namespace {

class PageCount : public EngineDocumentTest {
protected:
    DocumentPtr Open(const std::string& bytes, int* status)
    {
        const std::string path = PathIn("tree.pdf");
        WriteFileBytes(path, bytes);
        return LoadDocument(path, status);
    }
};

// A page whose width tells which one it is.
std::string Leaf(int width)
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " 10] >>";
}

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

struct TreeCase {
    const char* name;
    std::vector<std::string> objects;  // object 1 is the catalogue, object 2 the root node
    std::vector<float> widths;  // the pages the tree holds, in order
};

class PageTreeCounts : public PageCount, public testing::WithParamInterface<TreeCase> {};

TEST_P(PageTreeCounts, FollowTheTreeNotItsCount)
{
    int status = -1;
    DocumentPtr document = Open(BuildPdf(GetParam().objects), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    const std::vector<float>& widths = GetParam().widths;
    for (size_t i = 0; i < widths.size(); ++i) {
        PagePtr page(document->GetPage(static_cast<int>(i)));
        ASSERT_TRUE(page) << "page " << i;
        EXPECT_FLOAT_EQ(widths[i], page->GetWidth()) << "page " << i;
    }
    // The first page that is not there ends the document there.
    EXPECT_EQ(nullptr, document->GetPage(static_cast<int>(widths.size())));
    EXPECT_EQ(static_cast<int>(widths.size()), document->CountPages());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, PageTreeCounts,
    testing::Values(
        TreeCase{"declares_far_more", {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1410065407 >>", Leaf(10)}, {10}},
        // A count the file can hold is taken as declared, as other readers take it.
        TreeCase{"declares_fewer",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 1 >>", Leaf(10), Leaf(20), Leaf(30)},
                 {10}},
        TreeCase{"declares_more_than_it_holds",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>", Leaf(10), Leaf(20), "<< >>",
                  "<< >>", "<< >>", "<< >>"},
                 {10, 20}},
        TreeCase{"inner_node_declares_more",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 >>",
                  "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 100 >>", Leaf(10), Leaf(20), Leaf(30)},
                 {10, 20, 30}},
        TreeCase{"count_missing", {kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>", Leaf(10), Leaf(20)}, {10, 20}},
        TreeCase{"count_negative",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count -5 >>", Leaf(10), Leaf(20)},
                 {10, 20}},
        TreeCase{"kid_loops_to_its_root",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /Count 3 >>", Leaf(10), Leaf(20)},
                 {10, 20}},
        TreeCase{"inner_node_loops_to_the_root",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
                  "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 2 0 R] /Count 2 >>", Leaf(10)},
                 {10}}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Opening reads no page: the count it gives is the declared one, bounded by the objects of the
// file (each page is one), whatever the tree holds.
TEST_F(PageCount, OpeningBoundsTheDeclaredCountByTheObjectsOfTheFile)
{
    struct Case {
        long long declared;
        int atOpening;
    };
    // DeclaredCountPdf holds three objects (and object 0).
    for (const Case& c : {Case{1410065407, 3}, Case{2, 2}, Case{-7, 3}}) {
        int status = -1;
        DocumentPtr document = Open(DeclaredCountPdf(c.declared), &status);
        ASSERT_EQ(PD_LOAD_OK, status) << c.declared;
        EXPECT_EQ(c.atOpening, document->CountPages()) << c.declared;
        PagePtr first(document->GetPage(0));
        EXPECT_TRUE(first) << c.declared;
        EXPECT_EQ(nullptr, document->GetPage(1)) << c.declared;
        EXPECT_EQ(1, document->CountPages()) << c.declared;
    }
}

// The file of a few hundred bytes that declares 1,410,065,407 pages: nothing may loop over, or
// allocate for, the declared pages. The viewer finds the one page the file holds, and the
// document's count follows it.
TEST_F(PageCount, AHugeDeclaredCountLaysOutOnePage)
{
    int status = -1;
    DocumentPtr document = Open(DeclaredCountPdf(1410065407), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    ViewerTestHost host(document.get());
    EngineRef<IPD_Viewer> viewer(PDSDK_NewViewer());
    viewer->SetHost(&host, 0);
    viewer->SetClientSize(400, 300);
    viewer->SetDeviceOptions(72, 72, nullptr);
    PixelRect first, second;
    EXPECT_EQ(PD_OK, viewer->GetPageRect(&first, 0, 1));
    EXPECT_EQ(PD_ERROR, viewer->GetPageRect(&second, 1, 1));
    EXPECT_EQ(1, document->CountPages());
    viewer.reset();
}

// A tree far deeper than any real one, whose count promises more than it holds: the walk that
// mends a lying tree stops at its depth limit, and the document ends at the page not found.
TEST_F(PageCount, ATreeTooDeepEndsWhereItsPagesEnd)
{
    constexpr int kDepth = 5000;
    std::vector<std::string> objects = {kCatalog};
    for (int level = 0; level < kDepth; ++level)
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(level + 3) + " 0 R] /Count 2 >>");
    objects.push_back("<< /Type /Page /MediaBox [0 0 10 10] >>");
    int status = -1;
    DocumentPtr document = Open(BuildPdf(objects), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(nullptr, document->GetPage(1));
    EXPECT_LE(document->CountPages(), 1);
}

// Nodes shared between parents multiply: 40 levels of a node listing the next one twice hold
// 2^40 pages in 42 objects. The count is bounded by the objects, and the walk that would mend
// the tree stops at its node limit.
TEST_F(PageCount, ATreeOfSharedNodesIsBoundedByItsObjects)
{
    constexpr int kLevels = 40;
    std::vector<std::string> objects = {kCatalog};
    for (int level = 0; level < kLevels; ++level) {
        const std::string next = std::to_string(level + 3) + " 0 R";
        objects.push_back("<< /Type /Pages /Kids [" + next + " " + next + "] /Count 1099511627776 >>");
    }
    objects.push_back("<< /Type /Page /MediaBox [0 0 10 10] >>");
    int status = -1;
    DocumentPtr document = Open(BuildPdf(objects), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_LE(document->CountPages(), kLevels + 2);
}

// A node shared by several parents holds its pages under each, for MuPDF's count and look-up
// alike; the viewer's walk reads them so too, in one pass, instead of giving up on the walk and
// looking every page up from the root (a million look-ups of a thousand kids each took a minute
// when the page view jumped to the last page of such a file).
TEST_F(PageCount, TheViewerWalkReadsASharedNodeUnderEachParent)
{
    int status = -1;
    // Objects enough that the count is not cut to what the file can hold.
    DocumentPtr document = Open(BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R 3 0 R 3 0 R] /Count 6 >>",
                                          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >>",
                                          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 10 10] >>",
                                          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 20 10] >>", "<< >>", "<< >>"}),
                                &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    ASSERT_EQ(6, document->CountPages());
    engine::ViewerPageSizes sizes;
    sizes.Start(document.get());
    sizes.ReadThrough(5);
    ASSERT_TRUE(sizes.Complete());
    EXPECT_FALSE(sizes.LooksUpEveryPage());
    std::vector<float> widths;
    for (const auto& geometry : sizes.Sizes())
        widths.push_back(geometry.width);
    EXPECT_EQ((std::vector<float>{10, 20, 10, 20, 10, 20}), widths);
}

// The mended counts are the document's: a save writes them, and the written file needs no
// mending.
TEST_F(PageCount, ASaveWritesTheMendedCount)
{
    int status = -1;
    DocumentPtr document = Open(DeclaredCountPdf(1410065407), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(PD_OK, creator->Attach(document.get(), 0));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("saved.pdf").c_str(), nullptr, nullptr));
    EXPECT_EQ(std::string::npos, ReadFileBytes(PathIn("saved.pdf")).find("1410065407"));
    EXPECT_EQ(0, RunQpdf({"--check", PathIn("saved.pdf")}));
}

}  // namespace
}  // namespace orvend::test
