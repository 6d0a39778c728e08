#pragma once
// The PDF files that tests write by hand: objects numbered from 1 in order, a correct
// cross-reference table, object 1 as the catalogue.
#include <string>
#include <vector>

namespace orvend::test {

// A PDF file from numbered object bodies (object i + 1 is objects[i]) and the trailer's extra
// entries, with a correct cross-reference table. The catalogue must be object 1.
std::string BuildPdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "");
// The objects of a one-page file showing words in Helvetica whose catalogue carries an XMP
// packet (uncompressed, as most producers write it) with title as its dc:title.
std::vector<std::string> TextPageWithXmp(const std::string& words, const std::string& title);
// BuildPdf's file written to path; false when it could not be written whole.
bool WritePdf(const std::string& path, const std::vector<std::string>& objects, const std::string& trailerExtra = "");

}  // namespace orvend::test
