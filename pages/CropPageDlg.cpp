#include "pages/CropPageDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "pages/CropPageList.h"
#include "pages/PageDialogButtons.h"
#include "pages/CropPreviewWnd.h"
#include "pages/CropUnits.h"
#include "pages/PageOrganiseText.h"
#include "services/InterfaceLocale.h"
#include "services/LangService.h"

namespace {

enum Side { kTop, kBottom, kLeft, kRight };
constexpr double kMaxMargin = 100000;

// Each margin's label: top, bottom, left, right.
constexpr unsigned kSideLabels[] = {PageText::kCropTop, PageText::kCropBottom, PageText::kCropLeft,
                                    PageText::kCropRight};

}  // namespace

CCropPageDlg::CCropPageDlg(IPD_Document* document, int currentPage, QWidget* parent)
    : QDialog(parent), m_document(document), m_pageCount(document ? document->CountPages() : 0),
      m_unit(CropUnits::kInch)
{
    m_currentPage = std::clamp(currentPage, 0, std::max(0, m_pageCount - 1));
    if (m_document && m_pageCount > 0)
        m_page.reset(m_document->GetPage(m_currentPage));
    m_message = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    setWindowTitle(LangText(PageText::kCropCaption));
    BuildLayout();
    if (m_page) {
        const CropMargins margins = CropGeometry::MarginsOf(m_page->GetPageBox(), m_page->GetCropBox());
        m_preview->SetMargins(margins);
        SetMarginsFromPoints(margins);
    }
    UpdateSizeLabel();
}

CCropPageDlg::~CCropPageDlg() = default;

void CCropPageDlg::BuildLayout()
{
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(new QLabel(LangText(PageText::kCropHint), this));
    m_preview = new CCropPreviewWnd(this);
    m_preview->SetPage(m_page.get());
    m_preview->SetMarginsListener([this](const CropMargins& margins) {
        SetMarginsFromPoints(margins);
        UpdateSizeLabel();
    });
    previewColumn->addWidget(m_preview, 1);
    m_sizeLabel = new QLabel(this);
    previewColumn->addWidget(m_sizeLabel);

    auto* settingsColumn = new QVBoxLayout;
    settingsColumn->addWidget(BuildMarginsGroup());
    settingsColumn->addWidget(BuildPagesGroup());
    settingsColumn->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(previewColumn, 1);
    columns->addLayout(settingsColumn);

    QDialogButtonBox* buttons = MakePageDialogButtons(this, &m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
}

QWidget* CCropPageDlg::BuildMarginsGroup()
{
    auto* group = new QGroupBox(LangText(PageText::kCropMargins), this);
    auto* grid = new QGridLayout(group);
    for (int side = kTop; side <= kRight; ++side) {
        auto* box = new QDoubleSpinBox(group);
        box->setDecimals(2);
        box->setRange(0, kMaxMargin);
        box->setSingleStep(0.1);
        m_margins[side] = box;
        grid->addWidget(new QLabel(LangText(kSideLabels[side]), group), side, 0);
        grid->addWidget(box, side, 1);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_settingBoxes)
                UpdatePreviewFromBoxes();
        });
    }
    m_unitBox = new QComboBox(group);
    for (int unit : {CropUnits::kInch, CropUnits::kCentimetre, CropUnits::kMillimetre})
        m_unitBox->addItem(LangText(unsigned(unit)), unit);
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, &CCropPageDlg::OnUnitChanged);
    grid->addWidget(new QLabel(LangText(PageText::kCropUnit), group), 4, 0);
    grid->addWidget(m_unitBox, 4, 1);
    m_reset = new QPushButton(LangText(PageText::kCropReset), group);
    m_reset->setFlat(true);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        SetMarginsFromPoints({});
        UpdatePreviewFromBoxes();
    });
    grid->addWidget(m_reset, 5, 1, Qt::AlignRight);
    return group;
}

