#pragma once
// Counts attempts per key in fixed windows; kept in memory (a restart forgives). A key is kept as
// a keyed 64-bit digest, never as its text (an account name may be megabytes long); the table is
// bounded and swept of ended windows every second. A full table refuses new keys: it only fills
// from very many client addresses, each of which is bounded by its own key first.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    explicit RateLimiter(size_t maxKeys = 200000);
    // True when one more attempt under the key fits into limit per window (and counts it).
    bool Allow(const std::string& key, int limit, int windowSeconds);
    // Counts an event under the key without a bound (failures, say).
    void Note(const std::string& key, int windowSeconds);
    // Events counted under the key in its current window.
    int Count(const std::string& key);

private:
    struct Window {
        int64_t start = 0;
        int seconds = 0;
        int count = 0;
    };
    Window* Find(const std::string& key, int windowSeconds, int64_t now);
    void Sweep(int64_t now);
    size_t m_maxKeys;
    unsigned char m_hashKey[16];
    std::mutex m_lock;
    std::unordered_map<uint64_t, Window> m_windows;
    int64_t m_lastSweep = 0;
};
