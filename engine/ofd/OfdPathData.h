#pragma once
// Internal to the engine: the numbers of OFD attributes and the path language of AbbreviatedData
// (S/M move, L line, Q quadratic, B cubic, A elliptical arc, C close), written as PDF path
// operators in the same coordinates.
#include <string>
#include <vector>

namespace orvend::engine::ofd {

// The numbers of a space-separated attribute; text that is no number ends the list.
std::vector<double> ParseNumbers(const std::string& text);

// The DeltaX/DeltaY list: numbers, and "g N v" for N copies of v (N bounded by `limit`).
std::vector<double> ParseDeltas(const std::string& text, size_t limit);

// A number written for a content stream (no exponent, trailing zeros dropped).
std::string PdfNumber(double value);

// The PDF operators (m, l, c, h) of a path; the quadratic and arc segments become cubics.
// Unknown commands end the path where they stand.
std::string PathToPdf(const std::string& abbreviated);

}  // namespace orvend::engine::ofd
