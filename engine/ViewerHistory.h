#pragma once
// Internal to the engine: the viewer's back and forward lists of places left by jumps.
#include <cstddef>
#include <deque>

namespace orvend::engine {

// A place: a page and the distance in points from its top-left corner (as shown) to the
// window's top-left corner.
struct ViewerPlace {
    int page = 0;
    float x = 0;
    float y = 0;
    bool operator==(const ViewerPlace&) const = default;
};

class ViewerHistory {
public:
    static constexpr size_t kLimit = 100;

    // A jump leaves the place: it goes on the back list (the oldest falls off beyond the limit)
    // and the forward list is emptied.
    void Record(const ViewerPlace& left);
    bool CanGoBack() const { return !m_back.empty(); }
    bool CanGoForward() const { return !m_forward.empty(); }
    // The place to go to; the current place goes on the other list. False when there is none.
    bool GoBack(const ViewerPlace& current, ViewerPlace* target);
    bool GoForward(const ViewerPlace& current, ViewerPlace* target);
    // Pages from count on were deleted: places on them are forgotten.
    void ForgetPagesFrom(int count);

private:
    std::deque<ViewerPlace> m_back;
    std::deque<ViewerPlace> m_forward;
};

}  // namespace orvend::engine
