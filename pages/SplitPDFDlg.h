#pragma once
// How to split the open document: parts of a number of pages, parts up to a file size, or one
// part per top-level bookmark; the output options are kept in m_dlgOutput for the caller.
#include <QDialog>

#include "pages/SplitOutputDlg.h"

class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

class CSplitPDFDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSplitPDFDlg(QWidget* parent = nullptr);

    int m_nSplitMode = 0;  // 0 by page count, 1 by file size, 2 by top-level bookmarks
    int m_nPagesPerPart = 1;
    int m_nMaxMB = 1;
    CSplitOutputDlg m_dlgOutput;

    QRadioButton* ModeButton(int mode) const { return m_modes[mode]; }
    QSpinBox* PagesBox() const { return m_pages; }
    QDoubleSpinBox* SizeBox() const { return m_size; }
    QPushButton* OutputButton() const { return m_output; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    void SetMode(int mode);

    QRadioButton* m_modes[3] = {};
    QSpinBox* m_pages = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QPushButton* m_output = nullptr;
    QPushButton* m_ok = nullptr;
};
