#pragma once
// What every pane of a document tab's navigation panel works with: the document, the page view
// beside the panel (null in a page organiser without one) and the host.
#include "document/model/OrvendPDFDoc.h"

class IHost;
class COrvEdt_PDFView;

struct CNavContext {
    COrvendPDFDoc* document = nullptr;
    COrvEdt_PDFView* pageView = nullptr;
    IHost* host = nullptr;
};
