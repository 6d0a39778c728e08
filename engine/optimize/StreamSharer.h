#pragma once
// Internal to the engine: the optimiser's pass that stores what repeats once. Streams with the
// same dictionary and the same stored bytes (a font program, image or colour profile embedded
// again for every use) become one object that every reference points to. And a stream's own
// resource dictionary moves into an object of its own: a stream's dictionary is written as it
// is, outside the compressed object streams, and programs that draw every field or figure as a
// form often give each its own copy of a long resource list; as an object it is compressed, and
// identical ones are merged when the document is saved.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <vector>

namespace orvend::engine::optimize {

class StreamSharer {
public:
    StreamSharer(fz_context* ctx, pdf_document* doc);

    // stop is asked between objects; returns false when it ended the work early, and the
    // document must then not be saved. Throws content::MuPdfError when the document cannot be
    // read.
    bool Run(const std::function<bool()>& stop);

private:
    void LiftResources();
    // One pass: keptFor[n] becomes the first stream identical to stream n (it stays 0 when n is
    // the first of its kind); streams an earlier pass merged are passed over. Returns false when
    // stopped.
    bool FindDuplicates(std::vector<int>& keptFor, const std::function<bool()>& stop);

    fz_context* m_ctx;
    pdf_document* m_doc;
};

}  // namespace orvend::engine::optimize
