#pragma once
// The page-design elements of a document: background, watermark, header and footer, Bates
// number. The object keeps one set of settings per kind and stamps an element of a kind onto a
// page as content of its own, which it can find and remove again without touching the page's
// own content (also after the document was saved and opened again).
#include <cstdint>

class IPD_Document;
class IPD_Font;
class IPD_Page;

// Element kinds: the first argument of most methods.
enum PD_DesignKind : int {
    PD_DESIGN_BACKGROUND = 0,
    PD_DESIGN_WATERMARK = 1,
    PD_DESIGN_HEADER_FOOTER = 2,
    PD_DESIGN_BATES = 3,
};

// Source types of an element.
enum PD_DesignSource : int {
    PD_SOURCE_NONE = -1,
    PD_SOURCE_TEXT = 0,
    PD_SOURCE_COLOR = 1,  // background only: a plain colour
    PD_SOURCE_PDF = 2,  // one page of a PDF file
    PD_SOURCE_IMAGE = 3,  // an image file
};

// Belongs to its document (IPD_Document::GetPageDesign) and lives as long as it; never released
// by the caller. Strings are UTF-8; a returned text stays valid until the next call that changes
// the same setting. Colours are COLORREF values (0x00BBGGRR), -1 for no colour. Used on the
// document's thread.
class IPD_PageDesign {
public:
    // 1 while a design dialog is open: preview pages may be asked for (NewPreviewPage).
    // 0 lets go of the preview document once its pages were released.
    virtual void SetEditing(int on) = 0;
    virtual IPD_Document* GetDocument() = 0;

    // The font of a kind's text: a font of this document (IPD_Document::LoadFont), the face name
    // shown (null keeps the font's own), the size in points, the Windows character set and flags
    // (kept, unused). Text the font cannot show is set in an installed face that can (a CJK face
    // for CJK text).
    virtual void SetFont(int kind, IPD_Font* font, const char* face, float size, int charset, int flags) = 0;
    // Null while no font was set for the kind; any output may be null.
    virtual IPD_Font* GetFont(int kind, float* size, int* charset, int* flags) = 0;
    virtual const char* GetFontName(int kind) = 0;  // "" when none
    virtual int GetFixedPrint(int kind) = 0;

    virtual void SetColor(int kind, int colorref) = 0;
    virtual int GetColor(int kind) = 0;

    // Zero-based first and last page (-1, -1: all pages) and the parity flags (odd: page numbers
    // 1, 3, 5 …; even: 2, 4, 6 …).
    virtual void SetRange(int kind, int first, int last, int odd, int even) = 0;
    virtual void GetRange(int kind, int* first, int* last, int* odd, int* even) = 0;

    // type a PD_DesignSource; text (text source), file (image or PDF source), password (of a
    // PDF source), zero-based page of a PDF source. Null texts are empty.
    virtual void SetSource(int kind, int type, const char* text, const char* file, const char* password, int page) = 0;
    virtual const char* GetSourceText() = 0;  // the watermark's text, null when it has none
    virtual int GetSourceType(int kind) = 0;
    virtual const char* GetSourceFile(int kind) = 0;  // null when none
    virtual int GetSourcePage(int kind) = 0;
    virtual const char* GetSourcePassword(int kind) = 0;  // null when none

    // onTop 1: in front of the page content, 0 behind it. unit: the dialog's unit index, kept as
    // given; index 1 (percent) makes the offsets fractions of the page. hAlign 0 left, 1 centre,
    // 2 right; vAlign 0 top, 1 centre, 2 bottom. A positive hOffset moves right, a positive
    // vOffset moves down.
    virtual void SetPosition(int kind, int onTop, int unit, int hAlign, float hOffset, int vAlign, float vOffset) = 0;
    virtual void GetPosition(int kind, int* onTop, int* unit, int* hAlign, float* hOffset, int* vAlign,
                             float* vOffset) = 0;
    // scale: a negative value is a fraction of the page (-1.0 fits the page), a positive one a
    // factor of the natural size; text takes its magnitude as a factor of the font size.
    // rotation in degrees counter-clockwise; opacity 0 … 1.
    virtual void SetAppearance(int kind, float scale, float rotation, float opacity) = 0;
    virtual void GetAppearance(int kind, float* scale, float* rotation, float* opacity) = 0;
    virtual void SetVisibility(int kind, int onScreen, int onPrint) = 0;
    virtual void GetVisibility(int kind, int* onScreen, int* onPrint) = 0;

    // The date of date tokens.
    virtual void SetDate(int year, int month, int day) = 0;
    // Margins in points: left, right, top, bottom.
    virtual void SetMargins(int kind, float left, float right, float top, float bottom) = 0;
    virtual void GetMargins(int kind, float* left, float* right, float* top, float* bottom) = 0;
    // The number of the first page (0 or 1: pages are numbered from 1) and the page-number format.
    virtual void SetPageNumbering(int firstPageNumber, int format) = 0;
    virtual void SetDateFormat(int format) = 0;

    virtual void SetHeaderTexts(int kind, const char* left, const char* center, const char* right) = 0;
    virtual void SetFooterTexts(int kind, const char* left, const char* center, const char* right) = 0;
    virtual const char* GetHeaderLeft(int kind) = 0;
    virtual const char* GetHeaderCenter(int kind) = 0;
    virtual const char* GetHeaderRight(int kind) = 0;
    virtual const char* GetFooterLeft(int kind) = 0;
    virtual const char* GetFooterCenter(int kind) = 0;
    virtual const char* GetFooterRight(int kind) = 0;

    virtual void SetBatesFormat(int digits, int64_t start, const char* prefix, const char* suffix) = 0;
    virtual int GetBatesDigits() = 0;
    virtual int64_t GetBatesStart() = 0;
    virtual const char* GetBatesPrefix() = 0;
    virtual const char* GetBatesSuffix() = 0;

    // Non-zero when that page of the document carries an element of the kind.
    virtual int PageHasBackground(int page, int reserved) = 0;
    virtual int PageHasWatermark(int page, int reserved) = 0;
    virtual int PageHasHeaderFooter(int page, int reserved) = 0;
    virtual int PageHasBates(int page, int reserved) = 0;

    // Stamps the kind's settings on the page (of this document or a preview page); pageIndex is
    // the page's index in this document (page numbers, Bates numbers). An element of the same
    // kind already on the page stays: call Remove first to replace it. Returns 0 on success,
    // PD_ERROR when the element has no content or cannot be written.
    virtual int Apply(IPD_Page* page, int pageIndex, int kind) = 0;
    // Removes the kind's elements from the page; non-zero when something was removed.
    virtual int Remove(IPD_Page* page, int kind) = 0;

    // A copy of the document's page in a private document for the live preview (stamp it with
    // Apply, render it, release it); null outside SetEditing(1) or for a page that cannot be
    // read. The open document never sees what is stamped on it.
    virtual IPD_Page* NewPreviewPage(int pageIndex) = 0;

    // Gives the page-design object of another document the kind's settings of this one, with the
    // date, page-numbering and Bates settings, so that it stamps the same element on its own
    // pages. A font is looked up again by its face in the target's document (fonts belong to
    // their document). The two objects may belong to documents of different threads as long as
    // neither is used elsewhere during the call. Returns 0, or PD_ERROR for a bad kind or target.
    virtual int CopySettingsTo(IPD_PageDesign* target, int kind) = 0;

protected:
    virtual ~IPD_PageDesign() = default;
};
