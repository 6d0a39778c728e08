#pragma once
// Internal to the engine: the changes of annotations the viewer was told about, so that only the
// rendered pieces a change touches are drawn again. Each change has a revision; the annotations
// of a page are recorded at the latest revision, and a piece drawn from annotations of an older
// revision is stale when a later change of its page reaches into it. Plain arithmetic; UI thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/ViewerLayout.h"
#include "engine/ViewerTile.h"

namespace orvend::engine {

class ViewerAnnotChanges {
public:
    // Changes kept per page; beyond that they are merged into one covering them all.
    static constexpr size_t kMaxChangesPerPage = 64;
    // Pixels added round a change: anti-aliased edges reach into the next pixel.
    static constexpr int kMarginPixels = 2;

    // Records a change within rect (page space) of the page; returns its revision.
    uint64_t Add(int page, const FloatRect& rect);
    // The latest revision handed out (0: none yet).
    uint64_t Revision() const { return m_revision; }
    // Whether the piece, drawn from annotations of revision drawnAt, misses a later change of its
    // page that reaches into it. geometry: the page's box and own rotation.
    bool IsStale(const TileKey& key, uint64_t drawnAt, const PageGeometry& geometry) const;
    // The page's earlier changes no longer matter (everything of it is drawn anew).
    void ForgetPage(int page) { m_changes.erase(page); }
    void Clear() { m_changes.clear(); }

    // The pixels of the page's grid (the page drawn width × height, turned by viewRotation on top
    // of its own rotation) that rect covers, margin included, as left, top, right, bottom.
    static PixelRect PixelArea(const PageGeometry& geometry, int viewRotation, int width, int height,
                               const FloatRect& rect);

private:
    struct Change {
        FloatRect rect;
        uint64_t revision = 0;
    };
    std::unordered_map<int, std::vector<Change>> m_changes;
    uint64_t m_revision = 0;
};

}  // namespace orvend::engine
