#include "document/view/CurrentPageRule.h"

#include <algorithm>

namespace {

// The client centre as the view computes it: integer halves of the width and height.
QPoint CentreOf(const QRect& client)
{
    return QPoint(client.left() + client.width() / 2, client.top() + client.height() / 2);
}

long long AreaOf(const QRect& rect)
{
    return static_cast<long long>(rect.width()) * rect.height();
}

}  // namespace

int CCurrentPageRule::Pick(const QRect& client, const std::vector<unsigned>& pagesInView,
                           const std::function<QRect(int)>& pageRect, int current)
{
    const QPoint centre = CentreOf(client);
    long long bestArea = 0;
    for (const unsigned page : pagesInView) {
        const int i = static_cast<int>(page);
        const QRect rect = pageRect(i);
        if (rect.contains(centre))
            return i;
        const QRect visible = rect.intersected(client);
        if (visible.isEmpty())
            continue;
        if (AreaOf(visible) > bestArea) {
            bestArea = AreaOf(visible);
            current = i;
        }
    }
    return current;
}

int CCurrentPageRule::AfterDeletion(int current, int first, int count, int newPageCount)
{
    if (newPageCount <= 0)
        return 0;
    int page = current;
    if (current >= first + count)
        page = current - count;
    else if (current >= first)
        page = first;
    return std::clamp(page, 0, newPageCount - 1);
}
