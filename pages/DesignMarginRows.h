#pragma once
// The four margins of the header/footer and Bates dialogs in a unit the user chooses; the
// page-design object always gets points.
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;

class CDesignMarginRows : public QWidget {
    Q_OBJECT
public:
    explicit CDesignMarginRows(QWidget* parent = nullptr);

    // Shows margins given in points (in inches, inch selected).
    void SetPoints(float left, float right, float top, float bottom);
    // The margins shown, in points.
    void Points(float* left, float* right, float* top, float* bottom) const;
    // The shown numbers in the current unit, and that unit (a LengthUnit).
    void Shown(float* top, float* bottom, float* left, float* right) const;
    int Unit() const { return m_unit; }
    // Shows numbers in a unit (a preset's).
    void SetShown(float top, float bottom, float left, float right, int unit);

    QComboBox* UnitBox() const { return m_unitBox; }
    QDoubleSpinBox* Edit(int i) const { return m_edits[i]; }  // top, bottom, left, right

Q_SIGNALS:
    void marginsChanged();

private:
    void OnUnitChanged();

    int m_unit;
    QComboBox* m_unitBox;
    QDoubleSpinBox* m_edits[4];
};
