#pragma once
// Helpers of the organiser, annotation and snapshot tests: documents whose pages are told apart
// by their widths, page order and handles, saving with a check by qpdf, and rendering a page
// with its annotations.
#include <string>
#include <vector>

#include "engine/PDSDK.h"
#include "tests/engine/DocumentTestSupport.h"
#include "tests/engine/RenderFixtures.h"

namespace orvend::test {

// Writes count pages of width firstWidth + i (height 100), each with a filled box, to path and
// loads it.
DocumentPtr LoadMarkedDocument(const std::string& path, int count, int firstWidth, bool squareAnnotations = false);

// The page widths in order (the marker of each page).
std::vector<int> PageWidths(IPD_Document* document);
// The page handles in order.
std::vector<int> PageHandles(IPD_Document* document);

// Saves the document to path (compressed, unused objects dropped), checks it with qpdf and
// loads it again into a new document.
DocumentPtr SaveCheckAndReload(IPD_Document* document, const std::string& path);

// The page at index drawn with its annotations at 1 pixel per point (white ground).
EngineRef<IPD_DIBitmap> RenderPageWithAnnots(IPD_Document* document, int index);

}  // namespace orvend::test