QWidget* CCropPageDlg::BuildPagesGroup()
{
    auto* group = new QGroupBox(LangText(PageText::kPageRange), this);
    auto* grid = new QGridLayout(group);
    m_allPages = new QRadioButton(LangText(PageText::kAllPages), group);
    m_range = new QRadioButton(LangText(PageText::kRangeLabel), group);
    m_range->setChecked(true);
    m_rangeEdit = new QLineEdit(QStringLiteral("%1,").arg(m_currentPage + 1), group);
    connect(m_allPages, &QRadioButton::toggled, m_rangeEdit, [this](bool all) { m_rangeEdit->setEnabled(!all); });
    grid->addWidget(m_allPages, 0, 0, 1, 2);
    grid->addWidget(m_range, 1, 0);
    grid->addWidget(m_rangeEdit, 1, 1);
    grid->addWidget(new QLabel(LangText(PageText::kOfPageCount).replace(QStringLiteral("%d"), QString::number(m_pageCount)), group), 1, 2);
    grid->addWidget(new QLabel(LangText(PageText::kRangeExample), group), 2, 1, 1, 2);
    m_subsetBox = new QComboBox(group);
    for (int subset : {CropPageList::kAllOfRange, CropPageList::kEvenOnly, CropPageList::kOddOnly})
        m_subsetBox->addItem(LangText(unsigned(subset)), subset);
    grid->addWidget(new QLabel(LangText(PageText::kSubsetLabel), group), 3, 0);
    grid->addWidget(m_subsetBox, 3, 1, 1, 2);
    return group;
}

CropMargins CCropPageDlg::MarginsInPoints() const
{
    return {CropUnits::ToPoints(m_margins[kTop]->value(), m_unit),
            CropUnits::ToPoints(m_margins[kBottom]->value(), m_unit),
            CropUnits::ToPoints(m_margins[kLeft]->value(), m_unit),
            CropUnits::ToPoints(m_margins[kRight]->value(), m_unit)};
}

void CCropPageDlg::SetMarginsFromPoints(const CropMargins& margins)
{
    m_settingBoxes = true;
    const double values[] = {margins.top, margins.bottom, margins.left, margins.right};
    for (int side = kTop; side <= kRight; ++side)
        m_margins[side]->setValue(CropUnits::FromPoints(values[side], m_unit));
    m_settingBoxes = false;
}

void CCropPageDlg::UpdatePreviewFromBoxes()
{
    m_preview->SetMargins(MarginsInPoints());
    UpdateSizeLabel();
}

// A change of unit shows the same lengths in the new unit; the preview keeps its points.
void CCropPageDlg::OnUnitChanged()
{
    const int unit = m_unitBox->currentData().toInt();
    if (unit == m_unit)
        return;
    m_settingBoxes = true;
    for (QDoubleSpinBox* box : m_margins)
        box->setValue(CropUnits::Convert(box->value(), unit, m_unit));
    m_settingBoxes = false;
    m_unit = unit;
    UpdateSizeLabel();
}

void CCropPageDlg::UpdateSizeLabel()
{
    if (!m_page) {
        m_sizeLabel->setText(LangText(PageText::kCropSize));
        return;
    }
    const FloatRect box = CropGeometry::CropBoxFrom(m_page->GetPageBox(), MarginsInPoints());
    const double w = CropUnits::FromPoints(std::max(0.0f, box.Width()), m_unit);
    const double h = CropUnits::FromPoints(std::max(0.0f, box.Height()), m_unit);
    m_sizeLabel->setText(LangText(PageText::kCropSize) +
                         QStringLiteral("%1 × %2 %3").arg(LocaleNumber(w, 2), LocaleNumber(h, 2), m_unitBox->currentText()));
}

void CCropPageDlg::accept()
{
    const CropPageList::Result list = CropPageList::Build(m_allPages->isChecked(), m_rangeEdit->text(),
                                                          m_subsetBox->currentData().toInt(), m_pageCount);
    if (!list.ok) {
        m_message(LangText(PageText::kBadCropRange).arg(list.badPiece).arg(m_pageCount));
        m_rangeEdit->setFocus();
        return;
    }
    if (list.pages.isEmpty()) {
        m_message(LangText(PageText::kNoPageToCrop));
        return;
    }
    const CropMargins margins = MarginsInPoints();
    for (int page : list.pages) {
        EngineRef<IPD_Page> engine(m_document->GetPage(page));
        if (!engine || !CropGeometry::LeavesPage(engine->GetPageBox(), margins)) {
            m_message(LangText(PageText::kMarginsLeaveNothing).arg(page + 1));
            return;
        }
    }
    m_resultPages = list.pages;
    m_resultMargins = margins;
    QDialog::accept();
}
