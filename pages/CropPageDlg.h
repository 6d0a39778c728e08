#pragma once
// The crop dialog: the current page with a crop box that can be dragged, four margins (top,
// bottom, left, right) in inches, centimetres or millimetres, and the pages to crop. It changes
// nothing itself: after Accepted the caller reads ResultPages() and ResultMargins() (points) and
// crops. OK refuses, with a message, a range that names no page of the document and margins that
// leave nothing of a chosen page.
#include <QDialog>
#include <QList>

#include <functional>

#include "engine/EngineRef.h"
#include "pages/CropGeometry.h"

class CCropPreviewWnd;
class IPD_Document;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CCropPageDlg : public QDialog {
    Q_OBJECT
public:
    // document is borrowed; currentPage is clamped into the document.
    CCropPageDlg(IPD_Document* document, int currentPage, QWidget* parent = nullptr);
    ~CCropPageDlg() override;

    QList<int> ResultPages() const { return m_resultPages; }
    CropMargins ResultMargins() const { return m_resultMargins; }

    // The margin boxes in the shown unit, in the order top, bottom, left, right.
    QDoubleSpinBox* MarginBox(int side) const { return m_margins[side]; }
    QComboBox* UnitBox() const { return m_unitBox; }
    QComboBox* SubsetBox() const { return m_subsetBox; }
    QRadioButton* AllPagesButton() const { return m_allPages; }
    QRadioButton* RangeButton() const { return m_range; }
    QLineEdit* RangeEdit() const { return m_rangeEdit; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }
    CCropPreviewWnd* Preview() const { return m_preview; }
    int Unit() const { return m_unit; }
    // Where refusals are told; a message box unless replaced.
    void SetMessageSink(std::function<void(const QString&)> sink) { m_message = std::move(sink); }

    // The margins of the boxes in points, and the boxes set from points.
    CropMargins MarginsInPoints() const;
    void SetMarginsFromPoints(const CropMargins& margins);

public Q_SLOTS:
    void accept() override;

private:
    void BuildLayout();
    QWidget* BuildMarginsGroup();
    QWidget* BuildPagesGroup();
    void OnUnitChanged();
    void UpdatePreviewFromBoxes();
    void UpdateSizeLabel();

    IPD_Document* m_document;
    EngineRef<IPD_Page> m_page;
    int m_currentPage;
    int m_pageCount;
    int m_unit;
    bool m_settingBoxes = false;
    CCropPreviewWnd* m_preview = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    QComboBox* m_unitBox = nullptr;
    QPushButton* m_reset = nullptr;
    QRadioButton* m_allPages = nullptr;
    QRadioButton* m_range = nullptr;
    QLineEdit* m_rangeEdit = nullptr;
    QComboBox* m_subsetBox = nullptr;
    QPushButton* m_ok = nullptr;
    QList<int> m_resultPages;
    CropMargins m_resultMargins;
    std::function<void(const QString&)> m_message;
};
