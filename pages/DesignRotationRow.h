#pragma once
// The rotation choice of the watermark and background dialogs: 45°, 0°, −45°, −90° or a custom
// angle in whole degrees.
#include <QWidget>

class QButtonGroup;
class QDoubleSpinBox;

class CDesignRotationRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCustom = 1000;  // the id of the custom button; the others' id is their angle

    explicit CDesignRotationRow(QWidget* parent = nullptr);
    float Angle() const;
    // Checks the button of the angle (custom for any other) without telling.
    void SetAngle(float angle);
    QButtonGroup* Group() const { return m_group; }
    QDoubleSpinBox* CustomAngle() const { return m_custom; }

Q_SIGNALS:
    void angleChanged();

private:
    QButtonGroup* m_group;
    QDoubleSpinBox* m_custom;
};
