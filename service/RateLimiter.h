#pragma once
// Counts attempts per key in fixed windows; kept in memory (a restart forgives).
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    // True when one more attempt under the key fits into limit per window.
    bool Allow(const std::string& key, int limit, int windowSeconds);

private:
    struct Window {
        int64_t start = 0;
        int count = 0;
    };
    std::mutex m_lock;
    std::unordered_map<std::string, Window> m_windows;
    int64_t m_lastSweep = 0;
};
