/*
 * Two stacks with the newest place at the back of each; a step back or forward pops one and pushes
 * the current place on the other, so their total stays within kLimit.
 */
#include "engine/ViewerHistory.h"

#include <algorithm>

namespace orvend::engine {

void ViewerHistory::Record(const ViewerPlace& left)
{
    // Emptied even when the place repeats the last one and is not added.
    m_forward.clear();
    if (!m_back.empty() && m_back.back() == left)
        return;
    m_back.push_back(left);
    if (m_back.size() > kLimit)
        m_back.pop_front();
}

bool ViewerHistory::GoBack(const ViewerPlace& current, ViewerPlace* target)
{
    if (m_back.empty())
        return false;
    *target = m_back.back();
    m_back.pop_back();
    m_forward.push_back(current);
    return true;
}

bool ViewerHistory::GoForward(const ViewerPlace& current, ViewerPlace* target)
{
    if (m_forward.empty())
        return false;
    *target = m_forward.back();
    m_forward.pop_back();
    m_back.push_back(current);
    return true;
}

void ViewerHistory::ForgetPagesFrom(int count)
{
    // With count 5, pages 0 to 4 stay.
    auto gone = [count](const ViewerPlace& place) { return place.page >= count; };
    m_back.erase(std::remove_if(m_back.begin(), m_back.end(), gone), m_back.end());
    m_forward.erase(std::remove_if(m_forward.begin(), m_forward.end(), gone), m_forward.end());
}

}  // namespace orvend::engine
