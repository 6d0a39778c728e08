#pragma once
// Finding a text on every page of a document on threads of its own, while the caller goes on
// using its document: the search reads private copies of the document (the same file opened again
// with the same password, or, when the document has changes not saved yet, a copy of it as it
// stands), one per reading thread in that thread's own MuPDF context, and never touches the
// caller's objects.
#include "engine/EngineTypes.h"
#include "engine/IPD_TextPage.h"  // PD_FindFlags

class IPD_Document;

// How a search ended (IPD_SearchSink::OnSearchEnded).
enum PD_SearchStatus : int {
    PD_SEARCH_DONE = 0,  // every page was searched
    PD_SEARCH_CANCELLED = 1,  // stopped by Cancel or Release
    PD_SEARCH_OPEN_FAILED = 2,  // the private copy could not be opened
};

// Flags of PDSDK_StartDocumentSearch besides PD_FindFlags.
enum PD_SearchFlags : int {
    // Also the comments: every annotation but popups and links whose contents hold the pattern
    // as it is (case and word bounds always count, as the search pane's comment pass has it).
    PD_SEARCH_COMMENTS = 0x100,
};

// One match: in the page's text, as IPD_TextPage's find gives it, or in a comment's contents.
struct PD_SearchHit {
    int charIndex = 0;  // text: the first character among the page's characters (as a text page
                        // numbers them); comment: -1
    const char* context = nullptr;  // text: about 30 characters from there, ending at a word's
                                    // end, UTF-8, "\r\n" between lines; comment: its whole contents
    const FloatRect* rects = nullptr;  // text: one per line the match touches, page space
    int rectCount = 0;
    int annotHandle = 0;  // comment: the annotation's handle (IPD_Annot::GetHandle), the same in
                          // the caller's document; text: 0
};

// Implemented by the caller; called on one of the search's threads, one call at a time, never on
// the caller's. Hand what it needs over to the caller's thread (a copy: the pointers are valid
// during the call only). It must not wait for the thread that releases the search.
class IPD_SearchSink {
public:
    // The matches of one page: the text's in reading order, then the comments' in the page's
    // order. Pages come in ascending order; pages without a match are not reported.
    virtual void OnPageMatches(int pageIndex, const PD_SearchHit* hits, int count) = 0;
    // Last call of the search, with a PD_SearchStatus.
    virtual void OnSearchEnded(int status) = 0;

protected:
    ~IPD_SearchSink() = default;
};

// A running or ended search, released with Release. It holds nothing of the caller's document,
// which may be released or changed while the search runs.
class IPD_DocumentSearch {
public:
    // Stops the search when it still runs, waits until its thread has ended, frees it.
    virtual void Release() = 0;
    // Asks the search to stop: it checks before each page and before each match it reports.
    // May be called from any thread.
    virtual void Cancel() = 0;
    // Waits until the search has ended (OnSearchEnded has returned).
    virtual void Wait() = 0;
    // 1 until OnSearchEnded has returned.
    virtual int IsRunning() = 0;

protected:
    ~IPD_DocumentSearch() = default;
};

// Starts finding pattern (UTF-8; white space matches any white space, line ends included) with
// PD_FindFlags and PD_SearchFlags on every page of document, reporting to sink. Call it on the document's thread:
// a document with changes not saved yet is copied here, before the search thread starts. Null
// (nothing started) for an empty pattern, a null sink or when nothing is open.
IPD_DocumentSearch* PDSDK_StartDocumentSearch(IPD_Document* document, const char* pattern, int flags,
                                              IPD_SearchSink* sink);
