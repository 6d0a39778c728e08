/*
 * Declares the object that holds a document's page decorations and stamps them onto pages. Each
 * kind from 0 to 3 has one Element of settings and one cache slot each for its form and its
 * visibility group, all indexed by the kind; date, Bates format and page numbering are shared
 * between the kinds. Callers fill the settings first and then call Apply per page, which reads
 * them at that moment, so later changes don't reach pages already stamped.
 */
#pragma once
// Internal to the engine: the page-design object of a document (engine/IPD_PageDesign.h).
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/IPD_PageDesign.h"
#include "engine/design/DesignTokens.h"
#include "engine/fonts/FontImpl.h"

namespace orvend::engine {

class DocumentImpl;
class PageImpl;

// Copying is ruled out because the object owns the preview document and uses its own address in
// the ids of the objects it writes.
class PageDesignImpl final : public IPD_PageDesign {
public:
    explicit PageDesignImpl(DocumentImpl* document);
    ~PageDesignImpl() override;
    PageDesignImpl(const PageDesignImpl&) = delete;
    PageDesignImpl& operator=(const PageDesignImpl&) = delete;

    void SetEditing(int on) override;
    IPD_Document* GetDocument() override;
    void SetFont(int kind, IPD_Font* font, const char* face, float size, int charset, int flags) override;
    IPD_Font* GetFont(int kind, float* size, int* charset, int* flags) override;
    const char* GetFontName(int kind) override;
    int GetFixedPrint(int kind) override;
    void SetColor(int kind, int colorref) override;
    int GetColor(int kind) override;
    void SetRange(int kind, int first, int last, int odd, int even) override;
    void GetRange(int kind, int* first, int* last, int* odd, int* even) override;
    void SetSource(int kind, int type, const char* text, const char* file, const char* password, int page) override;
    // Takes no kind because it answers for the watermark alone.
    const char* GetSourceText() override;
    int GetSourceType(int kind) override;
    const char* GetSourceFile(int kind) override;
    int GetSourcePage(int kind) override;
    const char* GetSourcePassword(int kind) override;
    void SetPosition(int kind, int onTop, int unit, int hAlign, float hOffset, int vAlign, float vOffset) override;
    void GetPosition(int kind, int* onTop, int* unit, int* hAlign, float* hOffset, int* vAlign,
                     float* vOffset) override;
    void SetAppearance(int kind, float scale, float rotation, float opacity) override;
    void GetAppearance(int kind, float* scale, float* rotation, float* opacity) override;
    void SetVisibility(int kind, int onScreen, int onPrint) override;
    void GetVisibility(int kind, int* onScreen, int* onPrint) override;
    void SetDate(int year, int month, int day) override;
    void SetMargins(int kind, float left, float right, float top, float bottom) override;
    void GetMargins(int kind, float* left, float* right, float* top, float* bottom) override;
    void SetPageNumbering(int firstPageNumber, int format) override;
    void SetDateFormat(int format) override;
    void SetHeaderTexts(int kind, const char* left, const char* center, const char* right) override;
    void SetFooterTexts(int kind, const char* left, const char* center, const char* right) override;
    const char* GetHeaderLeft(int kind) override;
    const char* GetHeaderCenter(int kind) override;
    const char* GetHeaderRight(int kind) override;
    const char* GetFooterLeft(int kind) override;
    const char* GetFooterCenter(int kind) override;
    const char* GetFooterRight(int kind) override;
    void SetBatesFormat(int digits, int64_t start, const char* prefix, const char* suffix) override;
    int GetBatesDigits() override;
    int64_t GetBatesStart() override;
    const char* GetBatesPrefix() override;
    const char* GetBatesSuffix() override;
    int PageHasBackground(int page, int reserved) override;
    int PageHasWatermark(int page, int reserved) override;
    int PageHasHeaderFooter(int page, int reserved) override;
    int PageHasBates(int page, int reserved) override;
    // Returns PD_OK or PD_ERROR, unlike Remove, which returns 1 or 0.
    int Apply(IPD_Page* page, int pageIndex, int kind) override;
    int Remove(IPD_Page* page, int kind) override;
    // The page lives in the preview document, which stays open as long as one of its pages is
    // alive.
    IPD_Page* NewPreviewPage(int pageIndex) override;
    int CopySettingsTo(IPD_PageDesign* target, int kind) override;

