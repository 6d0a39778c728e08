#include "engine/BandedPathDrawing.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "engine/BoundedWork.h"
#include "engine/CookieAbort.h"
#include "engine/TextInArea.h"

namespace orvend::engine {
namespace {

using FillPath = decltype(fz_device::fill_path);
using StrokePath = decltype(fz_device::stroke_path);
using FillText = decltype(fz_device::fill_text);
using DropDevice = decltype(fz_device::drop_device);
using BeginGroup = decltype(fz_device::begin_group);

// What a device drew with before our hooks went in, and the area it draws into.
struct DeviceEntry {
    FillPath fill = nullptr;
    StrokePath stroke = nullptr;
    FillText fillText = nullptr;
    DropDevice drop = nullptr;
    BeginGroup beginGroup = nullptr;
    fz_irect area{};
};

std::mutex g_devicesMutex;
// Never destroyed: a render worker let go by a closed view may still draw while the program exits.
auto& g_devices = *new std::unordered_map<const fz_device*, DeviceEntry>;

DeviceEntry EntryOf(const fz_device* device)
{
    std::lock_guard lock(g_devicesMutex);
    const auto found = g_devices.find(device);
    return found == g_devices.end() ? DeviceEntry{} : found->second;
}

struct SegmentCount {
    int segments = 0;
};

void CountMove(fz_context*, void* arg, float, float)
{
    ++static_cast<SegmentCount*>(arg)->segments;
}
void CountCurve(fz_context*, void* arg, float, float, float, float, float, float)
{
    ++static_cast<SegmentCount*>(arg)->segments;
}
void CountClose(fz_context*, void*) {}

int CountSegments(fz_context* ctx, const fz_path* path)
{
    fz_path_walker walker{};
    walker.moveto = CountMove;
    walker.lineto = CountMove;
    walker.curveto = CountCurve;
    walker.closepath = CountClose;
    SegmentCount count;
    fz_walk_path(ctx, path, &walker, &count);
    return count.segments;
}

// The rows the path reaches within the device's area; empty when none.
fz_irect RowsToDraw(const DeviceEntry& entry, fz_rect pathBounds)
{
    return fz_intersect_irect(fz_round_rect(pathBounds), entry.area);
}

// Draws under a rectangular clip of the band.
template <typename Draw>
void DrawOneBand(fz_context* ctx, fz_device* device, fz_rect band, Draw& draw)
{
    fz_path* clip = fz_new_path(ctx);
    bool clipped = false;
    fz_var(clipped);
    fz_try(ctx)
    {
        fz_rectto(ctx, clip, band.x0, band.y0, band.x1, band.y1);
        fz_clip_path(ctx, device, clip, 0, fz_identity, band);
        clipped = true;
        draw();
    }
    fz_always(ctx)
    {
        if (clipped)
            fz_pop_clip(ctx, device);
        fz_drop_path(ctx, clip);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Draws `draw` once per band of rows of `rows` until the work's cookie says stop. Bands start a
// few rows high and grow while they are quick, so a light path in a large area takes few bands
// and a pathological one many.
template <typename Draw>
void DrawInBands(fz_context* ctx, fz_device* device, fz_irect rows, fz_cookie* cookie, Draw draw)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kQuickBand = std::chrono::milliseconds(10);
    constexpr auto kSlowBand = std::chrono::milliseconds(40);
    int bandHeight = 4;
    for (int top = rows.y0; top < rows.y1;) {
        if (CookieAborted(cookie))
            return;
        const int bottom = std::min(rows.y1, top + bandHeight);
        const Clock::time_point started = Clock::now();
        DrawOneBand(ctx, device, fz_rect_from_irect(fz_irect{rows.x0, top, rows.x1, bottom}), draw);
        const auto took = Clock::now() - started;
        if (took < kQuickBand)
            bandHeight *= 2;
        else if (took > kSlowBand && bandHeight > 1)
            bandHeight /= 2;
        top = bottom;
    }
}

void BandedFillPath(fz_context* ctx, fz_device* device, const fz_path* path, int evenOdd, fz_matrix ctm,
                    fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params)
{
    const DeviceEntry entry = EntryOf(device);
    fz_cookie* cookie = CurrentWorkCookie();
    if (!cookie || CountSegments(ctx, path) < kBandedPathSegments) {
        entry.fill(ctx, device, path, evenOdd, ctm, colorspace, color, alpha, params);
        return;
    }
    const fz_irect rows = RowsToDraw(entry, fz_bound_path(ctx, path, nullptr, ctm));
    DrawInBands(ctx, device, rows, cookie,
                [&] { entry.fill(ctx, device, path, evenOdd, ctm, colorspace, color, alpha, params); });
}

void BandedStrokePath(fz_context* ctx, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_colorspace* colorspace, const float* color, float alpha,
                      fz_color_params params)
{
    const DeviceEntry entry = EntryOf(device);
    fz_cookie* cookie = CurrentWorkCookie();
    if (!cookie || CountSegments(ctx, path) < kBandedPathSegments) {
        entry.stroke(ctx, device, path, stroke, ctm, colorspace, color, alpha, params);
        return;
    }
    const fz_irect rows = RowsToDraw(entry, fz_bound_path(ctx, path, stroke, ctm));
    DrawInBands(ctx, device, rows, cookie,
                [&] { entry.stroke(ctx, device, path, stroke, ctm, colorspace, color, alpha, params); });
}

void FillTextInArea(fz_context* ctx, fz_device* device, const fz_text* text, fz_matrix ctm,
                    fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params)
{
    const DeviceEntry entry = EntryOf(device);
    const TextInArea inArea(ctx, text, ctm, entry.area);
    if (inArea.Text())
        entry.fillText(ctx, device, inArea.Text(), ctm, colorspace, color, alpha, params);
}

// Only where the device draws into B, G, R (NewBoundedDrawDevice).
void BeginGroupInPixelOrder(fz_context* ctx, fz_device* device, fz_rect area, fz_colorspace* colorspace,
                            int isolated, int knockout, int blendmode, float alpha)
{
    const DeviceEntry entry = EntryOf(device);
    if (colorspace == fz_device_rgb(ctx))
        colorspace = fz_device_bgr(ctx);
    entry.beginGroup(ctx, device, area, colorspace, isolated, knockout, blendmode, alpha);
}

void DropBandedDevice(fz_context* ctx, fz_device* device)
{
    DeviceEntry entry;
    {
        std::lock_guard lock(g_devicesMutex);
        const auto found = g_devices.find(device);
        if (found != g_devices.end()) {
            entry = found->second;
            g_devices.erase(found);
        }
    }
    if (entry.drop)
        entry.drop(ctx, device);
}

}  // namespace

fz_device* NewBoundedDrawDevice(fz_context* ctx, fz_pixmap* pixmap, const fz_irect* bbox, RgbGroups rgbGroups)
{
    fz_device* device = bbox ? fz_new_draw_device_with_bbox(ctx, fz_identity, pixmap, bbox)
                             : fz_new_draw_device(ctx, fz_identity, pixmap);
    DeviceEntry entry;
    entry.fill = device->fill_path;
    entry.stroke = device->stroke_path;
    entry.fillText = device->fill_text;
    entry.drop = device->drop_device;
    entry.beginGroup = device->begin_group;
    entry.area = fz_pixmap_bbox(ctx, pixmap);
    if (bbox)
        entry.area = fz_intersect_irect(entry.area, *bbox);
    {
        std::lock_guard lock(g_devicesMutex);
        g_devices[device] = entry;
    }
    device->fill_path = BandedFillPath;
    device->stroke_path = BandedStrokePath;
    device->fill_text = FillTextInArea;
    device->drop_device = DropBandedDevice;
    if (rgbGroups == RgbGroups::InPixelOrder && fz_pixmap_colorspace(ctx, pixmap) == fz_device_bgr(ctx))
        device->begin_group = BeginGroupInPixelOrder;
    return device;
}

}  // namespace orvend::engine
