#!/usr/bin/env python3
"""Live bytes of a heaptrack flame graph (bench/live_heap.sh) by what holds them.

    bench/live_heap_buckets.py OUT.fg [OUT2.fg ...]

Each line of the flame graph is a stack (frames joined by ';') and its live bytes. The objects
MuPDF parsed into a document handle's cross-reference table are the stacks through
pdf_cache_object or pdf_load_obj_stm; they are split by handle (the recording thread's stacks run
through ViewerPageRecorder, the others are the document's own handle) and by what parsed them:
opening (the page count read at opening), the page tree walk of a page look-up
(pdf_lookup_page_loc), the far page sizes (ViewerPageSizes), the rest (a page's resources,
content streams, fonts, annotations). Figures in kB (1000 bytes), the whole in MB.
"""
import collections
import sys


def buckets(path):
    held = collections.Counter()
    for line in open(path, encoding="utf-8", errors="replace"):
        stack, _, cost = line.rstrip("\n").rpartition(" ")
        if not cost.isdigit():
            continue
        cost = int(cost)
        frames = stack.split(";")
        held["all"] += cost
        if any("ViewerRenderWorkers::Draw" in f for f in frames):
            held["drawn pieces"] += cost
        if any("IsOverText" in f for f in frames):
            held["text under the pointer"] += cost
        if not any("pdf_cache_object" in f or "pdf_load_obj_stm" in f for f in frames):
            continue
        handle = "recorder" if any("ViewerPageRecorder" in f for f in frames) else "document"
        if any("BoundDeclaredPageCount" in f or "DocumentImpl::OpenFile" in f for f in frames):
            what = "opening"
        elif any("pdf_lookup_page_loc" in f for f in frames):
            what = "page look-up"
        elif any("ViewerPageSizes" in f for f in frames):
            what = "page sizes"
        else:
            what = "rest"
        held[f"parsed, {handle}: {what}"] += cost
    return held


def main():
    for path in sys.argv[1:]:
        held = buckets(path)
        print(path)
        print(f"  all: {held.pop('all', 0) / 1e6:.2f} MB")
        for key in sorted(held):
            print(f"  {key}: {held[key] / 1e3:.1f} kB")


if __name__ == "__main__":
    main()
