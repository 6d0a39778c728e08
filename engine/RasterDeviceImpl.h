#pragma once
// Internal to the engine: the device that draws into an engine bitmap.
#include <vector>

#include "engine/IPD_RasterDevice.h"
#include "engine/PixelBlend.h"

namespace orvend::engine {

class DIBitmapImpl;

class RasterDeviceImpl final : public IPD_RasterDevice {
public:
    // The raster device behind an interface pointer, or null when it is some other device.
    static RasterDeviceImpl* From(IPD_Device* device) { return dynamic_cast<RasterDeviceImpl*>(device); }

    DIBitmapImpl* Bitmap() const { return m_bitmap; }

    void Release() override;
    int Attach(IPD_DIBitmap* bitmap) override;
    IPD_DIBitmap* GetBitmap() const override;
    int DrawBitmap(const IPD_DIBitmap* bitmap, int x, int y, int blendMode) override;
    int DrawLine(int x1, int y1, int x2, int y2, uint32_t argb, int alphaMode, int alpha) override;
    int DrawPath(const PD_PathPoint* points, int count, int lineWidth, uint32_t fillArgb, uint32_t strokeArgb,
                 int fillMode) override;
    void SetClipRect(const PixelRect& rect) override;
    PixelRect GetClipRect() const override { return m_clip; }
    void SaveState() override;
    void RestoreState() override;

private:
    PixelRect BitmapBounds() const;
    void BlendAt(int x, int y, const PremultipliedColor& color);

    DIBitmapImpl* m_bitmap = nullptr;
    PixelRect m_clip;
    std::vector<PixelRect> m_saved;
};

}  // namespace orvend::engine
