#include "engine/ViewerTileCache.h"

namespace orvend::engine {

const Tile* ViewerTileCache::Find(const TileKey& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    found->second->usedInView = m_view;
    return found->second->tile.get();
}

void ViewerTileCache::Insert(std::shared_ptr<Tile> tile)
{
    if (!tile)
        return;
    auto found = m_index.find(tile->key);
    if (found != m_index.end()) {
        m_bytes -= found->second->tile->Bytes();
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    m_bytes += tile->Bytes();
    const TileKey key = tile->key;
    m_entries.push_front(Entry{std::move(tile), 0});
    m_index[key] = m_entries.begin();
}

void ViewerTileCache::Trim(const std::function<bool(const TileKey&)>& wanted)
{
    if (wanted)
        DropOldestWhileOver([&](const Entry& entry) { return !wanted(entry.tile->key); });
    DropOldestWhileOver([](const Entry&) { return true; });
}

void ViewerTileCache::DropOldestWhileOver(const std::function<bool(const Entry&)>& droppable)
{
    auto it = m_entries.end();
    while (m_bytes > m_limit && it != m_entries.begin()) {
        --it;
        if (it->usedInView == m_view || !droppable(*it))
            continue;
        m_bytes -= it->tile->Bytes();
        m_index.erase(it->tile->key);
        it = m_entries.erase(it);
    }
}

void ViewerTileCache::DropWhere(const std::function<bool(const TileKey&)>& stale)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (stale(it->tile->key)) {
            m_bytes -= it->tile->Bytes();
            m_index.erase(it->tile->key);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ViewerTileCache::Clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

}  // namespace orvend::engine
