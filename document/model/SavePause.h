#pragma once
// Tells the engine to look at the progress window once 50 ms of a save have passed, and at
// every step from then on.
#include <QElapsedTimer>

#include "engine/IPD_Pause.h"

class CSavePause : public IPD_Pause {
public:
    explicit CSavePause(unsigned intervalMs = 50) : m_intervalMs(intervalMs) { m_start.start(); }
    int NeedToPauseNow() override { return m_start.elapsed() > qint64(m_intervalMs) ? 1 : 0; }

private:
    unsigned m_intervalMs;
    QElapsedTimer m_start;
};
