#pragma once
// OCR of a page without text: the tesseract program (its simplified Chinese model, which reads the digits and Latin letters of tax ids too) reads a grey
// page image and reports its words with their boxes. It runs as a child process with a fixed
// argument list (no shell), a time limit and one thread.
#include <cstdint>
#include <vector>

#include "engine/fapiao/FapiaoLayout.h"

namespace orvend::engine::fapiao {

// The words tesseract finds in an 8-bit grey image, in pixel coordinates. Empty when the
// program is missing, fails or runs over timeoutSeconds.
std::vector<TextPiece> OcrWords(const uint8_t* grey, int width, int height, int timeoutSeconds);

}  // namespace orvend::engine::fapiao
