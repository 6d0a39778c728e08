#pragma once
// Where the callout of a popup note goes: a triangle from the annotation to the nearest edge of
// the note, 60 pixels wide at the note and 10 pixels beside the note's middle.
#include <QPoint>
#include <QRect>

#include <optional>

struct PopupCallout {
    QRect rect;  // view client coordinates
    // The triangle, relative to the rectangle's top-left corner.
    QPoint apex;
    QPoint base1;
    QPoint base2;
};

namespace PopupCalloutRules {

constexpr int kBaseWidth = 60;
constexpr int kOffset = 10;

// The callout between the annotation's rectangle and the note's (both in view pixels); none when
// they overlap, when the annotation lies beside the note in no direction, or when the rectangle
// comes out empty.
std::optional<PopupCallout> Compute(const QRect& annot, const QRect& note);

}  // namespace PopupCalloutRules
