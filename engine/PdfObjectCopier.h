#pragma once
// Internal to the engine: deep copies of PDF objects, within one document or into another, that
// stop at page objects. Copying a page must not drag the page tree (and so every other page)
// along through /Parent, annotations' /P or link destinations; those references are handed to a
// rule that decides what they become in the copy.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <unordered_map>

namespace orvend::engine {

class PdfObjectCopier {
public:
    // What a reference to an object that is not copied (a page, the page tree, a form field)
    // becomes in the copy: a new reference owned by the caller, or null for PDF null.
    using OutsideRule = std::function<pdf_obj*(int sourceNumber)>;

    PdfObjectCopier(fz_context* ctx, pdf_document* source, pdf_document* target, OutsideRule rule);
    PdfObjectCopier(const PdfObjectCopier&) = delete;
    PdfObjectCopier& operator=(const PdfObjectCopier&) = delete;

    // References to the source object number become copies of value (e.g. the page being
    // copied maps to the page that receives the copy). value is borrowed.
    void MapObject(int sourceNumber, pdf_obj* value);

    // A copy of obj in the target document: direct containers are copied, indirect objects
    // become new objects of the target (each once per copier, so shared objects stay shared),
    // streams keep their encoded bytes. Returns a new reference; throws on MuPDF errors or
    // nesting deeper than any sound file has.
    pdf_obj* Copy(pdf_obj* obj);

    // Every object copied so far: source number -> target number.
    const std::unordered_map<int, int>& CopiedObjects() const { return m_copied; }

private:
    pdf_obj* CopyAt(pdf_obj* obj, int depth, bool outsideByDefault);
    pdf_obj* CopyIndirect(pdf_obj* ref, int depth, bool outside);
    pdf_obj* CopyDict(pdf_obj* dict, int depth);
    pdf_obj* CopyArray(pdf_obj* array, int depth);

    fz_context* m_ctx;
    pdf_document* m_source;
    pdf_document* m_target;
    OutsideRule m_rule;
    std::unordered_map<int, int> m_copied;  // source number -> target number
    std::unordered_map<int, pdf_obj*> m_mapped;  // source number -> borrowed target value
};

// True for dictionaries of /Type /Page or /Pages (resolving references).
bool IsPageTreeNode(fz_context* ctx, pdf_obj* obj);

}  // namespace orvend::engine
