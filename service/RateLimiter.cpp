#include "service/RateLimiter.h"

#include <chrono>

bool RateLimiter::Allow(const std::string& key, int limit, int windowSeconds) {
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> hold(m_lock);
    if (now - m_lastSweep > 3600) {
        for (auto it = m_windows.begin(); it != m_windows.end();)
            it = now - it->second.start > 3600 ? m_windows.erase(it) : std::next(it);
        m_lastSweep = now;
    }
    Window& window = m_windows[key];
    if (now - window.start >= windowSeconds) {
        window.start = now;
        window.count = 0;
    }
    if (window.count >= limit) return false;
    ++window.count;
    return true;
}
