/*
 * Does the small calculations and set-up steps that annotation code shares: UUID names, date
 * parsing, angle snapping, rectangle arithmetic and popup creation. The functions keep no state
 * between calls. CreatePopupAnnot builds on several of the others: it works out a place in view
 * pixels, converts it to page space and links the new popup with its parent.
 */
#include "annotations/AnnotHelpers.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "contracts/IPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

namespace AnnotHelpers {

namespace {

// Popup rectangles in view pixels: this far in from the page's right edge, this wide and high,
// this far under the annotation.
constexpr int kPopupRightInset = 20;
constexpr int kPopupWidth = 360;
constexpr int kPopupHeight = 200;
constexpr int kPopupGap = 32;
// The flags of a new popup: printed, neither zoomed nor turned with the page.
constexpr int kPopupFlags = PD_ANNOT_FLAG_PRINT | PD_ANNOT_FLAG_NO_ZOOM | PD_ANNOT_FLAG_NO_ROTATE;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

QByteArray MakeUuidString()
{
    const QUuid uuid = QUuid::createUuid();
    if (uuid.isNull())
        return QByteArray();
    return uuid.toString(QUuid::WithoutBraces).toLower().toLatin1();
}

QString ParsePdfDateTime(const char* pdfDate)
{
    // Later fields are read only after a full four-digit year: "D:20240305142530+01'00'" gives
    // 2024-03-05 14:25:30, while "D:202" gives 0202-00-00 00:00:00. Values are not checked against
    // calendar ranges.
    int fields[6] = {0, 0, 0, 0, 0, 0};
    const char* p = pdfDate ? pdfDate : "";
    while (*p && !IsDigit(*p))
        ++p;
    if (*p) {
        int digits = 0;
        while (digits < 4 && IsDigit(*p)) {
            fields[0] = fields[0] * 10 + (*p++ - '0');
            ++digits;
        }
        for (int field = 1; digits == 4 && *p && field < 6; ++field) {
            int found = 0;
            while (found < 2 && *p) {
                if (IsDigit(*p)) {
                    fields[field] = fields[field] * 10 + (*p - '0');
                    ++found;
                }
                ++p;
            }
        }
    }
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", fields[0], fields[1], fields[2], fields[3], fields[4],
                             fields[5]);
}

double AngleToXAxis(const PointF& vector)
{
    const double length = std::hypot(double(vector.x), double(vector.y));
    if (length == 0)
        return 0;
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. The
    // result has no sign: (1, 1) and (1, -1) both give π/4, so SnapTo45Degrees restores the sign
    // from y.
    return std::acos(std::clamp(double(vector.x) / length, -1.0, 1.0));
}

QPoint SnapTo45Degrees(const QPoint& press, const QPoint& current)
{
    const PointF v{float(current.x() - press.x()), float(current.y() - press.y())};
    const double length = std::hypot(double(v.x), double(v.y));
    if (length <= 1)
        return current;
    double angle = AngleToXAxis(v);
    if (v.y < 0)
        angle = -angle;
    const double step = std::numbers::pi / 4;
    // Rounds to the nearest step: with press (0, 0) and current (10, 6), length 11.66 and about
    // 31° become 45°, which gives (8, 8).
    angle = std::floor(angle / step + 0.5) * step;
    return QPoint(press.x() + int(length * std::cos(angle)), press.y() + int(length * std::sin(angle)));
}

bool IsClick(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) < kClickDistance && std::abs(a.y() - b.y()) < kClickDistance;
}

FloatRect UniteRects(const FloatRect& a, const FloatRect& b)
{
    // An all-zero rectangle is not skipped but stretches the union to the origin, so a running
    // union must start from a real rectangle. Both inputs are expected with their edges in order.
    return FloatRect{std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                     std::max(a.top, b.top)};
}

FloatRect NormalizedRect(const FloatRect& r)
{
    return FloatRect{std::min(r.left, r.right), std::min(r.bottom, r.top), std::max(r.left, r.right),
                     std::max(r.bottom, r.top)};
}

QRect DeviceRectOf(IPage* page, IPD_Annot* annot)
{
    QRect device;
    if (page && annot)
        page->PageToDeviceRect(annot->GetRect(), &device);
    return device;
}

QRect RectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

IPD_Annot* CreatePopupAnnot(IPD_Annot* parent, IPage* page)
{
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    IPD_AnnotList* list = enginePage ? enginePage->GetAnnotList() : nullptr;
    if (!parent || !list)
        return nullptr;
    const QRect parentRect = DeviceRectOf(page, parent);
    QRect pageRect;
    page->GetRect(&pageRect);
    // With the annotation's bottom at 300 and the page's right edge at 800, the popup spans 420 to
    // 780 across and 332 to 532 down.
    const int top = BottomEdge(parentRect) + kPopupGap;
    const int right = RightEdge(pageRect) - kPopupRightInset;
    FloatRect area;
    page->DeviceToPageRect(RectFromEdges(right - kPopupWidth, top, right, top + kPopupHeight), &area);
    IPD_Annot* popup = list->CreateAnnot(PD_ANNOT_POPUP);
    if (!popup)
        return nullptr;
    // View y grows downwards and page y upwards, so the converted edges are put in order before
    // they are stored.
    popup->SetRect(NormalizedRect(area));
    popup->SetFlags(kPopupFlags);
    popup->SetName(MakeUuidString().constData());
    // The parent's texts are copied before the next call to the same getter changes them.
    const QByteArray modified = parent->GetDate(0);
    const QByteArray created = parent->GetDate(1);
    const QByteArray author = parent->GetAuthor();
    if (!modified.isEmpty())
        popup->SetDate(modified.constData(), 0);
    if (!created.isEmpty())
        popup->SetDate(created.constData(), 1);
    if (!author.isEmpty())
        popup->SetAuthor(author.constData());
    popup->SetPopupParent(parent);
    // Copy and delete find the popup through this link on the parent.
    parent->SetPopup(popup);
    return popup;
}

}  // namespace AnnotHelpers
