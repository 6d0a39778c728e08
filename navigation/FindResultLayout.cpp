#include "navigation/FindResultLayout.h"

#include <algorithm>

namespace FindResultLayout {

namespace {

bool IsBreak(QChar c)
{
    // Latin and full-width punctuation: ，。？！：
    static const QString kBreaks = QStringLiteral(u" ,.?:!;\uFF0C\u3002\uFF1F\uFF01\uFF1A");
    return kBreaks.contains(c);
}

QList<QPair<int, int>> Occurrences(const QString& context, const QString& searchText)
{
    QList<QPair<int, int>> found;
    if (searchText.isEmpty())
        return found;
    const QString text = context.toLower(), pattern = searchText.toLower();
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + pattern.size()))
        found.append({int(at), int(at + pattern.size() - 1)});
    return found;
}

}  // namespace

QList<FindResultLine> LayOut(const QString& context, const QString& searchText, int width,
                             const std::function<int(const QString&)>& measure)
{
    QList<FindResultLine> lines;
    const int length = int(context.size());
    if (measure(context) <= width || length == 0) {
        lines.append({0, length - 1, {}});
    } else {
        int start = 0;
        while (start < length) {
            int end = start;
            while (end < length && measure(context.mid(start, end - start + 1)) <= width)
                ++end;
            if (end >= length) {
                lines.append({start, length - 1, {}});
                break;
            }
            int cut = -1;
            for (int k = end - 1; k > start; --k)
                if (IsBreak(context[k])) {
                    cut = k;
                    break;
                }
            // At least one character per line, so a very narrow list still ends.
            const int last = cut >= 0 ? cut : std::max(start, end - 1);
            lines.append({start, last, {}});
            start = last + 1;
        }
    }
    for (const auto& [first, last] : Occurrences(context, searchText))
        for (FindResultLine& line : lines)
            if (first <= line.last && last >= line.first)
                line.ranges.append({std::max(first, line.first) - line.first, std::min(last, line.last) - line.first});
    return lines;
}

}  // namespace FindResultLayout
