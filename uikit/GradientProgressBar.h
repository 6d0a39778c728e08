#pragma once
// The bar of the progress window: a white track filled from the left with a gradient up to the
// current position, with the percentage written over it.
#include <QFont>
#include <QWidget>
#include <optional>

#include "uikit/DrawingHelpers.h"

class CGradientProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CGradientProgressBar(QWidget* parent = nullptr);

    // Range and position behave as the standard progress control's: a position is clamped to
    // the range when it is set; a later range change keeps it as it is.
    void SetRange32(int lower, int upper);
    // Returns the previous step.
    int SetStep(int step);
    // Returns the previous position.
    int SetPos(int position);
    int GetPos() const { return m_position; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }

    void SetColors(ColorRef start, ColorRef end);
    void ShowPercentage(bool show);

    // Width of the filled part: the position as a fraction of the upper bound (the lower bound is
    // not subtracted), none when the position lies outside the range.
    static std::optional<int> FilledWidth(int lower, int upper, int position, int clientWidth);
    // The percentage written on the bar: position × 100 / upper, truncated.
    static int PercentText(int upper, int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_step = 10;
    ColorRef m_startColour = 0x007D00;
    ColorRef m_endColour = 0x007D00;
    bool m_showPercentage = false;
};
