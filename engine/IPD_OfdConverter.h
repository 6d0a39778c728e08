#pragma once
// The OFD converter: turns an OFD package (GB/T 33190) into a PDF file that the engine can load.
//
//     IPD_OfdConverter* converter = PDSDK_NewOfdConverter();   // prepare
//     int result = converter->Convert("in.ofd", "out.pdf");     // once per file
//     converter->Release();                                     // release
//
// The package is read without extracting anything: no file other than the PDF (and a private
// folder for embedded fonts, removed before Convert returns) is ever written. What it draws and
// what it leaves out is described in docs/conversion.md.

enum PD_OfdResult {
    PD_OFD_OK = 0,
    PD_OFD_CANNOT_OPEN = 1,  // missing file or not a zip archive
    PD_OFD_NOT_OFD = 2,  // no OFD.xml, or it names no document
    PD_OFD_UNSAFE = 3,  // entry names that leave the package, sizes beyond the limits
    PD_OFD_DAMAGED = 4,  // a named part is missing or unreadable, nesting without end
    PD_OFD_NO_PAGES = 5,  // a document without a page
    PD_OFD_WRITE_FAILED = 6,  // the PDF could not be written
    PD_OFD_ENGINE = 7,  // the engine is not loaded
    PD_OFD_CANCELLED = 8,  // the progress asked to stop
};

// Asked before each page and while the PDF is written, on the converting thread.
class IPD_OfdProgress {
public:
    // done of count pages written so far; false stops the conversion (PD_OFD_CANCELLED).
    virtual bool OnPage(int done, int count) = 0;

protected:
    virtual ~IPD_OfdProgress() = default;
};

class IPD_OfdConverter {
public:
    virtual void Release() = 0;
    // Converts the package at ofdPath (UTF-8) into a PDF at pdfPath. Returns a PD_OfdResult; on
    // any failure nothing is left at pdfPath. The whole conversion is held to the time and memory
    // bounds of a file (PDSDK_SetWorkBounds); over them it ends with PD_OFD_UNSAFE.
    virtual int Convert(const char* ofdPath, const char* pdfPath) = 0;
    // The progress the next conversions report to; null for none. It must outlive them.
    virtual void SetProgress(IPD_OfdProgress* progress) = 0;
    // A short English account of the last failure, for logs and tests; "" after success.
    virtual const char* GetLastError() = 0;

protected:
    virtual ~IPD_OfdConverter() = default;
};

// A converter for the calling thread; null when the engine is not loaded.
IPD_OfdConverter* PDSDK_NewOfdConverter();
