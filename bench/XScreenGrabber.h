// The whole X screen grabbed through one shared-memory image (MIT-SHM), and a hash per small
// cell of it, for the stopwatches that watch a reader's pixels (first_page_watch.cpp,
// paging_watch.cpp).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Cells of the change record: small, so that the page's box is covered by whole cells up to a few
// pixels at its edges (the paper's margin) and no cell reaches into the reader's chrome.
inline constexpr int kCell = 8;

// The screen through one shared-memory image, grabbed again on every call.
class ScreenGrabber {
public:
    bool Open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display))
            return false;
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        m_width = DisplayWidth(m_display, screen);
        m_height = DisplayHeight(m_display, screen);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen), ZPixmap,
                                  nullptr, &m_shm, m_width, m_height);
        if (!m_image || m_image->bits_per_pixel != 32)
            return false;
        m_shm.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * m_height, IPC_CREAT | 0600);
        if (m_shm.shmid < 0)
            return false;
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        const bool attached = XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        // Marked for removal now: the segment goes when both sides have let go of it.
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        return attached;
    }

    ~ScreenGrabber()
    {
        if (m_image) {
            XShmDetach(m_display, &m_shm);
            shmdt(m_shm.shmaddr);
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool Grab() { return XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t Pixel(int x, int y) const
    {
        return *reinterpret_cast<const uint32_t*>(m_image->data + size_t(y) * m_image->bytes_per_line + size_t(x) * 4) &
            0xFFFFFF;
    }
    const uint8_t* Row(int y) const
    {
        return reinterpret_cast<const uint8_t*>(m_image->data) + size_t(y) * m_image->bytes_per_line;
    }
    Display* XDisplay() const { return m_display; }

private:
    Display* m_display = nullptr;
    Window m_root = 0;
    int m_width = 0, m_height = 0;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
};

// One hash per cell of kCell x kCell pixels, row by row.
inline std::vector<uint32_t> CellHashes(const ScreenGrabber& screen)
{
    const int columns = (screen.Width() + kCell - 1) / kCell, rows = (screen.Height() + kCell - 1) / kCell;
    std::vector<uint32_t> hashes(size_t(columns) * rows, 0x811C9DC5u);
    for (int y = 0; y < screen.Height(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(screen.Row(y));
        uint32_t* cells = hashes.data() + size_t(y / kCell) * columns;
        for (int x = 0; x < screen.Width(); ++x) {
            uint32_t& h = cells[x / kCell];
            h = (h ^ (row[x] & 0xFFFFFF)) * 0x01000193u;
        }
    }
    return hashes;
}

