// Pages of a flat page tree are found without MuPDF's walk of the tree: whatever the order pages
// are asked in and whatever was done to the tree since, the page handed out is the one MuPDF's
// own look-up finds, through the same reference, and loading it leaves no reference behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "tests/common/PdfBuilder.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using OrganizerPtr = EngineRef<IPD_PageOrganizer>;

std::string Page(int width, const std::string& extra = "")
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " 100]" + extra + " >>";
}

// Six pages under one Pages node; page 2 links to page 4 by number and by object.
std::string FlatBook()
{
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 6 >>",
        Page(100),
        Page(101, " /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [3 /Fit] >>"
                  " << /Type /Annot /Subtype /Link /Rect [10 0 20 10] /Dest [6 0 R /Fit] >>]"),
        Page(102),
        Page(103),
        Page(104),
        Page(105),
    });
}

// Pages, then a Pages node of two pages (one untyped), then pages again.
std::string MixedBook()
{
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 8 0 R] /Count 5 >>",
        Page(100),
        Page(101),
        "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 102 100] >>",
        "<< /Parent 5 0 R /MediaBox [0 0 103 100] >>",
        Page(104),
    });
}

class FlatPageTreeTest : public EngineDocumentTest {
protected:
    DocumentPtr Load(const std::string& name, const std::string& bytes)
    {
        const std::string path = PathIn(name);
        WriteFileBytes(path, bytes);
        int status = -1;
        DocumentPtr document = LoadDocument(path, &status);
        EXPECT_EQ(PD_LOAD_OK, status);
        return document;
    }

    // Every page, asked in the given order, is the page MuPDF's walk of the tree finds there.
    static void ExpectPagesAsMuPdfFindsThem(IPD_Document* document, const std::vector<int>& order)
    {
        fz_context* ctx = engine::ThreadContext();
        pdf_document* doc = engine::DocumentImpl::From(document)->PdfDocument();
        for (int index : order) {
            PagePtr page(document->GetPage(index));
            ASSERT_TRUE(page) << "page " << index;
            EXPECT_EQ(pdf_to_num(ctx, pdf_lookup_page_obj(ctx, doc, index)), page->GetHandle()) << "page " << index;
        }
    }

    static std::vector<int> Backwards(int count)
    {
        std::vector<int> order;
        for (int i = count - 1; i >= 0; --i)
            order.push_back(i);
        return order;
    }

    static std::vector<int> Forwards(int count)
    {
        std::vector<int> order;
        for (int i = 0; i < count; ++i)
            order.push_back(i);
        return order;
    }
};

TEST_F(FlatPageTreeTest, PagesAreTheOnesTheTreeHoldsAfterEveryEdit)
{
    DocumentPtr document = Load("flat.pdf", FlatBook());
    DocumentPtr source = Load("source.pdf", FlatBook());
    ASSERT_TRUE(document && source);
    ExpectPagesAsMuPdfFindsThem(document.get(), {3, 0, 5, 1, 4, 2});
    OrganizerPtr organizer(document->GetPageOrganizer());

    const int moved[] = {4, 0};
    ASSERT_EQ(0, organizer->MovePages(2, moved, 2));  // same count, kids in a new order
    ExpectPagesAsMuPdfFindsThem(document.get(), Backwards(6));
    ASSERT_EQ(0, organizer->DeletePages(1, 2));
    ExpectPagesAsMuPdfFindsThem(document.get(), Forwards(4));
    const int inserted[] = {5, 1, 2};
    ASSERT_EQ(0, organizer->InsertPages(2, source.get(), inserted, 3));
    ExpectPagesAsMuPdfFindsThem(document.get(), Backwards(7));
    ASSERT_EQ(0, organizer->ReplacePages(0, 2, source.get(), inserted, 2));
    ExpectPagesAsMuPdfFindsThem(document.get(), Forwards(7));
    EXPECT_EQ((std::vector<int>{105, 101, 105, 101, 102, 103, 105}), PageWidths(document.get()));
}

TEST_F(FlatPageTreeTest, PagesBehindAPagesNodeAreTheOnesTheTreeHolds)
{
    DocumentPtr document = Load("mixed.pdf", MixedBook());
    ASSERT_TRUE(document);
    ExpectPagesAsMuPdfFindsThem(document.get(), {4, 1, 3, 0, 2, 4});
    EXPECT_EQ((std::vector<int>{100, 101, 102, 103, 104}), PageWidths(document.get()));

    OrganizerPtr organizer(document->GetPageOrganizer());
    const int moved[] = {4};
    ASSERT_EQ(0, organizer->MovePages(0, moved, 1));
    ExpectPagesAsMuPdfFindsThem(document.get(), Backwards(5));
    EXPECT_EQ((std::vector<int>{104, 100, 101, 102, 103}), PageWidths(document.get()));
}

TEST_F(FlatPageTreeTest, ALoadedPageHoldsItsReferenceAndLeavesNothingBehind)
{
    DocumentPtr document = Load("flat.pdf", FlatBook());
    ASSERT_TRUE(document);
    fz_context* ctx = engine::ThreadContext();
    pdf_document* doc = engine::DocumentImpl::From(document.get())->PdfDocument();
    for (int index : {5, 1, 0}) {
        // Both held here, so that the page's release does not let them go with its parse.
        pdf_obj* reference = pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, doc, index));
        pdf_obj* dictionary = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, reference));
        const int referenceCount = pdf_obj_refs(ctx, reference);
        const int dictionaryCount = pdf_obj_refs(ctx, dictionary);
        {
            PagePtr page(document->GetPage(index));
            ASSERT_TRUE(page);
            EXPECT_EQ(reference, engine::DocumentImpl::From(document.get())->LivePages().back()->PdfPage()->obj);
        }
        EXPECT_EQ(referenceCount, pdf_obj_refs(ctx, reference)) << "page " << index;
        EXPECT_EQ(dictionaryCount, pdf_obj_refs(ctx, dictionary)) << "page " << index;
        pdf_drop_obj(ctx, dictionary);
        pdf_drop_obj(ctx, reference);
    }
}

}  // namespace
}  // namespace orvend::test
