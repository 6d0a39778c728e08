#pragma once
// The work of the image export, run on a worker thread: every page of a PDF rendered (at 96 dots
// per inch in the dialogs) and written as <base>_Page<n><extension> into the export's folder. A
// page is written on a second thread while the next one is drawn: two pages are held in memory
// at most.
#include <QString>

#include <atomic>
#include <functional>

struct CPdfToImageJob {
    QString source;  // the PDF
    QString password;  // its open password, "" for none
    QString folder;  // the folder the images go into (made beforehand)
    QString base;  // the PDF's name without its extension
    int format = 2;  // CPageImageWriter::Format
    int dpi = 96;  // the dialogs' resolution; the benchmark asks for others
};

struct CPdfToImageResult {
    bool loaded = false;  // the PDF could be opened
    bool cancelled = false;
    int pageCount = 0;
    int written = 0;  // images written
    int failed = 0;  // pages that could not be rendered or written
};

class CPdfToImageExport {
public:
    // The image file of page number (from 1).
    static QString ImagePath(const CPdfToImageJob& job, int pageNumber);
    // Page width or height in pixels at dpi dots per inch.
    static int Pixels(float points, int dpi = 96);

    // Renders and writes every page; stops before the next page once cancel is set (a page drawn
    // when it is seen is not written). progress is called on the calling thread after each page
    // is written, or has failed, in the pages' order, with its number and the page count.
    static CPdfToImageResult Run(const CPdfToImageJob& job, const std::atomic<bool>& cancel,
                                 const std::function<void(int page, int count)>& progress);
};
