#pragma once
// Set-up shared by the viewer tests: the engine, a generated document, a viewer at 72 dpi (one
// pixel per point at zoom 1) over a recording host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "ViewerTestHost.h"
#include "engine/IPD_Viewer.h"
#include "engine/PDSDK.h"
#include "engine/ViewerImpl.h"

namespace orvend::test {

class ViewerFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    // Pages of four sizes: 200 × 100; 300 × 400; 100 × 200 turned a quarter (shown 200 × 100);
    // 250 × 250.
    static std::vector<TestPageSpec> MixedPages()
    {
        return {{200, 100, 0, ""}, {300, 400, 0, ""}, {100, 200, 90, ""}, {250, 250, 0, ""}};
    }

    // Opens a document of these pages and a viewer over it with a client area of that size.
    void Open(const std::vector<TestPageSpec>& pages, int clientWidth = 400, int clientHeight = 300, int thumbnails = 0)
    {
        m_path = WriteTestPdf(m_folder.Path() + "/viewer.pdf", pages);
        OpenDocument(Load(m_path), clientWidth, clientHeight, thumbnails);
    }

    // A document of blank pages made in memory.
    void OpenBlank(int pageCount, float width, float height, int clientWidth, int clientHeight)
    {
        IPD_Document* document = PDSDK_NewDocument();
        ASSERT_TRUE(document);
        ASSERT_EQ(0, document->CreateNew(width, height, pageCount));
        OpenDocument(document, clientWidth, clientHeight, 0);
    }

    static IPD_Document* Load(const std::string& path)
    {
        IPD_Document* document = PDSDK_NewDocument();
        EXPECT_EQ(0, document->Load(path.c_str(), 0));
        return document;
    }

    void OpenDocument(IPD_Document* document, int clientWidth, int clientHeight, int thumbnails)
    {
        m_document.reset(document);
        m_host = std::make_unique<ViewerTestHost>(document);
        m_viewer.reset(PDSDK_NewViewer());
        ASSERT_TRUE(m_viewer);
        m_viewer->SetHost(m_host.get(), thumbnails);
        m_viewer->SetClientSize(clientWidth, clientHeight);
        m_viewer->SetDeviceOptions(72, 72, nullptr);
    }

    void TearDown() override
    {
        m_viewer.reset();  // before the host and the document it uses
        m_host.reset();
        m_document.reset();
    }

    PixelRect PageRect(int page, int flag = 0)
    {
        PixelRect rect;
        m_viewer->GetPageRect(&rect, page, flag);
        return rect;
    }

    orvend::engine::ViewerImpl* Impl() { return orvend::engine::ViewerImpl::From(m_viewer.get()); }

    ScratchFolder m_folder{"viewer"};
    std::string m_path;
    EngineRef<IPD_Document> m_document;
    std::unique_ptr<ViewerTestHost> m_host;
    EngineRef<IPD_Viewer> m_viewer;
};

}  // namespace orvend::test
