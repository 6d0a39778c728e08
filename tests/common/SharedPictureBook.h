#pragma once
// A fixture for what edits and their undoing leave in saved files: three pages of 300 × 200
// points sharing one resource dictionary with a 30 KB picture of noise (Flate cannot shrink it,
// so a second copy shows in the file's size); the first page has a square annotation with its
// appearance.
#include <string>

namespace orvend::test {

// The file's bytes.
std::string SharedPictureBook();

}  // namespace orvend::test
