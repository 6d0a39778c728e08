#pragma once
// The engine's device over an engine bitmap.
#include "engine/IPD_Device.h"

class IPD_RasterDevice : public IPD_Device {
public:
    // Draws from now on into bitmap (not owned: it must outlive the device's use of it). The clip
    // becomes the whole bitmap and saved states are dropped. Returns 0, or PD_ERROR for null.
    virtual int Attach(IPD_DIBitmap* bitmap) = 0;
    virtual IPD_DIBitmap* GetBitmap() const = 0;

protected:
    ~IPD_RasterDevice() = default;
};

// A new raster device with no bitmap; drawing before Attach answers PD_ERROR. Null only when
// memory runs out.
IPD_RasterDevice* PDSDK_CreateRasterDevice();
