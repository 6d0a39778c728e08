#pragma once
// The pages a page-design element goes on: zero-based first and last page (−1 and −1 for the
// whole document) and whether pages with odd and with even page numbers are among them.
struct PageRange {
    int start = -1;
    int end = -1;
    int odd = 1;
    int even = 1;
    bool operator==(const PageRange&) const = default;
};
