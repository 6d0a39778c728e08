#pragma once
// How a search hit's context is laid out in the result list: broken into lines that fit a width
// (at a break character when there is one, else before the character that overflows), with the
// occurrences of the search text (ignoring case) marked on each line, an occurrence that runs
// over a line end marked on both lines.
#include <QList>
#include <QString>

#include <functional>

struct FindResultLine {
    int first = 0;  // character indexes into the context, inclusive
    int last = -1;
    QList<QPair<int, int>> ranges;  // marked parts, relative to first, inclusive
};

namespace FindResultLayout {

// width: the text width available; measure: the width of a text in the list's font.
QList<FindResultLine> LayOut(const QString& context, const QString& searchText, int width,
                             const std::function<int(const QString&)>& measure);

}  // namespace FindResultLayout
