/*
 * Merges the current fit zooms into a copy of the fixed levels and finds the neighbouring entry
 * for one zoom step. A caller builds the ladder first and passes it on together with the same fit
 * zooms, because the mode of the chosen entry is found by exact comparison with them. Between
 * calls nothing is kept but the fixed table.
 */
#include "document/view/ZoomLadder.h"

#include <algorithm>

namespace {

// Three levels are single-precision values widened to double; comparisons use those exact values.
std::vector<double> MakeFixedLevels()
{
    return {static_cast<double>(0.0833f),
            0.125,
            0.25,
            static_cast<double>(0.3333f),
            0.5,
            static_cast<double>(0.6667f),
            0.75,
            1.0,
            1.25,
            1.5,
            2.0,
            3.0,
            4.0,
            6.0,
            8.0,
            12.0,
            16.0,
            32.0,
            64.0};
}

void InsertFitZoom(std::vector<double>& ladder, double fit)
{
    // Before the first strictly greater entry: after any equal ones. Above the top: left out.
    auto greater = std::upper_bound(ladder.begin(), ladder.end(), fit);
    // A fit of 0.05 goes in front and becomes the new bottom; 70 is dropped, and so is exactly 64,
    // which the ladder already holds.
    if (greater != ladder.end())
        ladder.insert(greater, fit);
}

// The order of the tests settles ties: a width fit of exactly 1.0 reports fit width, not actual
// size.
int ModeOfZoom(double zoom, const FitZooms& fits)
{
    if (zoom == fits.page)
        return kZoomFitPage;
    if (zoom == fits.width)
        return kZoomFitWidth;
    if (zoom == fits.fourth)
        return kZoomFitFourth;
    if (zoom == fits.window)
        return kZoomFitWindow;
    if (zoom == 1.0)
        return kZoomActualSize;
    return kZoomCustom;
}

}  // namespace

const std::vector<double>& CZoomLadder::FixedLevels()
{
    static const std::vector<double> levels = MakeFixedLevels();
    return levels;
}

double CZoomLadder::MinLevel()
{
    return FixedLevels().front();
}

double CZoomLadder::MaxLevel()
{
    return FixedLevels().back();
}

std::vector<double> CZoomLadder::Build(const FitZooms& fits)
{
    std::vector<double> ladder = FixedLevels();
    for (double fit : {fits.page, fits.width, fits.fourth, fits.window})
        InsertFitZoom(ladder, fit);
    return ladder;
}

bool CZoomLadder::CanStep(const std::vector<double>& ladder, double zoom, bool up)
{
    if (ladder.empty())
        return false;
    return up ? ladder.back() > zoom : zoom > ladder.front();
}

ZoomStep CZoomLadder::PickStep(const std::vector<double>& ladder, const FitZooms& fits, double zoom, bool up)
{
    // Stays when nothing lies beyond zoom, so a step up from 64 would land on 1.0; CanStep returns
    // false there.
    double chosen = 1.0;
    if (up) {
        auto it = std::find_if(ladder.begin(), ladder.end(), [zoom](double v) { return v > zoom; });
        if (it != ladder.end())
            chosen = *it;
    } else {
        // Searched from the top down so that the first smaller entry is the nearest; the strict
        // comparison passes over duplicates equal to zoom.
        auto it = std::find_if(ladder.rbegin(), ladder.rend(), [zoom](double v) { return v < zoom; });
        if (it != ladder.rend())
            chosen = *it;
    }
    return ZoomStep{chosen, ModeOfZoom(chosen, fits)};
}
