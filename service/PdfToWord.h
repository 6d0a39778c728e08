#pragma once
// PDF to a Word document (.docx) written by this service: each page of the PDF a page of the
// document, of its size, holding the page's paragraphs in reading order with their font sizes,
// bold and italic and the page's vertical gaps, and its pictures (WordPageLayout, DocxWriter). Runs
// in the conversion's child process.
#include <functional>
#include <string>

namespace PdfToWord {

// Converts input into the .docx output; progress(done, total) after each page. Pages whose fonts
// give no Unicode are read by Tesseract (isolated as the service's outside converters are), up to
// slots pages at once. Returns 0, or an exit status with the message in error.
int Run(const std::string& input, const std::string& output, bool isolate, int slots,
        const std::function<void(int, int)>& progress, std::string& error);

} // namespace PdfToWord
