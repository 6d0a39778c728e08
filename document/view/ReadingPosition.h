#pragma once
// Where the user stopped reading a file: the record the page view writes when it closes and the
// check it makes before going back there when the file is shown again.
#include "services/ViewHistoryItem.h"

#include <QString>

class CViewHistoryList;

// A position the view can go to: page, left and top edge in page space, zoom and page layout.
struct ReadingPlace {
    int page = 0;
    float x = 0.0f;
    float y = 0.0f;
    float zoom = 1.0f;
    int layoutMode = 0;
    int layoutFlag = 1;
};

class CReadingPosition {
public:
    explicit CReadingPosition(CViewHistoryList& history) : m_history(history) {}

    // Records the place under the document's path, replacing an older record of that path.
    // A document without a path (new, never saved) stores nothing: every unsaved document
    // would share the empty path and reopen each other's place.
    void Store(const QString& path, const ReadingPlace& place);

    // The stored place of path when it can still be shown in a document of pageCount pages:
    // a negative page is raised to 0; a page at or beyond the end (the file shrank since) gives
    // no place, so that the view falls back to its default. False without a usable record.
    bool Lookup(const QString& path, int pageCount, ReadingPlace* place) const;

private:
    CViewHistoryList& m_history;
};
