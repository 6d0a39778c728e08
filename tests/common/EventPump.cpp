#include "common/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include "common/WaitFor.h"

void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    // A bound below the one that catches hangs would turn a loaded machine into a failure.
    const auto bound = std::max<std::chrono::milliseconds>(std::chrono::milliseconds(ms), orvend::test::kHangBound);
    return static_cast<bool>(orvend::test::WaitFor(done, {}, bound));
}
