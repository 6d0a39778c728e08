#pragma once
// Draws recorded sheets into pictures on a thread of its own, so that the print dialog never
// waits for a sheet to be drawn. Only the newest request counts: a new one stops the drawing of
// the one before. The thread uses the engine through a context of its own.
#include <QImage>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class IPD_SheetPicture;

class CPreviewWorker {
public:
    // deliver is called on the worker thread with each finished picture and its request number.
    explicit CPreviewWorker(std::function<void(int request, const QImage& image)> deliver);
    ~CPreviewWorker();

    CPreviewWorker(const CPreviewWorker&) = delete;
    CPreviewWorker& operator=(const CPreviewWorker&) = delete;

    // Takes the picture over; size in pixels, zoom in pixels a point.
    void Submit(int request, IPD_SheetPicture* picture, const QSize& size, float zoom, bool grey);

private:
    struct Request {
        int number = 0;
        IPD_SheetPicture* picture = nullptr;
        QSize size;
        float zoom = 1;
        bool grey = false;
    };

    void Run();
    void DrawOne(const Request& request);

    std::function<void(int, const QImage&)> m_deliver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    IPD_SheetPicture* m_drawing = nullptr;
    bool m_quit = false;
    std::thread m_thread;
};
