#pragma once
// A shown window whose word-wrapped text changed (a message, a result) keeps the height it had
// for the old text unless told: Qt does not grow a top-level window for its labels' wrapped
// height. This grows it, at its width, to the height its layout needs.
class QWidget;

void GrowForWrappedText(QWidget* window);
