#pragma once

#include "engine/IPD_Viewer.h"

// The engine's own drawing of what a view shows of one page, cold, on a document handle of its
// own: the page's content recorded once, then the part of the page inside the window (pageRect
// is where the view places the page, in window pixels) drawn in as many bands as the viewer has
// render threads, each band on its own thread into one window-sized bitmap. Returns the
// milliseconds from parsing the page to the last band drawn, or 0 when the file does not open.
// The reference of the viewer benchmarks: the same pixels, the same number of threads, none of
// the viewer's work around them.
double EngineViewReferenceMs(const char* path, int page, const PixelRect& pageRect, int width, int height);

// How many threads the reference draws on: the viewer's render threads.
int EngineViewReferenceThreads();

// Forgets the glyphs and decoded images the engine keeps between drawings, so that the next
// drawing starts cold.
void ForgetEngineDrawingCaches();
