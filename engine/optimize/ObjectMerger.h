#pragma once
// Internal to the engine: the optimiser's pass that makes identical objects other than streams
// one object (thousands of link annotations' structure elements, borders and actions written
// alike). MuPDF's writer can merge them too (garbage level 3), but it compares every object with
// every one before it: a file of 65,000 objects took it 100 s of CPU, and it cannot be stopped
// inside. Here each object's printed form is hashed, so the pass is linear in the objects, and
// the caller's stop is asked as it goes.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <vector>

namespace orvend::engine::optimize {

class ObjectMerger {
public:
    ObjectMerger(fz_context* ctx, pdf_document* doc);

    // Merges until nothing more is identical (a few passes: objects that named merged ones may
    // be identical in turn). stop is asked between objects; returns false when it ended the
    // pass early, and the document must then not be saved. Throws content::MuPdfError when the
    // document cannot be read.
    bool Run(const std::function<bool()>& stop);
    // How many objects the last Run merged into others.
    int Merged() const { return m_merged; }

private:
    // One pass: keptFor[n] becomes the first object identical to n (it stays 0 when n is the
    // first of its kind); objects an earlier pass merged are passed over. Returns false when
    // stopped.
    bool FindDuplicates(std::vector<int>& keptFor, const std::function<bool()>& stop);

    fz_context* m_ctx;
    pdf_document* m_doc;
    int m_merged = 0;
};

}  // namespace orvend::engine::optimize
