#pragma once
// The option page of the poster mode: how much larger each page prints, how far neighbouring
// tiles overlap, and the cut marks, labels and whether only large pages are tiled.
#include "printing/PrintOptionPage.h"

#include "printing/PrintSettings.h"

class QCheckBox;
class QDoubleSpinBox;

class CPrintPosterPage : public CPrintOptionPage {
    Q_OBJECT
public:
    CPrintPosterPage(const PrintSettings& settings, QWidget* parent);

    // Writes the page's poster choices into the settings.
    void Store(PrintSettings* settings) const;

    QDoubleSpinBox* TileScaleBox() const { return m_tileScale; }
    QDoubleSpinBox* OverlapBox() const { return m_overlap; }
    QCheckBox* CutMarksCheck() const { return m_cutMarks; }
    QCheckBox* LabelsCheck() const { return m_labels; }
    QCheckBox* LargePagesOnlyCheck() const { return m_largeOnly; }

private:
    QDoubleSpinBox* m_tileScale = nullptr;
    QDoubleSpinBox* m_overlap = nullptr;
    QCheckBox* m_cutMarks = nullptr;
    QCheckBox* m_labels = nullptr;
    QCheckBox* m_largeOnly = nullptr;
};
