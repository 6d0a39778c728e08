#pragma once
// A page recorded ahead of its viewer. A program that opens a file while its windows are still
// being made records the page it will show first on the same thread, right after opening; the
// first viewer of that document (not a thumbnail viewer) then takes the recording instead of
// recording the page again, so the page's pieces can be drawn as soon as the view has a size.
class IPD_Document;

// Records the page's content and annotations within the page work bounds (AbortPageWork stops
// it). PD_OK when recorded; the document keeps the recording until a viewer takes it or the
// document changes (it is dropped when the document is edited, closed or reopened).
int PDSDK_RecordPageAhead(IPD_Document* document, int pageIndex);
