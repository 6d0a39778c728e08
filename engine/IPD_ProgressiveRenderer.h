#pragma once
// Draws a render context in steps: each call works until the pause callback asks to stop (it is
// asked between steps; at least one step is made per call) and the next Continue goes on from
// there. The pixels at the end are exactly those of a render that was never paused.
//
// The items are taken from the context when drawing starts: the context may be released after
// Start, but the device (and the bitmap of a raster device) must stay until the drawing is done.
#include "engine/IPD_RenderContext.h"

class IPD_Device;
class IPD_Pause;
class IPD_RasterDevice;

enum PD_ProgressiveStatus : int {
    PD_PROGRESS_READY = 0,  // nothing started
    PD_PROGRESS_TOBECONTINUED = 1,  // paused: call Continue
    PD_PROGRESS_DONE = 2,
    PD_PROGRESS_FAILED = 3,
    // The drawing went over its time or memory bound (PDSDK_SetWorkBounds); what was drawn
    // until then stays. Each Start and each Continue has a bound of its own.
    PD_PROGRESS_OVER_BOUND = 4,
};

class IPD_ProgressiveRenderer {
public:
    virtual void Release() = 0;

    // Draws on any device: the area the items cover within the device's clip is drawn in bands
    // through IPD_Device::DrawBitmap. A raster device is drawn into directly. Returns the status.
    virtual int Start(IPD_RenderContext* context, IPD_Device* device, const PD_RenderOptions* options,
                      IPD_Pause* pause) = 0;

    // Draws into the raster device's bitmap, within its clip. Returns the status.
    virtual int StartOnBitmap(IPD_RenderContext* context, IPD_RasterDevice* device, const PD_RenderOptions* options,
                              IPD_Pause* pause) = 0;

    // Goes on after a pause; a null pause runs to the end. Returns the status (unchanged when
    // nothing is in progress).
    virtual int Continue(IPD_Pause* pause) = 0;

    virtual int GetStatus() const = 0;

protected:
    ~IPD_ProgressiveRenderer() = default;
};

// A new renderer, status PD_PROGRESS_READY; null only when memory runs out.
IPD_ProgressiveRenderer* PDSDK_NewProgressiveRenderer();
