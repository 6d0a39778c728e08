// The far page sizes are read on a thread of its own, over a document handle of its own: the
// sizes must be the document's, and a document whose file is not what it shows is read on the
// calling thread instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "RenderFixtures.h"
#include "common/WaitFor.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/ViewerPageSizeWorker.h"
#include "engine/ViewerPageSizes.h"

namespace orvend::test {
namespace {

using orvend::engine::DocumentImpl;
using orvend::engine::PageGeometry;
using orvend::engine::ViewerPageSizes;
using orvend::engine::ViewerPageSizeWorker;

// Sizes and turns that differ from page to page, so that an estimate is never right by chance.
std::vector<TestPageSpec> MixedPages(int count)
{
    std::vector<TestPageSpec> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back(TestPageSpec{100.0f + i % 7 * 10, 200.0f + i % 5 * 20, i % 4 * 90, ""});
    return pages;
}

// What the calling thread reads itself.
std::vector<PageGeometry> ReadHere(IPD_Document* document)
{
    ViewerPageSizes sizes;
    sizes.Start(document);
    sizes.ReadThrough(document->CountPages() - 1);
    return sizes.Sizes();
}

class ViewerPageSizeWorkerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    EngineRef<IPD_Document> LoadFile(const std::string& path)
    {
        EngineRef<IPD_Document> document(PDSDK_NewDocument());
        EXPECT_EQ(0, document->Load(path.c_str(), 0));
        return document;
    }

    static std::vector<PageGeometry> WaitForEverything(ViewerPageSizeWorker& worker, size_t count)
    {
        EXPECT_TRUE(WaitFor([&] { return worker.Available() >= count || worker.Failed(); }, "every page read"));
        return worker.ReadFrom(0);
    }

    ScratchFolder m_folder{"pagesizes"};
};

TEST_F(ViewerPageSizeWorkerTest, ReadsTheSizesOfEveryPageAsTheDocumentHasThem)
{
    const std::string path = WriteTestPdf(m_folder.Path() + "/mixed.pdf", MixedPages(150));
    EngineRef<IPD_Document> document = LoadFile(path);
    auto worker = ViewerPageSizeWorker::Start(DocumentImpl::From(document.get())->PdfDocument(), 150);
    ASSERT_TRUE(worker);
    const std::vector<PageGeometry> far = WaitForEverything(*worker, 150);
    EXPECT_FALSE(worker->Failed());
    EXPECT_EQ(far, ReadHere(document.get()));
    EXPECT_EQ(worker->ReadFrom(140).size(), 10u);
}

TEST_F(ViewerPageSizeWorkerTest, DocumentsThatDoNotShowTheirFileAsItIsAreNotReadFromIt)
{
    const std::string path = WriteTestPdf(m_folder.Path() + "/plain.pdf", MixedPages(3));
    EngineRef<IPD_Document> fresh(PDSDK_NewDocument());
    ASSERT_EQ(0, fresh->CreateNew(200, 100, 3));
    EXPECT_FALSE(ViewerPageSizeWorker::Start(DocumentImpl::From(fresh.get())->PdfDocument(), 3)) << "a new document";

    EngineRef<IPD_Document> letGo = LoadFile(path);
    letGo->Close(1);
    EXPECT_FALSE(ViewerPageSizeWorker::Start(DocumentImpl::From(letGo.get())->PdfDocument(), 3))
        << "the file was let go";

    EngineRef<IPD_Document> edited = LoadFile(path);
    EngineRef<IPD_Page> page(edited->GetPage(0));
    ASSERT_TRUE(page);
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = DocumentImpl::From(edited.get())->PdfDocument();
    pdf_dict_put_int(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Version), 1);
    EXPECT_FALSE(ViewerPageSizeWorker::Start(DocumentImpl::From(edited.get())->PdfDocument(), 3))
        << "changed in memory";

    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    EngineRef<IPD_Document> source = LoadFile(path);
    ASSERT_EQ(0, creator->Attach(source.get(), 0));
    ASSERT_EQ(0, creator->SetEncryption(-4, "owner", "", PD_CIPHER_AES, 16, 1));
    const std::string encryptedPath = m_folder.Path() + "/encrypted.pdf";
    ASSERT_EQ(0, creator->Save(encryptedPath.c_str(), nullptr, nullptr));
    EngineRef<IPD_Document> encrypted = LoadFile(encryptedPath);
    EXPECT_FALSE(ViewerPageSizeWorker::Start(DocumentImpl::From(encrypted.get())->PdfDocument(), 3)) << "encrypted";

    EngineRef<IPD_Document> plain = LoadFile(path);
    EXPECT_TRUE(ViewerPageSizeWorker::Start(DocumentImpl::From(plain.get())->PdfDocument(), 3));
}

TEST_F(ViewerPageSizeWorkerTest, AFileSavedOverTheSameNameMeanwhileDoesNotMatter)
{
    const std::string path = WriteTestPdf(m_folder.Path() + "/book.pdf", MixedPages(80));
    EngineRef<IPD_Document> document = LoadFile(path);
    const std::vector<PageGeometry> expected = ReadHere(document.get());
    // Another file of as many pages of other sizes takes the name; the open document still reads
    // its own file, and so does the far reading.
    const std::string other =
        WriteTestPdf(m_folder.Path() + "/other.pdf", std::vector<TestPageSpec>(80, TestPageSpec{500, 500, 0, ""}));
    ASSERT_EQ(0, std::rename(other.c_str(), path.c_str()));

    auto worker = ViewerPageSizeWorker::Start(DocumentImpl::From(document.get())->PdfDocument(), 80);
    ASSERT_TRUE(worker);
    EXPECT_EQ(WaitForEverything(*worker, 80), expected);
    EXPECT_FALSE(worker->Failed());
}

TEST_F(ViewerPageSizeWorkerTest, PagesReadForAJumpAndPagesReadFarMeetWithoutGaps)
{
    const std::string path = WriteTestPdf(m_folder.Path() + "/long.pdf", MixedPages(400));
    EngineRef<IPD_Document> document = LoadFile(path);
    const std::vector<PageGeometry> expected = ReadHere(document.get());
    ViewerPageSizes sizes;
    sizes.Start(document.get());
    sizes.ReadThrough(15);
    sizes.ReadFarPages(0);  // the far reading starts
    ASSERT_TRUE(WaitFor(
        [&] {
            sizes.ReadFarPages(0);
            return sizes.Known() > 15;
        },
        "pages read far taken"));
    sizes.ReadThrough(300);  // a jump, wherever the far reading stands
    EXPECT_GE(sizes.Known(), 301);
    EXPECT_TRUE(WaitFor(
        [&] {
            sizes.ReadFarPages(0);
            return sizes.Complete();
        },
        "every page read"));
    EXPECT_EQ(sizes.Sizes(), expected);
}

}  // namespace
}  // namespace orvend::test
