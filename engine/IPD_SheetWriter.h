#pragma once
// A PDF file of printer sheets: every sheet is a new page on which pages of open documents are
// placed. Printing hands this file to the print system, so the sheets keep the pages' text and
// paths as vectors; a writer made with a resolution draws every placed page as an image instead.
// Sheet coordinates are points with the origin at the sheet's top-left corner, y down.

class IPD_Page;

// What of a page reaches the paper besides its own content (annotations and form fields).
enum PD_PrintWhat : int {
    PD_PRINT_DOCUMENT = 0,  // the page and the annotations that belong to it: links, form fields, media, marks
    PD_PRINT_DOCUMENT_AND_MARKUPS = 1,  // also every markup (highlights, shapes, stamps, ink …)
    PD_PRINT_DOCUMENT_AND_STAMPS = 2,  // the page's own annotations and stamps
    PD_PRINT_FORM_FIELDS_ONLY = 3,  // the form fields alone, without the page's content
};

// Whether an annotation of that kind (PD_AnnotKind) and those flags (PD_AnnotFlags) prints
// under what (PD_PrintWhat). Only annotations with the print flag and without the hidden flag
// print; sticky notes never do.
bool PD_ShouldPrintAnnot(int kind, int flags, int what);

class IPD_Document;

// A new read-only descriptor of the file the document was read from, when that file handed to a
// printer as it is prints what sheets of its pages at their own size would: the document shows
// its file (no unsaved change, read from the file and not from memory, not encrypted, not
// repaired, the file as long as when it was opened), has no layers, and none of its pages is
// turned, cut by a crop box, scaled by a user unit or carries an annotation marked to print. -1
// otherwise, and always for PD_PRINT_FORM_FIELDS_ONLY. The caller closes the descriptor.
int PDSDK_OpenFileToPrintAsIs(IPD_Document* document, int what);

class IPD_SheetPicture;

// Told of each band of a sheet drawn as images, on the thread that writes it (band from 1).
class IPD_BandSink {
public:
    virtual void OnBand(int band, int count) = 0;

protected:
    ~IPD_BandSink() = default;
};

class IPD_SheetWriter {
public:
    virtual void Release() = 0;

    // What the next placed pages bring with them; PD_PRINT_DOCUMENT_AND_MARKUPS until set. An
    // unknown value counts as PD_PRINT_DOCUMENT.
    virtual void SetPrintWhat(int what) = 0;

    // Starts a sheet of the given size in points; 0 on success.
    virtual int BeginSheet(float width, float height) = 0;

    // Draws the page (the annotations that print under SetPrintWhat included), turned quarterTurns clockwise on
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

    // A line of black text (a poster tile's label) whose baseline starts at (x, y), size in
    // points; characters the built-in face lacks come from the engine's fallback faces.
    virtual int DrawText(float x, float y, float size, const char* utf8) = 0;

    // Ends the current sheet; 0 on success. Ending a sheet that was not begun, or twice, is an
    // error and changes nothing.
    virtual int EndSheet() = 0;

    // Writes a recorded sheet as one sheet of its size: pages (the placed pages, recorded by a
    // recorder) as vectors, or, for a writer made with a resolution, as images drawn in bands of
    // at most 1024 rows across the sheet, each band reported to sink (may be null); then overlay
    // (borders, marks, labels; may be null) as vectors on top. The pictures stay the caller's. 0
    // on success; PD_ERROR when it failed or was stopped (the sheet is then spoilt).
    virtual int WriteRecorded(IPD_SheetPicture* pages, IPD_SheetPicture* overlay, IPD_BandSink* sink) = 0;

    // May be called from any thread: a WriteRecorded under way ends within its band, and every
    // later one fails.
    virtual void Stop() = 0;

    // Writes the end of the file and closes it; 0 on success. A writer released without Finish
    // leaves an unfinished file that the caller removes. A second Finish is an error and changes
    // nothing.
    virtual int Finish() = 0;

protected:
    virtual ~IPD_SheetWriter() = default;
};

// rasterDpi 0: the pages keep their vector content. Otherwise each placed page is rendered at
// that resolution (clamped to 72 … 1200) and drawn as an image; grey renders those images in
// shades of grey. Null when the file cannot be made.
IPD_SheetWriter* PDSDK_NewSheetWriter(const char* path, int rasterDpi, int grey);

// One sheet recorded for drawing later, on any thread: the print preview records a sheet on the
// thread that owns the document and draws it into pixels on a thread of its own.
class IPD_SheetPicture {
public:
    virtual void Release() = 0;

    // The sheet's size in points.
    virtual float Width() const = 0;
    virtual float Height() const = 0;

    // Draws the sheet, zoom pixels a point, over white into 32-bit pixels (B, G, R, A in memory
    // order, A opaque); grey draws it in shades of grey, as a grey print looks. 0 on success;
    // PD_ERROR when it was stopped or failed (the pixels hold what was drawn by then).
    virtual int Draw(float zoom, int grey, unsigned char* pixels, int width, int height, int stride) = 0;

    // May be called from any thread: a Draw under way, or the next one, ends soon.
    virtual void Stop() = 0;

protected:
    virtual ~IPD_SheetPicture() = default;
};

// A sheet writer that records instead of writing a file: after EndSheet, TakeSheet hands out
// the sheet just ended (the caller releases it). Finish has nothing to write.
class IPD_SheetRecorder : public IPD_SheetWriter {
public:
    // The last ended sheet, once; null when there is none.
    virtual IPD_SheetPicture* TakeSheet() = 0;

protected:
    ~IPD_SheetRecorder() override = default;
};

IPD_SheetRecorder* PDSDK_NewSheetRecorder();
