#pragma once
// The fonts' start-up work on a thread of its own. fontconfig's first use reads its whole
// configuration and caches; Qt's font database is filled from it the first time a family is looked
// up (the interface font's choice of face); and the first text measured in the interface font
// makes Qt ask fontconfig for the face's fall-backs (a sort of every installed face). Each takes
// milliseconds, which would otherwise come one after the other on the UI thread before the first
// page. The thread reads fontconfig while Qt connects to the display; once the GUI application
// exists it fills Qt's font database (thread-safe) while the UI thread makes the modules; and once
// the interface font is chosen it measures text in it, which leaves the fall-backs in Qt's shared
// cache while the UI thread makes the windows. The UI thread's own font objects stay its own (Qt
// keeps loaded faces per thread): the thread works on copies made from a description.
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class QFont;

class CFontWarmUp {
public:
    CFontWarmUp() = default;
    ~CFontWarmUp();
    CFontWarmUp(const CFontWarmUp&) = delete;
    CFontWarmUp& operator=(const CFontWarmUp&) = delete;

    // Starts the thread on fontconfig; a second call does nothing. Without a thread the work is
    // left to whoever needs it first, as without the warm-up.
    void Start();
    // The GUI application is made (or there is none to wait for, guiApplication false): the
    // thread goes on to Qt's font database, or ends.
    void ApplicationReady(bool guiApplication);
    // The interface font is chosen: the thread measures text in a font like it, then ends.
    void FontChosen(const QFont& font);
    // Waits for the thread. One never told that the application is ready ends after fontconfig,
    // so that nothing uses Qt's font database without an application; one never told of a font
    // ends after the database.
    void Join();
    // Whether the thread filled Qt's font database and measured text in the interface font
    // (false until it has been joined).
    bool FilledFontDatabase() const { return m_filled; }
    bool MeasuredFont() const { return m_measured; }

private:
    struct FontDescription {
        QString font;
        QStringList families;
    };

    void Run();
    std::optional<FontDescription> WaitForFont();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_told;
    bool m_answered = false;
    bool m_guiApplication = false;
    bool m_fontAnswered = false;
    std::optional<FontDescription> m_font;
    bool m_filled = false;
    bool m_measured = false;
};
