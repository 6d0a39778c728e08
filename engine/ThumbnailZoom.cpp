#include <algorithm>

#include "engine/PDSDK_Thumbnails.h"

namespace {

constexpr float kZooms[PD_THUMBNAIL_ZOOM_STEPS] = {0.0312f, 0.0625f, 0.125f, 0.18f,  0.25f,
                                                   0.3333f, 0.396f,  0.5f,   0.6667f};

}  // namespace

float PDSDK_ThumbnailZoom(int step)
{
    return kZooms[std::clamp(step, 0, PD_THUMBNAIL_ZOOM_STEPS - 1)];
}
