#include "tests/engine/OrganizerTestSupport.h"

#include <cmath>

namespace orvend::test {

DocumentPtr LoadMarkedDocument(const std::string& path, int count, int firstWidth, bool squareAnnotations)
{
    std::vector<TestPageSpec> pages;
    for (int i = 0; i < count; ++i) {
        TestPageSpec spec;
        spec.width = static_cast<float>(firstWidth + i);
        spec.height = 100;
        spec.content = "0 0 1 rg 10 10 " + std::to_string(10 + i) + " 30 re f";
        spec.squareAnnotation = squareAnnotations;
        pages.push_back(spec);
    }
    WriteTestPdf(path, pages);
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    EXPECT_EQ(PD_LOAD_OK, status);
    return document;
}

std::vector<int> PageWidths(IPD_Document* document)
{
    std::vector<int> widths;
    for (int i = 0; i < document->CountPages(); ++i) {
        PagePtr page(document->GetPage(i));
        widths.push_back(page ? static_cast<int>(std::lround(page->GetWidth())) : -1);
    }
    return widths;
}

std::vector<int> PageHandles(IPD_Document* document)
{
    std::vector<int> handles;
    for (int i = 0; i < document->CountPages(); ++i) {
        PagePtr page(document->GetPage(i));
        handles.push_back(page ? page->GetHandle() : 0);
    }
    return handles;
}

DocumentPtr SaveCheckAndReload(IPD_Document* document, const std::string& path)
{
    CreatorPtr creator(PDSDK_NewCreator());
    EXPECT_EQ(0, creator->Attach(document, 2 | 4));
    EXPECT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr));
    EXPECT_EQ(0, RunQpdf({"--check", path}));
    int status = -1;
    DocumentPtr reloaded = LoadDocument(path, &status);
    EXPECT_EQ(PD_LOAD_OK, status);
    return reloaded;
}

EngineRef<IPD_DIBitmap> RenderPageWithAnnots(IPD_Document* document, int index)
{
    PagePtr page(document->GetPage(index));
    if (!page)
        return nullptr;
    const int width = static_cast<int>(std::lround(page->GetWidth()));
    const int height = static_cast<int>(std::lround(page->GetHeight()));
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB32, width, height));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    bitmap->Clear(0xFFFFFF);
    page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
    context->AppendPage(page.get(), matrix.get());
    IPD_AnnotList* annots = page->GetAnnotList();
    for (int i = 0; annots && i < annots->Count(); ++i)
        annots->GetAnnot(i)->AppendToRenderContext(page.get(), context.get(), matrix.get(), 0);
    EXPECT_EQ(0, context->Render(bitmap.get(), nullptr));
    context.reset();  // contexts are released before the pages they draw
    return bitmap;
}

}  // namespace orvend::test
