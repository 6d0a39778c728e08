#pragma once
// Internal to the engine: which objects of a copy (a page snapshot's scratch document) still hold
// exactly what the document objects they were copied from hold now. Writing a snapshot back then
// refers to those objects instead of adding copies of them: a font, picture or form that the
// page shares with other pages stays one object, and nothing the page had before an edit comes
// back twice when the edit is undone.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <set>
#include <unordered_map>
#include <utility>

namespace orvend::engine {

class CopiedObjectMatcher {
public:
    // origin: copy object number -> the document object it was copied from. fixed: copy objects
    // that stand for a document object without being compared (the page itself, references
    // leading out of the page), mapped to that object's number.
    CopiedObjectMatcher(fz_context* ctx, pdf_document* copy, pdf_document* document,
                        const std::unordered_map<int, int>& origin, const std::unordered_map<int, int>& fixed);
    CopiedObjectMatcher(const CopiedObjectMatcher&) = delete;
    CopiedObjectMatcher& operator=(const CopiedObjectMatcher&) = delete;

    // True when copy object copyNumber and everything it reaches equal its origin in the document
    // and what that reaches, object for object (stream data compared decoded when the filters
    // differ, as after a save that compressed it). Never throws.
    bool Matches(int copyNumber);

private:
    using Pair = std::pair<int, int>;  // copy number, document number

    bool SameObject(int copyNumber, int documentNumber, int depth);
    bool SameValue(pdf_obj* copy, pdf_obj* original, int depth);
    bool SameReference(pdf_obj* copy, pdf_obj* original, int depth);
    bool SameDict(pdf_obj* copy, pdf_obj* original, int depth, bool stream);
    bool SameArray(pdf_obj* copy, pdf_obj* original, int depth);
    bool SameStreamData(int copyNumber, int documentNumber, pdf_obj* copyDict, pdf_obj* originalDict, int depth);

    fz_context* m_ctx;
    pdf_document* m_copy;
    pdf_document* m_document;
    const std::unordered_map<int, int>& m_origin;
    const std::unordered_map<int, int>& m_fixed;
    // Pairs being compared are taken as equal when met again (objects refer to each other:
    // an annotation and its popup); a comparison that then fails anywhere fails as a whole.
    std::set<Pair> m_assumed;
    std::set<Pair> m_equal;
    std::set<Pair> m_different;
};

}  // namespace orvend::engine
