#include "service/RateLimiter.h"

#include <sodium.h>

#include <chrono>

namespace {

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RateLimiter::RateLimiter(size_t maxKeys) : m_maxKeys(maxKeys) { randombytes_buf(m_hashKey, sizeof m_hashKey); }

void RateLimiter::Sweep(int64_t now) {
    if (now == m_lastSweep) return;
    m_lastSweep = now;
    for (auto it = m_windows.begin(); it != m_windows.end();)
        it = now - it->second.start >= it->second.seconds ? m_windows.erase(it) : std::next(it);
}

RateLimiter::Window* RateLimiter::Find(const std::string& key, int windowSeconds, int64_t now) {
    Sweep(now);
    // SipHash with a key of this run: nobody can make two keys meet on purpose.
    uint64_t digest = 0;
    crypto_shorthash(reinterpret_cast<unsigned char*>(&digest), reinterpret_cast<const unsigned char*>(key.data()),
                     key.size(), m_hashKey);
    auto it = m_windows.find(digest);
    if (it == m_windows.end()) {
        if (m_windows.size() >= m_maxKeys) return nullptr;
        it = m_windows.emplace(digest, Window{now, windowSeconds, 0}).first;
    }
    Window& window = it->second;
    if (now - window.start >= window.seconds) window = Window{now, windowSeconds, 0};
    return &window;
}

bool RateLimiter::Allow(const std::string& key, int limit, int windowSeconds) {
    int64_t now = NowSeconds();
    std::lock_guard<std::mutex> hold(m_lock);
    Window* window = Find(key, windowSeconds, now);
    if (!window || window->count >= limit) return false;
    ++window->count;
    return true;
}

void RateLimiter::Note(const std::string& key, int windowSeconds) {
    int64_t now = NowSeconds();
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* window = Find(key, windowSeconds, now)) ++window->count;
}

int RateLimiter::Count(const std::string& key) {
    int64_t now = NowSeconds();
    std::lock_guard<std::mutex> hold(m_lock);
    uint64_t digest = 0;
    crypto_shorthash(reinterpret_cast<unsigned char*>(&digest), reinterpret_cast<const unsigned char*>(key.data()),
                     key.size(), m_hashKey);
    auto it = m_windows.find(digest);
    return it == m_windows.end() || now - it->second.start >= it->second.seconds ? 0 : it->second.count;
}
