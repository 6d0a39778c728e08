#pragma once
// OCR of a PDF into a searchable PDF: every page is rendered through our engine (or a scan's own
// JPEG is taken) and read by Tesseract. A page without text of its own keeps its content as it is
// under the invisible text Tesseract read; a page with text becomes Tesseract's picture of it with
// the text laid over it.
#include <functional>
#include <string>

class IPD_Page;

namespace OcrConverter {

// The Tesseract language codes for the request's comma-terminated language names
// ("English,ChinesePRC,"), in the request's order, without repeats; names it does not know are
// left out.
std::string TesseractLanguages(const std::string& names);

// The codes ("eng+chi_sim") of the request's language names (English and Simplified Chinese when
// names is empty) that the machine's Tesseract has data for; empty when it has none of them.
std::string UsableLanguages(const std::string& tesseract, const std::string& folder, bool isolate,
                            const std::string& names);

// Renders the page as shown into a PPM picture for Tesseract, at 300 dpi (less for pages over 40
// inches); the resolution used goes to dpi. False when it could not.
bool RenderPage(IPD_Page* page, const std::string& path, int& dpi);

// Converts input (a PDF) into output. languages: the request's names; empty or none installed
// gives a clear failure. Up to slots pages are read at once, each by a Tesseract of one thread:
// its default of a thread per core makes one page on a busy machine many times slower.
// Returns 0, or an exit status with the message in error.
int Run(const std::string& input, const std::string& output, const std::string& languages, bool isolate, int slots,
        const std::function<void(int, int)>& progress, std::string& error);

} // namespace OcrConverter
