#pragma once
// The option page of the booklet mode: where the booklet is bound and which sides print.
#include "printing/PrintOptionPage.h"

#include "printing/PrintSettings.h"

class QComboBox;

class CPrintBookletPage : public CPrintOptionPage {
    Q_OBJECT
public:
    CPrintBookletPage(const PrintSettings& settings, QWidget* parent);

    // Writes the binding and the sides into the settings.
    void Store(PrintSettings* settings) const;
    // 0 both sides, 1 front sides only, 2 back sides only.
    int Sides() const;

    QComboBox* BindingBox() const { return m_binding; }
    QComboBox* SidesBox() const { return m_sides; }

Q_SIGNALS:
    void sidesChanged();

private:
    QComboBox* m_binding = nullptr;
    QComboBox* m_sides = nullptr;
};
