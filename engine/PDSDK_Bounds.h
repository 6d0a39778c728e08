#pragma once
// Bounds on the engine's work with one page and with opening one file.
//
// A hostile or broken file can ask for minutes of work or gigabytes of memory for one page (a
// decompression bomb, forms drawing forms a billion times) or for opening (repairing a huge file
// of zeros). Each piece of such work runs within a time and a memory bound; work over its bound
// stops and says so (PD_OVER_BOUND from a page call, PD_LOAD_OVER_BOUND from Load), so the caller
// can mark the page and go on.
//
// File work is the optimiser's run over a file and the OFD converter's over a package: the
// same bounds for the whole file, so that a hostile file ends in bounded time and memory.
//
// Page work is a page's recording (IPD_Page::Parse, the viewer's recording), its rendering
// (IPD_RenderContext::Render, the progressive renderer, the viewer's pieces) and its text
// extraction (IPD_TextPage::Load). Memory counts what MuPDF holds for that work on its thread
// (decoded images, display lists, glyphs), not the caller's bitmaps.

// Zero in any field means "no bound".
struct PD_WorkBounds {
    // The longest one page's work may run.
    int pageMilliseconds = 20000;
    // The most memory one page's work may hold at once, in MiB.
    int pageMegabytes = 1024;
    // The longest opening a file may take, repair and the page-tree check included.
    int openMilliseconds = 30000;
    // The most memory opening a file may hold at once, in MiB.
    int openMegabytes = 1024;
    // The longest the work with a whole file may run (optimising it, converting an OFD package).
    int fileMilliseconds = 300000;
    // The most memory the work with a whole file may hold at once, in MiB.
    int fileMegabytes = 1536;
};

// Sets the bounds for work that starts from now on (null: the defaults above); negative fields
// count as zero. Any thread, any time; work already running keeps the bounds it started with.
void PDSDK_SetWorkBounds(const PD_WorkBounds* bounds);

// The bounds in force.
PD_WorkBounds PDSDK_GetWorkBounds();
