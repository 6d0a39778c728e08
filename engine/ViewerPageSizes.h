#pragma once
// Internal to the engine: the sizes of every page of a document, read from the page tree (the
// page dictionaries' boxes and /Rotate) without loading any page or its content.
#include <vector>

#include "engine/ViewerLayout.h"

class IPD_Document;

namespace orvend::engine {

class ViewerPageSizes {
public:
    // One entry per page; empty without a document. A page whose dictionary cannot be read gets
    // the US Letter size, as readers show it.
    static std::vector<PageGeometry> Read(IPD_Document* document);
};

}  // namespace orvend::engine
