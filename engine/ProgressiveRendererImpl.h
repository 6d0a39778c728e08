#pragma once
// Internal to the engine: band-by-band drawing of a display list recorded at the start.
#include <mupdf/fitz.h>

#include <memory>
#include <vector>

#include "engine/IPD_ProgressiveRenderer.h"

namespace orvend::engine {

class DIBitmapImpl;
class WorkGroup;

class ProgressiveRendererImpl final : public IPD_ProgressiveRenderer {
public:
    // Rows per band: small enough that one band of a full-screen page takes a few milliseconds.
    static constexpr int kBandRows = 256;

    ~ProgressiveRendererImpl();

    void Release() override;
    int Start(IPD_RenderContext* context, IPD_Device* device, const PD_RenderOptions* options,
              IPD_Pause* pause) override;
    int StartOnBitmap(IPD_RenderContext* context, IPD_RasterDevice* device, const PD_RenderOptions* options,
                      IPD_Pause* pause) override;
    int Continue(IPD_Pause* pause) override;
    int GetStatus() const override { return m_status; }

private:
    int Begin(IPD_RenderContext* context, IPD_Device* device, const PD_RenderOptions* options, IPD_Pause* pause);
    bool Record(fz_context* ctx, IPD_RenderContext* context, const PixelRect& clip);
    bool DrawBand(fz_context* ctx, int top, int bottom);
    bool DrawBandInto(fz_context* ctx, fz_pixmap* pixmap, const fz_irect& band);
    void Reset();

    int m_status = PD_PROGRESS_READY;
    fz_display_list* m_list = nullptr;  // the items in device pixels
    IPD_Device* m_device = nullptr;  // not owned
    DIBitmapImpl* m_bitmap = nullptr;  // the raster device's bitmap when drawing directly
    PD_RenderOptions m_options;
    PixelRect m_area;  // what is drawn, in device pixels
    int m_nextRow = 0;
    std::vector<std::shared_ptr<WorkGroup>> m_workGroups;  // the context's, for every step
};

}  // namespace orvend::engine
