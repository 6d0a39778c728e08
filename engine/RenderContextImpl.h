#pragma once
// Internal to the engine: the render context's items and the drawing of them with MuPDF.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <vector>

#include "engine/DetachedDrawing.h"
#include "engine/IPD_RenderContext.h"

namespace orvend::engine {

class WorkGroup;

class RenderContextImpl final : public IPD_RenderContext {
public:
    // The implementation behind an interface pointer of this engine (null stays null).
    static RenderContextImpl* From(IPD_RenderContext* context) { return static_cast<RenderContextImpl*>(context); }

    ~RenderContextImpl();

    void Release() override;
    int AppendPage(IPD_Page* page, const IPD_Matrix* matrix) override;
    int Render(IPD_DIBitmap* bitmap, const PD_RenderOptions* options) override;
    int RenderRgb(uint8_t* rgb, int width, int height, const PD_RenderOptions* options) override;

    // Adds the annotation of that handle on the page, drawn as the viewer draws it (see
    // AnnotDrawing.h), with the matrix from the page's space (PDF user space) to device pixels.
    // Returns 0, or PD_ERROR.
    int AppendAnnotation(fz_page* page, int handle, fz_matrix pageToDevice);

    // The device-pixel area that the items cover (empty when there are none).
    fz_irect Bounds(fz_context* ctx) const;

    // Draws every item on the MuPDF device, limited to the scissor rectangle (device pixels).
    // Throws MuPDF errors (call inside fz_try).
    void Run(fz_context* ctx, fz_device* device, fz_rect scissor, const PD_RenderOptions& options,
             fz_cookie* cookie) const;

    // The page work groups of the documents whose pages were added (drawing is their page work).
    const std::vector<std::shared_ptr<WorkGroup>>& WorkGroups() const { return m_workGroups; }

private:
    struct Item {
        fz_page* page = nullptr;  // kept reference
        int annotation = 0;  // the handle of an annotation of the page, or 0 for the page's content
        fz_display_list* content = nullptr;  // the page's parsed content when there was one, kept
        fz_matrix ctm = fz_identity;  // MuPDF page space to device pixels
    };

    // Records the items and draws them over the pixels (width × height in the layout).
    int Draw(uint8_t* pixels, int width, int height, PixelLayout layout, const PD_RenderOptions& chosen);
    static fz_matrix UserSpaceToFz(fz_context* ctx, fz_page* page);
    static fz_rect AnnotationBounds(fz_context* ctx, const Item& item);
    void DropItems();
    bool ReserveItem();

    std::vector<Item> m_items;
    std::vector<std::shared_ptr<WorkGroup>> m_workGroups;
};

// The options the caller gave, or the defaults for null.
PD_RenderOptions OptionsOrDefault(const PD_RenderOptions* options);

// Turns the premultiplied BGRA pixels of the area into shades of grey (kept alpha).
void ConvertToGray(IPD_DIBitmap* bitmap, const PixelRect& area);
// The same for R, G, B pixels.
void ConvertRgbToGray(uint8_t* rgb, size_t pixels);

}  // namespace orvend::engine
