#pragma once
// Internal to the engine: a reference to a PDF object together with the document it lives in.
//
// Page objects outlive the MuPDF document they were read from: a saved document is taken up
// again from its new file, and copies kept for undo may be put back later. So every resource a
// page object uses (font, image, ExtGState, ...) is held with a reference to its document,
// which stays alive as long as the page object needs it; writing the object into another
// document copies the resource there.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>

namespace orvend::engine::content {

class PdfRef {
public:
    PdfRef() = default;
    // Keeps doc and obj (either may be null). Copies share that one reference: MuPDF counts an
    // object's references in 16 bits, and a page drawing one resource more than 32767 times
    // would otherwise make it immortal (never freed, even with its document).
    PdfRef(pdf_document* doc, pdf_obj* obj);

    pdf_document* Doc() const { return m_held ? m_held->doc : nullptr; }
    pdf_obj* Obj() const { return m_held ? m_held->obj : nullptr; }
    explicit operator bool() const { return Obj() != nullptr; }

    // The same object of the same document: equal object numbers for indirect objects, the same
    // object (or equal values) for direct ones.
    bool SameAs(const PdfRef& other) const;
    bool operator==(const PdfRef& other) const { return SameAs(other); }

private:
    struct Held {
        pdf_document* doc = nullptr;
        pdf_obj* obj = nullptr;
        Held() = default;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held();
    };
    std::shared_ptr<Held> m_held;
};

// A kept pdf_font_desc (fonts are shared MuPDF objects, independent of documents once loaded).
class FontRef {
public:
    FontRef() = default;
    explicit FontRef(pdf_font_desc* font);  // keeps font
    FontRef(const FontRef& other);
    FontRef& operator=(const FontRef& other);
    ~FontRef();
    pdf_font_desc* Get() const { return m_font; }
    bool operator==(const FontRef& other) const { return m_font == other.m_font; }

private:
    pdf_font_desc* m_font = nullptr;
};

// A kept fz_image.
class ImageRef {
public:
    ImageRef() = default;
    explicit ImageRef(fz_image* image);  // keeps image
    ImageRef(const ImageRef& other);
    ImageRef& operator=(const ImageRef& other);
    ~ImageRef();
    fz_image* Get() const { return m_image; }

private:
    fz_image* m_image = nullptr;
};

}  // namespace orvend::engine::content
