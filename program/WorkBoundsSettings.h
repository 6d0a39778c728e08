#pragma once
// The engine's work bounds (docs/engine.md, "Hostile files") as the user's settings: how long, and
// with how much memory, one page's recording, drawing or text extraction and one file's opening
// may run before the engine stops it. Start-up hands them to the engine.
//
// Section "CmnSettings\WorkBounds", integer values "PageMilliseconds", "PageMegabytes",
// "OpenMilliseconds", "OpenMegabytes". A missing value, one that is not a whole number, or a
// negative one gives the engine's default (20 s and 1,024 MiB a page, 30 s and 1,024 MiB to open);
// 0 means no bound.
#include "engine/PDSDK_Bounds.h"

class CWorkBoundsSettings {
public:
    static PD_WorkBounds Read();
    // Reads the settings and sets them as the engine's bounds for work started from now on.
    static void Apply();
};
