#pragma once
// The command table of the page view's floating page bar, left to right, and the zoom factors of
// its zoom menu.
#include <array>

#include "uikit/CommandRow.h"

inline constexpr int kPageBarRowCount = 14;
extern const std::array<CCommandRow, kPageBarRowCount> kPageBarRows;

inline constexpr int kZoomFactorCount = 21;
// The factors of the zoom menu's commands, in command order (1 % … 6400 %).
extern const std::array<float, kZoomFactorCount> kZoomFactors;

// The factor of a zoom-menu command; false for a command outside the menu.
bool ZoomFactorOfCommand(unsigned command, float* factor);
// The zoom-menu command whose factor equals zoom exactly (as float); 0 when none does.
unsigned ZoomCommandOfFactor(float zoom);
