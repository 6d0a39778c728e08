#pragma once
// The chosen pages of the page commands as text: 1-based page numbers and ranges, each followed
// by a comma ("1-3,5,"), and the runs that text stands for.
#include <QList>
#include <QString>

struct PageRun {
    int start = 0;  // zero-based
    int count = 0;
    bool operator==(const PageRun& other) const { return start == other.start && count == other.count; }
};

namespace PageRuns {

// The text of a selection (zero-based indexes in any order, duplicates allowed): ascending runs
// joined, every entry ending in a comma. An empty selection gives the focused page alone, or ""
// without one (focused < 0).
QString BuildSelectedPagesText(const QList<int>& selection, int focused);

// The runs of a text as typed: tokens "a" and "a-b" each ended by a comma; text after the last
// comma is ignored, and a text that starts with a comma gives nothing.
QList<PageRun> ParsePageRuns(const QString& text);

// A range typed in a dialog made ready for ParsePageRuns: leading and trailing "-" and "," off,
// one "," added.
QString TrimRange(const QString& text);

// Every page the runs name, kept only when inside 0 … pageCount − 1, ascending, each once.
QList<int> NormalisedPages(const QList<PageRun>& runs, int pageCount);

// Ascending pages as runs of consecutive pages, the highest run first: deleting them in this
// order never moves a page that is still to be deleted.
QList<PageRun> RunsFromHighest(const QList<int>& ascendingPages);

}  // namespace PageRuns
