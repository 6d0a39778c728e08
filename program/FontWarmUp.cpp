#include "program/FontWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace {
// What the windows measure first: the page bar's page number and zoom, a caption's letters.
const char16_t kFirstTexts[] = u"0123456789 /% Ag";
}  // namespace

CFontWarmUp::~CFontWarmUp()
{
    Join();
}

void CFontWarmUp::Start()
{
    if (m_thread.joinable())
        return;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: fontconfig and Qt's font database are filled when first needed.
    }
}

void CFontWarmUp::ApplicationReady(bool guiApplication)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_answered)
        return;
    m_answered = true;
    m_guiApplication = guiApplication;
    m_told.notify_all();
}

void CFontWarmUp::FontChosen(const QFont& font)
{
    // Described here, on the caller's thread: the font's own shared data is not touched there.
    FontDescription description{font.toString(), font.families()};
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fontAnswered)
        return;
    m_fontAnswered = true;
    m_font = std::move(description);
    m_told.notify_all();
}

void CFontWarmUp::Join()
{
    if (!m_thread.joinable())
        return;
    ApplicationReady(false);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_fontAnswered = true;
        m_told.notify_all();
    }
    m_thread.join();
}

std::optional<CFontWarmUp::FontDescription> CFontWarmUp::WaitForFont()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_told.wait(lock, [this] { return m_fontAnswered; });
    return m_font;
}

void CFontWarmUp::Run()
{
    FcInit();
    bool fill = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_told.wait(lock, [this] { return m_answered; });
        fill = m_guiApplication;
    }
    if (!fill)
        return;
    // The first list of families fills the whole database; later lookups find it filled.
    (void)QFontDatabase::families();
    m_filled = true;
    const std::optional<FontDescription> description = WaitForFont();
    if (!description)
        return;
    QFont font;
    font.fromString(description->font);
    font.setFamilies(description->families);
    (void)QFontInfo(font).pixelSize();
    (void)QFontMetrics(font).horizontalAdvance(QString::fromUtf16(kFirstTexts));
    m_measured = true;
}
