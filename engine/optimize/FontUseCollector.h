#pragma once
// Internal to the engine: which codes of which fonts a document shows. Every page's content, its
// annotations' appearances (every state), and every form, tiling pattern, soft mask and Type3
// glyph their resources name are read through MuPDF's content interpreter with all optional
// content shown; the codes of every text operator are decoded through the font's encoding.
// Resources are followed whether or not an operator draws them, so the answer may hold more than
// is drawn, never less.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace orvend::engine::optimize {

class FontUseCollector {
public:
    struct Use {
        pdf_font_desc* desc = nullptr;  // as MuPDF loaded it; null when it could not be loaded
        std::set<int> cids;  // the character ids its codes decode to
        bool tried = false;
        int number = 0;  // the dictionary's object number; 0 when some resources hold it directly
    };

    FontUseCollector(fz_context* ctx, pdf_document* doc);
    ~FontUseCollector();
    FontUseCollector(const FontUseCollector&) = delete;
    FontUseCollector& operator=(const FontUseCollector&) = delete;

    // step(done, total) is called before each page; false stops the reading.
    using Step = std::function<bool(int done, int total)>;

    // Reads the whole document; false when step asked to stop. Throws content::MuPdfError when a
    // page cannot be found.
    bool Collect(const Step& step);

    // Font dictionaries (resolved objects) that text uses, with what it uses of them.
    const std::map<pdf_obj*, Use>& Uses() const { return m_uses; }
    // Font dictionaries that must stay whole: the form's default resources and the fonts of
    // fields that take new text.
    const std::set<pdf_obj*>& Kept() const { return m_kept; }
    // The resource dictionaries streams were read with: a font they hold that no text shows is
    // shown by nothing.
    const std::set<pdf_obj*>& ReadResources() const { return m_visitedResources; }
    // Text was shown with no font set in its own stream (a form drawn with its caller's font),
    // or a text operator could not be followed: no font can be cut safely.
    bool Unsure() const { return m_unsure; }

    // The interpreter's callbacks.
    void SelectFont(const char* name);
    void ShowText(const unsigned char* bytes, size_t length);
    void ShowArray(pdf_obj* array);
    void Save() { m_fontStack.push_back(m_fontStack.back()); }
    void Restore();
    void MarkUnsure() { m_unsure = true; }

private:
    void CollectPage(int index);
    void CollectAnnotation(pdf_obj* annot, pdf_obj* pageResources);
    void CollectFormFields();
    void ReadStream(pdf_obj* stream, pdf_obj* resources);
    void ReadPending();
    void VisitResources(pdf_obj* resources);
    void Queue(pdf_obj* stream, pdf_obj* inheritedResources);
    void KeepFontsOf(pdf_obj* stream, int depth);
    bool TakesNewText(pdf_obj* widget) const;

    fz_context* m_ctx;
    pdf_document* m_doc;
    std::map<pdf_obj*, Use> m_uses;
    std::set<pdf_obj*> m_kept;
    bool m_unsure = false;
    // The stream being read: its resources and the font of each graphics state level.
    pdf_obj* m_resources = nullptr;
    std::vector<pdf_obj*> m_fontStack;
    std::set<pdf_obj*> m_visitedResources;
    // Streams still to read with the resources they are read with, and those read already.
    std::vector<std::pair<pdf_obj*, pdf_obj*>> m_pending;
    std::set<std::pair<pdf_obj*, pdf_obj*>> m_readStreams;
};

}  // namespace orvend::engine::optimize
