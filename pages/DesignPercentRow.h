#pragma once
// A percentage of a design dialog (a scale or an opacity): its slider with the list of usual
// values and a minus and a plus button beside it. The list shows the slider's value ("30%");
// choosing a value moves the slider to it; the buttons step it by one, each disabled at its end
// of the slider's range.
#include <QList>
#include <QWidget>

class CIconTextButton;
class QComboBox;
class QSlider;

class CDesignPercentRow : public QWidget {
    Q_OBJECT
public:
    // Takes the slider into the row; presets are the listed percentages, in order.
    CDesignPercentRow(QSlider* slider, const QList<int>& presets, QWidget* parent);

    QComboBox* Box() const { return m_box; }
    CIconTextButton* MinusButton() const { return m_minus; }
    CIconTextButton* PlusButton() const { return m_plus; }
    // Shows the slider's value in the list's box (after the slider was set with signals blocked).
    void ShowValue();

private:
    CIconTextButton* MakeStepButton(const char* icon, int step);

    QSlider* m_slider;
    QComboBox* m_box;
    CIconTextButton* m_minus = nullptr;
    CIconTextButton* m_plus = nullptr;
};
