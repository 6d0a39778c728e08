#pragma once
// A category tab of the tool pane: a text button that owns its sub-pane. Hovered it sits on a
// light-blue capsule; selected (checked) its label is painted with a blue-to-pink gradient inside
// a white capsule outlined with the same gradient, and the label stays even when the group's
// labels are switched off.
#include "uikit/UiEditElement.h"

class CUiTabElement : public CUiEditElement {
public:
    void Paint(QPainter& painter) override;

    // The capsule around a label of w × h centred in the element rectangle r.
    static QRect LabelCapsule(const QRect& r, int w, int h);
    // All a selected tab paints for that label: the capsule with its round ends and its outline,
    // which reach beyond the capsule's rectangle.
    static QRect PaintedBounds(const QRect& r, int w, int h);
    // The least room after this tab so that its capsule, when selected, never covers the next
    // tab's label (nor the next one's this tab's label): what the capsule's ends reach beyond the
    // label, less the two tabs' padding.
    int CapsuleSpacing() const;
};
