#include "navigation/PageRuns.h"

#include <algorithm>

namespace PageRuns {

namespace {

QString RunText(int start, int end)
{
    return start == end ? QStringLiteral("%1,").arg(start + 1) : QStringLiteral("%1-%2,").arg(start + 1).arg(end + 1);
}

// Reads a decimal integer as the C library does: leading blanks and a sign, up to the first other
// character; 0 without digits.
int LeadingNumber(const QString& token)
{
    int i = 0;
    while (i < token.size() && (token[i] == u' ' || token[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == u'+' || token[i] == u'-'))
        negative = token[i++] == u'-';
    long long value = 0;
    for (; i < token.size() && token[i].isDigit() && token[i].unicode() < 128; ++i)
        value = std::min<long long>(value * 10 + (token[i].unicode() - '0'), 1LL << 30);
    return int(negative ? -value : value);
}

}  // namespace

QString BuildSelectedPagesText(const QList<int>& selection, int focused)
{
    if (selection.isEmpty())
        return focused >= 0 ? QStringLiteral("%1,").arg(focused + 1) : QString();
    QList<int> sorted = selection;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QString text;
    int start = sorted.first(), end = start;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (sorted[i] == end + 1) {
            end = sorted[i];
            continue;
        }
        text += RunText(start, end);
        start = end = sorted[i];
    }
    return text + RunText(start, end);
}

QList<PageRun> ParsePageRuns(const QString& text)
{
    QList<PageRun> runs;
    if (text.startsWith(u','))
        return runs;
    qsizetype begin = 0;
    for (qsizetype comma = text.indexOf(u','); comma >= 0; comma = text.indexOf(u',', begin)) {
        const QString token = text.mid(begin, comma - begin);
        begin = comma + 1;
        const qsizetype dash = token.indexOf(u'-', 1);
        if (dash < 1) {
            runs.append({LeadingNumber(token) - 1, 1});
            continue;
        }
        const int first = LeadingNumber(token.left(dash));
        const int last = LeadingNumber(token.mid(dash + 1));
        runs.append({first - 1, last - first + 1});
    }
    return runs;
}

QString TrimRange(const QString& text)
{
    QString trimmed = text.trimmed();
    const auto trim = [&trimmed](QChar c) {
        while (trimmed.startsWith(c))
            trimmed.remove(0, 1);
        while (trimmed.endsWith(c))
            trimmed.chop(1);
    };
    trim(u'-');
    trim(u',');
    return trimmed + u',';
}

QList<int> NormalisedPages(const QList<PageRun>& runs, int pageCount)
{
    QList<int> pages;
    for (const PageRun& run : runs)
        for (int i = 0; i < run.count && run.start + i < pageCount; ++i)
            if (run.start + i >= 0)
                pages.append(run.start + i);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

QList<PageRun> RunsFromHighest(const QList<int>& ascendingPages)
{
    QList<PageRun> runs;
    for (int page : ascendingPages) {
        if (!runs.isEmpty() && runs.last().start + runs.last().count == page)
            ++runs.last().count;
        else
            runs.append({page, 1});
    }
    std::reverse(runs.begin(), runs.end());
    return runs;
}

}  // namespace PageRuns
