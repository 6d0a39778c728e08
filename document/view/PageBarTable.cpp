/*
 * Holds the page bar's rows and the zoom factors, and converts between zoom commands and factors
 * by position, so the command ids must run consecutively in the order of the factors.
 */
#include "document/view/PageBarTable.h"

#include "contracts/CommandIds.h"

const std::array<CCommandRow, kPageBarRowCount> kPageBarRows = {{
    {cmd::kPageBarTwoPages, 0, 34247, "MainToolPane\\Zoom\\TwoPages.pdf"},
    {cmd::kFitMenu, 0, 33064, "MainToolPane\\Zoom\\Actual.pdf"},
    {cmd::kZoomBox, 0, 33067, ""},
    {cmd::kZoomOut, 0, 33066, "MainToolPane\\Zoom\\ZoomOut.pdf"},
    {cmd::kZoomIn, 0, 33065, "MainToolPane\\Zoom\\ZoomIn.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kPreviousPage, 0, 33068, "MainToolPane\\Basic\\prevpage.pdf"},
    {cmd::kNextPage, 0, 33069, "MainToolPane\\Basic\\nextpage.pdf"},
    {cmd::kPageBox, 0, 33070, ""},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kToolHand, 0, 33071, "MainToolPane\\Basic\\handtool.pdf"},
    {cmd::kToolSelectText, 0, 33072, "MainToolPane\\Basic\\selecttext.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kPageBarPin, 0, 34248, "MainToolPane\\Nail.pdf"},
}};

const std::array<float, kZoomFactorCount> kZoomFactors = {
    0.01f, 0.05f, 0.1f, 0.15f, 0.25f, 0.33f, 0.5f,  0.75f, 1.0f,  1.25f, 1.5f,
    2.0f,  3.0f,  4.0f, 6.0f,  8.0f,  12.0f, 16.0f, 24.0f, 32.0f, 64.0f,
};

bool ZoomFactorOfCommand(unsigned command, float* factor)
{
    // The range test keeps the index inside the table; a command outside it leaves factor
    // unwritten.
    if (command < cmd::kZoomFactorFirst || command > cmd::kZoomFactorLast)
        return false;
    *factor = kZoomFactors[command - cmd::kZoomFactorFirst];
    return true;
}

unsigned ZoomCommandOfFactor(float zoom)
{
    // Only an exact float matches: 1.0f is at index 8 and gives the first zoom command plus 8,
    // while 1.1f gives 0.
    for (int i = 0; i < kZoomFactorCount; ++i)
        if (kZoomFactors[static_cast<size_t>(i)] == zoom)
            return cmd::kZoomFactorFirst + static_cast<unsigned>(i);
    return 0;
}
