// Closing a document never waits for a page that runs away on a worker.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <thread>

#include "app/Host.h"
#include "common/HostileFixtures.h"
#include "common/WaitFor.h"
#include "document/DocumentTestSupport.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"

using namespace doctest;

namespace {

// What a pane with a worker does: the worker extracts a page's text while the document is its
// own, and the pane waits for the worker when the document closes.
class CWorkerPane : public IDocumentListener {
public:
    explicit CWorkerPane(IPD_Document* document)
    {
        m_worker = std::thread([this, document] {
            EngineRef<IPD_Page> page(document->GetPage(0));
            EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
            m_started = true;
            m_result = text ? text->Load() : PD_ERROR - 100;
        });
    }
    ~CWorkerPane() override { Join(); }
    void Join()
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    bool Started() const { return m_started; }
    int Result() const { return m_result; }

    void OnDocumentActivated(IDocument*) override {}
    void OnDocumentDeactivated(IDocument*) override {}
    void OnDocumentClosing(IDocument*) override { Join(); }
    void OnBeforeSave(IDocument*) override {}
    void OnAfterSave(IDocument*) override {}

private:
    std::thread m_worker;
    std::atomic<bool> m_started{false};
    std::atomic<int> m_result{1};
};

// Forms drawing forms 10^9 times: extracting the page's text runs until its bound (here 30 s).
TEST(DocumentCloseTest, ClosingStopsARunawayPageFirst)
{
    orvend::test::ScopedWorkBounds bounds(30000, 1024);
    const QString path = ScratchDir("close-") + "/forms-bomb.pdf";
    const std::string bytes = orvend::test::FormsBombPdf();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();

    COrvEdt_MultiDocTemplate docTemplate(Services());
    COrvendPDFDoc* document = docTemplate.OpenDocumentFile(path);
    ASSERT_NE(document, nullptr);
    // From here until the pane has joined its worker, the document is the worker's.
    CWorkerPane pane(document->GetEngineDocument());
    App()->AddDocumentListener(&pane);
    // The text extraction has begun once its work has joined the document's page work.
    const std::shared_ptr<orvend::engine::WorkGroup> work =
        orvend::engine::DocumentImpl::From(document->GetEngineDocument())->PageWork();
    ASSERT_TRUE(orvend::test::WaitFor([&] { return pane.Started() && work->Running() > 0; }, "the extraction started"));

    QElapsedTimer clock;
    clock.start();
    docTemplate.CloseDocument(document);
    const qint64 closeMs = clock.elapsed();
    App()->RemoveDocumentListener(&pane);

    // Run to its bound, the extraction would have ended over it, not stopped.
    EXPECT_EQ(PD_ERROR, pane.Result()) << "stopped, not run to its bound";
    EXPECT_EQ(1u, work->EndedByAbort());
    RecordProperty("close_ms", int(closeMs));
}

}  // namespace
