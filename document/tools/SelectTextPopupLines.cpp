/*
 * Reads the selected text paragraph by paragraph and returns it as lines. Collect turns the first
 * and last selected characters into points with CharProbe, then walks the analyser's paragraphs in
 * order to see which of them hold these points. Text is taken from the paragraph holding the first
 * point up to the one holding the last.
 */
#include "document/tools/SelectTextPopupLines.h"

#include <algorithm>

#include "contracts/IPage.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"

namespace {

// The left edge of a character's box at its vertical middle.
bool CharProbe(IPD_TextPage* textPage, int index, PointF* out)
{
    // A box from 700 down to 688 gives y 694, away from the upper and lower edges, where
    // neighbouring paragraphs could meet.
    PointF upperLeft{-1, -1}, lowerRight{-1, -1};
    textPage->GetCharBox(index, &upperLeft, &lowerRight);
    *out = PointF{upperLeft.x, upperLeft.y - (upperLeft.y - lowerRight.y) / 2};
    return true;
}

bool ParagraphHolds(IPD_Paragraph* paragraph, const PointF& point)
{
    float quad[8] = {};
    paragraph->GetQuad(quad);
    // Corners lower-left and upper-right span the paragraph's rectangle.
    const float left = std::min(quad[0], quad[4]), right = std::max(quad[0], quad[4]);
    const float bottom = std::min(quad[1], quad[5]), top = std::max(quad[1], quad[5]);
    return point.x >= left && point.x <= right && point.y >= bottom && point.y <= top;
}

QString ParagraphText(IPD_Paragraph* paragraph, int from, int to)
{
    const char* text = paragraph->GetText(from, to);
    return text ? QString::fromUtf8(text) : QString();
}

}  // namespace

QStringList CSelectTextPopupLines::SplitLines(const QString& text)
{
    // Empty lines between two breaks are kept.
    return text.split(QLatin1Char('\n'));
}

QStringList CSelectTextPopupLines::Collect(IPage* page)
{
    QStringList lines;
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!textPage || !analyser)
        return lines;
    int from = -1, to = -1;
    page->GetTextSelection(&from, &to);
    // An end of -1 means there is no selection to read; equal ends give no lines either.
    if (from == -1 || to == -1 || from == to)
        return lines;
    PointF start, end;
    CharProbe(textPage, from, &start);
    CharProbe(textPage, to, &end);

    bool found = false;
    for (int i = 0; i < analyser->CountParagraphs(); ++i) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(i);
        if (!paragraph)
            continue;
        const bool holdsStart = ParagraphHolds(paragraph, start);
        const bool holdsEnd = ParagraphHolds(paragraph, end);
        // This is -1 for an empty paragraph, which the last branch below then skips.
        const int last = paragraph->CountChars() - 1;
        int startIndex = -1, endIndex = -1;
        if (holdsStart) {
            found = true;
            startIndex = paragraph->IndexAtPoint(&start);
        }
        if (holdsEnd)
            endIndex = paragraph->IndexAtPoint(&end);
        QString text;
        bool stop = false;
        // With the start in paragraph 1 and the end in 3, the walk takes 1 from startIndex to its
        // last character, 2 whole, and 3 from 0 to endIndex.
        if (holdsStart && holdsEnd) {
            text = ParagraphText(paragraph, startIndex, endIndex);
            stop = true;
        } else if (holdsStart) {
            text = ParagraphText(paragraph, startIndex, last);
        } else if (holdsEnd) {
            // An end met before the start is ignored and the walk goes on.
            if (found) {
                if (endIndex >= 0)
                    text = ParagraphText(paragraph, 0, endIndex);
                stop = true;
            }
        } else if (found && last >= 0) {
            // A paragraph between the two ends is selected whole, however short.
            text = ParagraphText(paragraph, 0, last);
        }
        // Splitting an empty string would add one empty line, so it is left out.
        if (!text.isEmpty())
            lines += SplitLines(text);
        if (stop)
            break;
    }
    return lines;
}
