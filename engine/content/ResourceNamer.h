#pragma once
// Internal to the engine: the names under which a page's new content finds its resources.
//
// A resource keeps the name it already has in the page's resources; one that is not there yet
// (an object pasted from another page, a new image) gets its old name when free, else a fresh
// one. Resources of another document are copied into the page's document first. The page's
// resource dictionary is left alone when nothing is added; when something is, the page gets
// its own copy of the dictionary and of the category it changes, so pages that shared or
// inherited them are not touched.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/content/ContentState.h"

namespace orvend::engine {
class PdfObjectCopier;
}

namespace orvend::engine::content {

class ResourceNamer {
public:
    // MuPDF calls may throw (fz_throw): call inside fz_try.
    ResourceNamer(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj);
    ~ResourceNamer();
    ResourceNamer(const ResourceNamer&) = delete;
    ResourceNamer& operator=(const ResourceNamer&) = delete;

    // The name to write for res (a resource of another document is copied into this one first;
    // see Localise). A name that resolved to nothing stays as it is.
    std::string NameFor(ResKind kind, const NamedRes& res);

    // Makes ref refer to this document's copy of its object when it belongs to another one.
    void Localise(PdfRef& ref);

    // obj (of doc) as an object of this document: itself, or a copy. Returns a borrowed pointer
    // valid while the namer lives.
    pdf_obj* Local(pdf_document* doc, pdf_obj* obj);

private:
    pdf_obj* Category(ResKind kind) const;
    pdf_obj* OwnCategory(ResKind kind);
    std::string FreeName(ResKind kind, const std::string& wanted);

    fz_context* m_ctx;
    pdf_document* m_doc;
    pdf_obj* m_page;
    pdf_obj* m_resources;  // borrowed: the resources in effect (inherited ones included)
    bool m_ownResources = false;  // m_resources is a dictionary this namer put into the page
    std::map<ResKind, pdf_obj*> m_ownCategories;  // borrowed, made by this namer
    std::map<std::pair<ResKind, std::string>, std::string> m_found;  // object key -> name
    std::unordered_map<pdf_document*, std::unique_ptr<PdfObjectCopier>> m_copiers;
    std::vector<pdf_obj*> m_keep;  // copies handed out by Local
    bool m_changed = false;
};

}  // namespace orvend::engine::content
