#pragma once
// The option page of the size mode: fit, actual size, shrink oversized pages or a scale of the
// user's own, and whether each page takes the printer's paper nearest its own size.
#include "printing/PrintOptionPage.h"

#include "printing/PrintSettings.h"

class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;

class CPrintSizePage : public CPrintOptionPage {
    Q_OBJECT
public:
    CPrintSizePage(const PrintSettings& settings, QWidget* parent);

    // The size mode of the checked radio.
    PrintSizeMode Mode() const;
    // Writes the scale and the paper choice of the page into the settings.
    void Store(PrintSettings* settings) const;

    // The radio of a size mode, or null for a mode of another page.
    QRadioButton* Radio(PrintSizeMode mode) const;
    QDoubleSpinBox* ScaleBox() const { return m_scale; }
    QCheckBox* PaperBySizeCheck() const { return m_paperBySize; }

private:
    void OnRadio();

    QRadioButton* m_fit = nullptr;
    QRadioButton* m_actual = nullptr;
    QRadioButton* m_shrink = nullptr;
    QRadioButton* m_custom = nullptr;
    QDoubleSpinBox* m_scale = nullptr;
    QCheckBox* m_paperBySize = nullptr;
};
