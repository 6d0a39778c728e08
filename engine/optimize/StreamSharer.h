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

#include <map>

namespace orvend::engine::optimize {

class StreamSharer {
public:
    StreamSharer(fz_context* ctx, pdf_document* doc);

    // Returns how many streams were merged into others. Throws content::MuPdfError when the
    // document cannot be read.
    int Run();

private:
    void LiftResources();
    // One pass: the later of two identical streams maps to the first.
    std::map<int, int> FindDuplicates();
    void Redirect(const std::map<int, int>& duplicates);

    fz_context* m_ctx;
    pdf_document* m_doc;
};

}  // namespace orvend::engine::optimize
