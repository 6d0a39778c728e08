#pragma once
// Waiting in a test until something another thread, process or the event loop brings about has
// happened. A test never guesses how long that takes: it waits for the condition itself, and the
// bound only turns a hang into a failure. The bound is minutes, not a speed target, so it holds on
// a loaded machine; ORVEND_TEST_WAIT_SCALE multiplies it for very slow runs (sanitizers, valgrind).
//
// In a program with Qt, the wait runs the event loop of the thread it is called on when that
// thread has one, as QTest::qWait does; elsewhere it lets the other threads run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#ifdef QT_CORE_LIB
#include <QCoreApplication>
#include <QThread>
#endif

namespace orvend::test {
// The helpers differ with and without Qt: each kind has names of its own, so that a program
// mixing both kinds of object files keeps each one's own.
#ifdef QT_CORE_LIB
inline namespace with_event_loop {
#else
inline namespace without_event_loop {
#endif

// What a wait gives up after when nothing says otherwise: long enough that only a hang reaches it.
inline constexpr std::chrono::seconds kHangBound{60};

// The bound scaled by ORVEND_TEST_WAIT_SCALE (a factor such as 3 or 0.5; 1 when unset or unreadable).
inline std::chrono::milliseconds ScaledBound(std::chrono::milliseconds bound)
{
    const char* text = std::getenv("ORVEND_TEST_WAIT_SCALE");
    char* end = nullptr;
    const double scale = text ? std::strtod(text, &end) : 1.0;
    if (!text || end == text || !(scale > 0))
        return bound;
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(bound.count()) * scale));
}

// One turn of a wait: the events posted to this thread, then a moment for the other threads.
inline void LetOthersRun()
{
#ifdef QT_CORE_LIB
    QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects handed to deleteLater go as they would in a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Waits until done() holds; a failure names what was awaited and how long the wait lasted.
// Use as ASSERT_TRUE(WaitFor(...)) or EXPECT_TRUE(WaitFor(...)).
inline ::testing::AssertionResult WaitFor(const std::function<bool()>& done, const std::string& what = {},
                                          std::chrono::milliseconds bound = kHangBound)
{
    const std::chrono::milliseconds limit = ScaledBound(bound);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done() ? ::testing::AssertionSuccess()
                          : ::testing::AssertionFailure()
                                << "waited " << limit.count() << " ms and still not "
                                << (what.empty() ? std::string("done") : what)
                                << " (a hang, or a run slower than ORVEND_TEST_WAIT_SCALE allows)";
        LetOthersRun();
    }
    return ::testing::AssertionSuccess();
}

}  // inline namespace
}  // namespace orvend::test
