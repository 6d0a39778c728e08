#pragma once
// A PDF file of printer sheets: every sheet is a new page on which pages of open documents are
// placed. Printing hands this file to the print system, so the sheets keep the pages' text and
// paths as vectors; a writer made with a resolution draws every placed page as an image instead.
// Sheet coordinates are points with the origin at the sheet's top-left corner, y down.

class IPD_Page;

class IPD_SheetWriter {
public:
    virtual void Release() = 0;

    // Starts a sheet of the given size in points; 0 on success.
    virtual int BeginSheet(float width, float height) = 0;

    // Draws the page (its annotations that print included), turned quarterTurns clockwise on
    // top of its own rotation, so that it fills the rectangle (x, y, width, height) exactly;
    // only what lies inside that rectangle and inside clip (when clip has an area: a poster
    // tile) reaches the sheet. 0 on success; PD_ERROR when the page cannot be read or drawn,
    // which spoils the file: the caller must give up the job.
    virtual int PlacePage(IPD_Page* page, float x, float y, float width, float height, int quarterTurns,
                          const float clip[4]) = 0;

    // A thin black line (cut marks).
    virtual int StrokeLine(float x1, float y1, float x2, float y2) = 0;

    // A thin black frame around the rectangle (page borders of several pages per sheet).
    virtual int StrokeRect(float x, float y, float width, float height) = 0;

    // Ends the current sheet; 0 on success.
    virtual int EndSheet() = 0;

    // Writes the end of the file and closes it; 0 on success. A writer released without Finish
    // leaves an unfinished file that the caller removes.
    virtual int Finish() = 0;

protected:
    virtual ~IPD_SheetWriter() = default;
};

// rasterDpi 0: the pages keep their vector content. Otherwise each placed page is rendered at
// that resolution (clamped to 72 … 1200) and drawn as an image; grey renders those images in
// shades of grey. Null when the file cannot be made.
IPD_SheetWriter* PDSDK_NewSheetWriter(const char* path, int rasterDpi, int grey);
