#pragma once
// Letting the event loop run in Qt tests: for a while, or until something has happened.
#include <functional>

// Lets the event loop run for ms milliseconds.
void Pump(int ms);
// Pumps until done(); returns done(). The bound is ms or the one that catches hangs
// (common/WaitFor.h), whichever is longer.
bool PumpUntil(const std::function<bool()>& done, int ms);
