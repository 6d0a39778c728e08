#pragma once
// Maps fresh memory in on a thread of its own, ahead of its first use.
//
// A large new buffer (a view's back buffer: a couple of megabytes) is mapped in page by page as
// it is first written, one page fault each; the first composition of a view took a millisecond
// and more in them. Start() has a thread fault the pages in the way a write would, without
// writing, so whoever writes meanwhile loses nothing and finds them mapped. The memory must stay
// allocated until Join() has returned: its owner joins before freeing or reshaping it.
#include <cstddef>
#include <thread>

namespace orvend::engine {

class MemoryMapIn {
public:
    MemoryMapIn() = default;
    MemoryMapIn(const MemoryMapIn&) = delete;
    MemoryMapIn& operator=(const MemoryMapIn&) = delete;
    ~MemoryMapIn();

    // Joins a mapping still under way first. Without a thread the memory is mapped as written.
    void Start(const void* data, size_t size);
    void Join();
    // True from Start until Join: the thread may have finished its work meanwhile.
    bool IsStarted() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

}  // namespace orvend::engine
