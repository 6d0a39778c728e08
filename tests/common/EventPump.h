#pragma once
// Letting the event loop run in Qt tests: for a while, or until something has happened.
#include <functional>

// Lets the event loop run for ms milliseconds.
void Pump(int ms);
// Pumps until done() or ms have passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms);
