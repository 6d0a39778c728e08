#include "printing/PreviewWorker.h"

#include "engine/PDSDK.h"

CPreviewWorker::CPreviewWorker(std::function<void(int, const QImage&)> deliver) : m_deliver(std::move(deliver))
{
    m_thread = std::thread([this] { Run(); });
}

CPreviewWorker::~CPreviewWorker()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
        if (m_drawing)
            m_drawing->Stop();
        if (m_pending)
            m_pending->picture->Release();
        m_pending.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CPreviewWorker::Submit(int request, IPD_SheetPicture* picture, const QSize& size, float zoom, bool grey)
{
    if (!picture)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // What was asked before is no longer wanted.
        if (m_pending)
            m_pending->picture->Release();
        if (m_drawing)
            m_drawing->Stop();
        m_pending = Request{request, picture, size, zoom, grey};
    }
    m_wake.notify_one();
}

void CPreviewWorker::Run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_quit || m_pending.has_value(); });
            if (m_quit)
                return;
            request = *m_pending;
            m_pending.reset();
            m_drawing = request.picture;
        }
        DrawOne(request);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_drawing = nullptr;
        }
        request.picture->Release();
    }
}

void CPreviewWorker::DrawOne(const Request& request)
{
    QImage image(request.size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    if (request.picture->Draw(request.zoom, request.grey ? 1 : 0, image.bits(), image.width(), image.height(),
                              static_cast<int>(image.bytesPerLine())) == PD_OK)
        m_deliver(request.number, image);
}
