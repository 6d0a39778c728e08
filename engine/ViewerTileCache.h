#pragma once
// Internal to the engine: the rendered pieces the viewer keeps, least recently used first out,
// within a byte limit. Pieces in use for the current view are never dropped, so the memory held
// is at most the limit or the pieces of one view, whichever is larger. The viewer sets the limit
// to the pieces of its view and read-ahead area. UI thread only.
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/ViewerTile.h"

namespace orvend::engine {

class ViewerTileCache {
public:
    static constexpr size_t kDefaultLimit = 96u * 1024 * 1024;

    void SetLimit(size_t bytes) { m_limit = bytes; }
    size_t Limit() const { return m_limit; }
    size_t Bytes() const { return m_bytes; }
    size_t Count() const { return m_entries.size(); }

    // The piece, or null; a hit marks it as used in the current view (see BeginView).
    const Tile* Find(const TileKey& key);
    bool Contains(const TileKey& key) const { return m_index.count(key) != 0; }
    // The piece, or null, without marking it used.
    const Tile* Peek(const TileKey& key) const
    {
        auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : found->second->tile.get();
    }
    // Takes the piece (replacing one of the same key); Trim keeps the limit afterwards.
    void Insert(std::shared_ptr<Tile> tile);
    // Starts a new view: from now on only pieces found again count as in use.
    void BeginView() { ++m_view; }
    // Drops pieces beyond the limit, oldest first, sparing those in use for the current view.
    // Pieces that wanted answers true for go only once no other piece is left to drop: the
    // pieces drawn ahead of the reader never make room for those left behind.
    void Trim(const std::function<bool(const TileKey&)>& wanted = nullptr);
    void Clear();
    // Drops every piece for which stale answers true.
    void DropWhere(const std::function<bool(const TileKey&)>& stale);

private:
    struct Entry {
        std::shared_ptr<Tile> tile;
        uint64_t usedInView = 0;
    };
    using List = std::list<Entry>;
    // Drops the oldest pieces droppable answers true for, sparing those in use for the current
    // view, until the limit is kept.
    void DropOldestWhileOver(const std::function<bool(const Entry&)>& droppable);

    size_t m_limit = kDefaultLimit;
    size_t m_bytes = 0;
    uint64_t m_view = 1;
    List m_entries;  // most recently used first
    std::unordered_map<TileKey, List::iterator, TileKeyHash> m_index;
};

}  // namespace orvend::engine
