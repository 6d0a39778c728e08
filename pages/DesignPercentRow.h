#pragma once
// A percentage of a design dialog (a watermark's scale or opacity): its slider with the list of
// usual values beside it. The list shows the slider's value ("30%"); choosing a value moves the
// slider to it.
#include <QList>
#include <QWidget>

class QComboBox;
class QSlider;

class CDesignPercentRow : public QWidget {
    Q_OBJECT
public:
    // Takes the slider into the row; presets are the listed percentages, in order.
    CDesignPercentRow(QSlider* slider, const QList<int>& presets, QWidget* parent);

    QComboBox* Box() const { return m_box; }
    // Shows the slider's value in the list's box (after the slider was set with signals blocked).
    void ShowValue();

private:
    QSlider* m_slider;
    QComboBox* m_box;
};
