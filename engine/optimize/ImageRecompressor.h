#pragma once
// Internal to the engine: the optimiser's image pass. It finds the image XObjects that pages and
// the forms they draw use, and scales down and re-encodes those stored at more than the target
// resolution, in place in the MuPDF document.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <map>
#include <set>

namespace orvend::engine::optimize {

struct ImageTarget {
    int dpi = 150;  // pixels per inch that are kept
    int quality = 70;  // JPEG quality of photographs
};

class ImageRecompressor {
public:
    // step(done, total) is called before each image; false stops the pass.
    using Step = std::function<bool(int done, int total)>;

    ImageRecompressor(fz_context* ctx, pdf_document* doc, ImageTarget target);

    // Returns false when step asked to stop (the document is then half done: do not save it).
    bool Run(const Step& step);
    int Replaced() const { return m_replaced; }

private:
    void CollectPages();
    void CollectResources(pdf_obj* resources, float pageInches);
    bool Recompress(int number, float pageInches);

    fz_context* m_ctx;
    pdf_document* m_doc;
    ImageTarget m_target;
    // Image object number -> the longest side of the largest page it is drawn on, in inches: no
    // image is drawn usefully larger than its page, so that bounds the pixels it needs.
    std::map<int, float> m_images;
    std::set<int> m_visitedForms;
    int m_replaced = 0;
};

}  // namespace orvend::engine::optimize
