#pragma once
// The print dialog: printer and paper, the pages to print, copies, how pages meet the paper,
// and on the left the live preview of the sheets with a navigator and the print scale. It fills
// a PrintSettings; OK is refused while a typed range is not valid.
#include <QDialog>
#include <QList>
#include <QSizeF>
#include <QTimer>

#include "printing/PrintPlan.h"

class CPageNavPane;
class CPrintPreview;
class IPD_Document;
class QCheckBox;
class QLabel;
class QComboBox;
class QDoubleSpinBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CPrintDialog : public QDialog {
    Q_OBJECT

public:
    // pageCount and the settings' current page set up the range choices.
    CPrintDialog(const PrintSettings& settings, int pageCount, QWidget* parent);

    PrintSettings Settings() const;

    // What the preview draws: the document, its pages' sizes as the view shows them, and the
    // name that poster labels carry. Without it the preview shows empty paper.
    void SetPreviewSource(IPD_Document* document, const QList<QSizeF>& pageSizes, const QString& name);
    // The sheet the preview shows (0-based) and how many sheets one copy takes.
    int PreviewSheet() const { return m_previewSheet; }
    int PreviewSheetCount() const { return m_previewSheetCount; }
    // Whether the preview shows the choices as they stand (no change waits to be drawn).
    bool PreviewIsCurrent() const;

    QComboBox* PrinterBox() const { return m_printer; }
    QComboBox* PaperBox() const { return m_paper; }
    QComboBox* WhatToPrintBox() const { return m_printWhat; }
    QComboBox* OrientationBox() const { return m_orientation; }
    QComboBox* RangeBox() const { return m_range; }
    QLineEdit* RangeEdit() const { return m_rangeText; }
    QComboBox* SubsetBox() const { return m_subset; }
    QCheckBox* ReverseCheck() const { return m_reverse; }
    QSpinBox* CopiesBox() const { return m_copies; }
    QCheckBox* CollateCheck() const { return m_collate; }
    QRadioButton* SizeButton(PrintSizeMode mode) const;
    QDoubleSpinBox* ScaleBox() const { return m_scale; }
    QCheckBox* PaperBySizeCheck() const { return m_paperBySize; }
    QComboBox* PagesPerSheetBox() const { return m_perSheet; }
    QSpinBox* ColumnsBox() const { return m_columns; }
    QSpinBox* RowsBox() const { return m_rows; }
    QComboBox* OrderBox() const { return m_order; }
    QCheckBox* BordersCheck() const { return m_borders; }
    QComboBox* BindingBox() const { return m_binding; }
    QComboBox* BookletSidesBox() const { return m_bookletSides; }
    QDoubleSpinBox* PosterScaleBox() const { return m_posterScale; }
    QDoubleSpinBox* OverlapBox() const { return m_overlap; }
    QCheckBox* CutMarksCheck() const { return m_cutMarks; }
    QCheckBox* LargePagesOnlyCheck() const { return m_largeOnly; }
    QCheckBox* LabelsCheck() const { return m_labels; }
    QCheckBox* DuplexCheck() const { return m_duplex; }
    QComboBox* FlipBox() const { return m_flip; }
    CPrintPreview* Preview() const { return m_preview; }
    CPageNavPane* Navigator() const { return m_navigator; }
    QLabel* ZoomLabel() const { return m_zoom; }
    QCheckBox* AutoRotateCheck() const { return m_autoRotate; }
    QCheckBox* CentreCheck() const { return m_centre; }
    QCheckBox* GreyCheck() const { return m_grey; }
    QCheckBox* ImageCheck() const { return m_asImage; }
    QPushButton* PrintButton() const { return m_ok; }

    void accept() override;

private:
    // The dialog at its size hint, but no larger than the screen it opens on.
    void FitIntoScreen();
    QWidget* MakePreviewPanel();
    QWidget* MakePrinterGroup();
    QWidget* MakePagesGroup();
    QWidget* MakeSizeGroup();
    QLayout* MakeMultipleRows(QWidget* group);
    QLayout* MakeBookletRows(QWidget* group);
    QLayout* MakePosterRows(QWidget* group);
    void FillPapers();
    void OnPagesPerSheet();
    void TakePrinterDuplex();
    void OnRangeKind();
    void OnSizeMode();
    // Every choice that changes the sheets asks for a new preview; the requests of one event
    // round are drawn once.
    void WatchForChanges();
    void RefreshPreview();
    PrintSheet PosterView(const QList<PrintSheet>& sheets, bool poster);
    void OnSheetStep();

    PrintSettings m_settings;
    int m_pageCount = 0;
    QComboBox* m_printer = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_printWhat = nullptr;
    QComboBox* m_orientation = nullptr;
    QComboBox* m_range = nullptr;
    QLineEdit* m_rangeText = nullptr;
    QComboBox* m_subset = nullptr;
    QCheckBox* m_reverse = nullptr;
    QSpinBox* m_copies = nullptr;
    QCheckBox* m_collate = nullptr;
    QRadioButton* m_fit = nullptr;
    QRadioButton* m_actual = nullptr;
    QRadioButton* m_shrink = nullptr;
    QRadioButton* m_custom = nullptr;
    QDoubleSpinBox* m_scale = nullptr;
    QCheckBox* m_paperBySize = nullptr;
    QRadioButton* m_multiple = nullptr;
    QComboBox* m_perSheet = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    QComboBox* m_order = nullptr;
    QCheckBox* m_borders = nullptr;
    QRadioButton* m_booklet = nullptr;
    QComboBox* m_binding = nullptr;
    QComboBox* m_bookletSides = nullptr;
    QRadioButton* m_poster = nullptr;
    QDoubleSpinBox* m_posterScale = nullptr;
    QDoubleSpinBox* m_overlap = nullptr;
    QCheckBox* m_cutMarks = nullptr;
    QCheckBox* m_largeOnly = nullptr;
    QCheckBox* m_labels = nullptr;
    QCheckBox* m_duplex = nullptr;
    QComboBox* m_flip = nullptr;
    // The user's own duplex choice, given back when a booklet no longer decides it.
    bool m_userDuplex = false;
    int m_userFlip = 0;
    bool m_bookletDecides = false;
    CPrintPreview* m_preview = nullptr;
    CPageNavPane* m_navigator = nullptr;
    QLabel* m_zoom = nullptr;
    QTimer m_refresh;
    IPD_Document* m_document = nullptr;
    QList<QSizeF> m_pageSizes;
    QString m_name;
    int m_previewSheet = 0;
    int m_previewSheetCount = 0;
    // The navigator chose the sheet: a zoomed poster tile follows it.
    bool m_sheetStepped = false;
    QCheckBox* m_autoRotate = nullptr;
    QCheckBox* m_centre = nullptr;
    QCheckBox* m_grey = nullptr;
    QCheckBox* m_asImage = nullptr;
    QPushButton* m_ok = nullptr;
};