    // Called by the document before it closes: the preview document goes.
    void DropPreview();

    // The position of pageIndex among the pages of the kind's range (0 for its first page).
    int64_t OrdinalInRange(int kind, int pageIndex, int pageCount) const;

private:
    struct Element {
        // With no source, a background or watermark has no content, and Apply refuses it.
        int sourceType = PD_SOURCE_NONE;
        std::string text, file, password;
        bool hasPassword = false;
        int sourcePage = 0;
        // May be null, in which case text is set in Helvetica whatever the face name says.
        FontPtr font;
        std::string face;
        float size = 12;
        int charset = 0, flags = 0;
        // Red is in the low byte; -1 stands for no colour and is the background's starting value.
        int color = 0;
        // Zero-based and inclusive; a negative end means all pages. odd and even refer to
        // one-based page numbers.
        int first = -1, last = -1, odd = 1, even = 1;
        // Alignment 0 is left or top, 2 is right or bottom, and other values centre. Unit 1 makes
        // the offsets fractions of the page size.
        int onTop = 1, unit = 0, hAlign = 1, vAlign = 1;
        float hOffset = 0, vOffset = 0;
        // A negative scale fits a PDF or image source to the page; rotation is in degrees.
        float scale = 1, rotation = 0, opacity = 1;
        int onScreen = 1, onPrint = 1;
        float margins[4] = {72, 72, 36, 36};  // left, right, top, bottom
        std::array<std::string, 6> texts;  // header left, centre, right, footer left, centre, right
    };
    // A form or optional-content group written into a document, reused while the settings stay.
    struct Cached {
        // Used only for comparison, never to reach the document, so it may point to one that is
        // gone.
        pdf_document* doc = nullptr;
        // The object number in that document; 0 marks an empty entry.
        int number = 0;
        // Also written into the object, to prove that the number still means the same object.
        std::string id;
        // The size of the form, or of the page for a colour background; 0 for groups.
        float width = 0, height = 0;
    };

    Element* ElementOf(int kind);
    const char* TextOf(int kind, int slot);
    void Changed(int kind);
    bool HasContent(int kind) const;
    int PageHas(int page, int kind);
    // A non-null result is a new reference that the caller drops.
    pdf_obj* ReuseCached(fz_context* ctx, pdf_document* doc, Cached& cached) const;
    void Remember(fz_context* ctx, pdf_document* doc, pdf_obj* obj, Cached& cached, float width, float height);
    pdf_obj* SourceForm(fz_context* ctx, pdf_document* doc, PageImpl* page, int kind, float* width, float* height);
    pdf_obj* BandsForm(fz_context* ctx, pdf_document* doc, PageImpl* page, int pageIndex, int kind, float width,
                       float height);
    pdf_obj* VisibilityGroup(fz_context* ctx, pdf_document* doc, int kind);
    FontPtr TextFont(PageImpl* page, const Element& element);
    // Throws on failure, and expects a kind that has been checked and has content.
    void StampPage(PageImpl* page, int pageIndex, int kind);
    void PageChanged(PageImpl* page);

    // Not owned; it may lose its PDF document while this object lives, so methods check before
    // using it.
    DocumentImpl* m_document;
    std::array<Element, 4> m_elements;
    std::array<Cached, 4> m_forms, m_groups;
    // Per-page values are filled into copies of this, never into the member itself.
    design::TokenValues m_tokens;
    int m_firstPageNumber = 0, m_pageFormat = 0, m_dateFormat = 0;
    int m_editing = 0;
    // Owned; made by the first NewPreviewPage and released by DropPreview.
    IPD_Document* m_preview = nullptr;
    // Grows with each remembered object and keeps the ids of this design distinct.
    uint64_t m_serial = 0;
};

}  // namespace orvend::engine
