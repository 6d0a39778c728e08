#pragma once
// The option page of several pages per sheet: how many (a preset or a grid of the user's own),
// in which order, framed or not.
#include "printing/PrintOptionPage.h"

#include "printing/PrintSettings.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class CPrintNupPage : public CPrintOptionPage {
    Q_OBJECT
public:
    CPrintNupPage(const PrintSettings& settings, QWidget* parent);

    // A preset's grid follows the paper: the longer side takes the larger count.
    void SetLandscape(bool landscape);
    // Writes the grid, the order and the borders into the settings (of their orientation).
    void Store(PrintSettings* settings) const;

    QComboBox* PagesPerSheetBox() const { return m_perSheet; }
    QSpinBox* ColumnsBox() const { return m_columns; }
    QSpinBox* RowsBox() const { return m_rows; }
    QComboBox* OrderBox() const { return m_order; }
    QCheckBox* BordersCheck() const { return m_borders; }

private:
    void OnPagesPerSheet();

    bool m_landscape = false;
    QComboBox* m_perSheet = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    QComboBox* m_order = nullptr;
    QCheckBox* m_borders = nullptr;
};
