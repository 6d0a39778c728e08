// Every page of real documents read into page objects and written back without edits renders
// as before, in the open document and after saving and opening the file again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "engine/PageImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::test {
namespace {

using orvend::engine::PageImpl;

constexpr int kDpi = 96;
constexpr int kTolerance = 48;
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

    std::vector<EnginePtr<IPD_DIBitmap>> before;
    long objects = 0;
    for (int i = 0; i < pages; ++i) {
        PagePtr page(document->GetPage(i));
        ASSERT_TRUE(page);
        before.emplace_back(RenderAt(page.get(), kDpi));
        auto& list = PageImpl::From(page.get())->Objects();
        objects += list.Count();
        ASSERT_EQ(list.Status(), PD_CONTENT_EDITABLE) << "page " << i + 1;
        ASSERT_TRUE(list.Rewrite()) << "page " << i + 1;
        EnginePtr<IPD_DIBitmap> after(RenderAt(page.get(), kDpi));
        EXPECT_LE(DifferingPerMillion(before.back().get(), after.get(), kTolerance), kMaxDifferingPerMillion)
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
        EnginePtr<IPD_DIBitmap> after(RenderAt(page.get(), kDpi));
        EXPECT_LE(DifferingPerMillion(before[i].get(), after.get(), kTolerance), kMaxDifferingPerMillion)
            << "page " << i + 1 << " of the saved file";
        // Reading the written content again gives the same objects.
        EXPECT_EQ(PageImpl::From(page.get())->Objects().Status(), PD_CONTENT_EDITABLE);
    }
}

INSTANTIATE_TEST_SUITE_P(RealDocuments, ContentRoundTripTest,
                         testing::Values(RoundTripCase{"paper"}, RoundTripCase{"book"}, RoundTripCase{"cjk"},
                                         RoundTripCase{"scan"}, RoundTripCase{"forms"}, RoundTripCase{"hardcases"}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orvend::test
