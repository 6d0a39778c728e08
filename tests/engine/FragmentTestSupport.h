#pragma once
// Helpers of the font and paragraph tests: write a text fragment into a page with plain MuPDF
// (content appended, fonts bound in the page's resources), and read a saved file back with the
// command-line tools other readers would be checked with.
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::test {

// Appends the fragment to the content of the document's page as a new content stream (its fonts
// named in the page's own /Resources). False when a font cannot be written.
bool AppendFragment(IPD_Document* document, int pageIndex, const engine::TextFragment& fragment);

// Saves the document with the program's own save flags (compressed streams, fonts and images).
bool SaveDocument(IPD_Document* document, const std::string& path);

// The text `mutool draw -F txt` extracts from the file's pages (white space as it prints it).
std::string MutoolText(const std::string& path);
// Exit code of `qpdf --check`.
int QpdfCheck(const std::string& path);
size_t FileSize(const std::string& path);

// A new document of one blank 612 x 792 page.
DocumentPtr NewBlankDocument();

// Code points of UTF-8 text.
std::u32string Utf32(const std::string& utf8);

}  // namespace orvend::test
