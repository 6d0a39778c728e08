#pragma once
// Whether a PDF has text that a conversion to Word, Excel or text can take over. A scan is
// pictures of text only: such a file converts to an empty result, and only text recognition
// reads it.
#include <QString>

#include <atomic>

namespace PdfTextProbe {

enum Result {
    kHasText,  // some page holds a character that is not a space
    kNoText,  // every page was read and none holds one
    kUnknown,  // the file could not be read: the service says why
};

// Reads the pages of path (no password) until one holds text; stops early when cancelled.
Result Probe(const QString& path, const std::atomic<bool>* cancelled = nullptr);

}  // namespace PdfTextProbe
