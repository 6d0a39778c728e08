#include "printing/PaperChoice.h"

#include <cmath>
#include <optional>

namespace PaperChoice {
namespace {

// The paper's sides set against the page's, longer side against longer side: the excess of the
// paper's width and length, or nothing when the pairing does not apply.
std::optional<QSizeF> Excess(double pw, double pl, double w, double h)
{
    if ((pl >= pw && h >= w) || (pw >= pl && w >= h))
        return QSizeF(pw - w, pl - h);
    if ((pw >= pl && h >= w) || (pl >= pw && w >= h))
        return QSizeF(pw - h, pl - w);
    return std::nullopt;
}

double Rounded(double tenths)
{
    return std::trunc(tenths / 10 + 0.5) * 10;
}

bool NearZero(double value)
{
    return std::fabs(value) <= 0.00001;
}

struct Best {
    int index = -1;
    double distance = 0;
    bool exact = false;

    void Offer(int candidate, const QSizeF& excess)
    {
        const double d = std::hypot(excess.width(), excess.height());
        if (exact)
            return;
        if (d == 0) {
            index = candidate;
            exact = true;
        } else if (index < 0 || distance > d) {
            index = candidate;
            distance = d;
        }
    }
};

}  // namespace

double PageTenths(double points)
{
    return std::trunc((points / 72 * 2.54 + 0.05) * 10) * 10;
}

int Choose(const QSizeF& page, const QList<QSizeF>& papers)
{
    const double w = PageTenths(page.width());
    const double h = PageTenths(page.height());
    Best best;
    QList<int> smaller;
    for (int i = 0; i < papers.size() && !best.exact; ++i) {
        const std::optional<QSizeF> excess =
            Excess(Rounded(papers[i].width()), Rounded(papers[i].height()), w, h);
        if (!excess)
            continue;
        const double dw = excess->width(), dl = excess->height();
        if (dw < 0 && dl < 0) {
            smaller.append(i);
            continue;
        }
        if ((dw < 0 && !NearZero(dl)) || (dl < 0 && !NearZero(dw)))
            continue;
        best.Offer(i, *excess);
    }
    if (best.index >= 0)
        return best.index;
    // Every paper is smaller: the nearest of them by their exact sizes.
    for (int i : smaller) {
        if (best.exact)
            break;
        if (const std::optional<QSizeF> excess = Excess(papers[i].width(), papers[i].height(), w, h))
            best.Offer(i, *excess);
    }
    return best.index;
}

}  // namespace PaperChoice
