#pragma once
// The zoom ladder of the page view: fixed zoom levels with the viewer's current fit zooms merged
// in, and the one-step rules of zoom in and zoom out.
//
// Fit zooms arrive from the viewer as floats; they are widened to double and compared exactly,
// so that a ladder value can be recognised as the fit zoom it came from.
#include <vector>

// The zoom each fit mode would give now: page (mode 3), width (4), the engine's fourth fit (5)
// and window (7).
struct FitZooms {
    double page = 0.0;
    double width = 0.0;
    double fourth = 0.0;
    double window = 0.0;
};

// Zoom modes as the engine viewer takes them.
enum ZoomMode : int {
    kZoomNone = 0,
    kZoomCustom = 1,
    kZoomActualSize = 2,
    kZoomFitPage = 3,
    kZoomFitWidth = 4,
    kZoomFitFourth = 5,
    kZoomFitWindow = 7,
};

struct ZoomStep {
    double zoom = 1.0;
    int mode = kZoomActualSize;
};

class CZoomLadder {
public:
    // Smallest and largest fixed levels (the smallest is the float 0.0833 widened, not 1/12).
    static double MinLevel();
    static double MaxLevel();
    // The 19 fixed levels, ascending.
    static const std::vector<double>& FixedLevels();

    // The fixed levels with each fit zoom (page, width, fourth, window, in that order) inserted
    // before the first entry strictly greater than it; a fit zoom above every entry is left out.
    static std::vector<double> Build(const FitZooms& fits);

    // One step from zoom up or down the ladder: the nearest entry strictly beyond zoom (1.0 when
    // there is none), with the mode of the fit zoom it equals, 2 for exactly 1.0, else custom.
    static ZoomStep PickStep(const std::vector<double>& ladder, const FitZooms& fits, double zoom, bool up);

    // Whether a step is possible at all: zoom in needs a ladder top above zoom, zoom out a
    // ladder bottom below it.
    static bool CanStep(const std::vector<double>& ladder, double zoom, bool up);
};
