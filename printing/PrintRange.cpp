#include "printing/PrintRange.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace PrintRange {
namespace {

bool IsDigitOrSpace(QChar c)
{
    return c.isDigit() || c == QLatin1Char(' ');
}

// The shape of the text alone: digits, separators and spaces, and a separator never stands
// without a number or a space on either side.
bool HasRangeSyntax(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char(',')) ||
        text.endsWith(QLatin1Char('-')))
        return false;
    for (QChar c : text)
        if (!IsDigitOrSpace(c) && c != QLatin1Char(',') && c != QLatin1Char('-'))
            return false;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char(',') && text[i] != QLatin1Char('-'))
            continue;
        if (!IsDigitOrSpace(text[i - 1]) || !IsDigitOrSpace(text[i + 1]))
            return false;
    }
    return true;
}

int NumberOf(const QString& part)
{
    return std::atoi(part.trimmed().toLatin1().constData());
}

struct Span {
    int first = 0;  // 1-based, either order
    int last = 0;
};

// The items of a well-formed text; false when one of them names a page outside 1 … pageCount.
bool SpansOf(const QString& text, int pageCount, QList<Span>* spans)
{
    if (!HasRangeSyntax(text))
        return false;
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        Span span;
        span.first = NumberOf(dash < 0 ? item : item.left(dash));
        span.last = dash < 0 ? span.first : NumberOf(item.mid(dash + 1));
        if (span.first < 1 || span.last < 1 || span.first > pageCount || span.last > pageCount)
            return false;
        spans->append(span);
    }
    return !spans->isEmpty();
}

QList<int> AllPages(int pageCount)
{
    QList<int> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.append(i);
    return pages;
}

QList<int> TypedPages(const QString& text, int pageCount)
{
    QList<Span> spans;
    if (!SpansOf(text, pageCount, &spans))
        return AllPages(pageCount);
    QList<int> pages;
    for (const Span& span : spans) {
        const int step = span.last >= span.first ? 1 : -1;
        for (int page = span.first;; page += step) {
            pages.append(page - 1);
            if (page == span.last)
                break;
        }
    }
    return pages;
}

// Odd and even count the pages' own numbers, as printed on them.
QList<int> OfSubset(const QList<int>& pages, PrintSubset subset)
{
    if (subset == PrintSubset::All)
        return pages;
    QList<int> kept;
    for (int page : pages)
        if (((page + 1) % 2 == 1) == (subset == PrintSubset::Odd))
            kept.append(page);
    return kept;
}

}  // namespace

bool IsValid(const QString& text, int pageCount)
{
    QList<Span> spans;
    return SpansOf(text, pageCount, &spans);
}

QList<int> Pages(const PrintSettings& settings, int pageCount)
{
    if (pageCount <= 0)
        return {};
    QList<int> pages;
    switch (settings.rangeKind) {
    case PrintRangeKind::CurrentPage:
    case PrintRangeKind::CurrentView:
        // One page: the one the view shows.
        return {std::clamp(settings.currentPage, 0, pageCount - 1)};
    case PrintRangeKind::Custom: pages = TypedPages(settings.rangeText, pageCount); break;
    case PrintRangeKind::AllPages: pages = AllPages(pageCount); break;
    }
    pages = OfSubset(pages, settings.subset);
    // Several pages per sheet reverse whole sheets, which the plan does.
    if (settings.reverse && settings.sizeMode != PrintSizeMode::MultiplePerSheet)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

}  // namespace PrintRange
