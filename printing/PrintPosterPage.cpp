#include "printing/PrintPosterPage.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include "printing/PrintText.h"
#include "services/InterfaceLocale.h"

using namespace PrintText;

namespace {

constexpr double kPointsPerInch = 72;

}  // namespace

CPrintPosterPage::CPrintPosterPage(const PrintSettings& settings, QWidget* parent) : CPrintOptionPage(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);  // the host's group frames the page
    m_tileScale = new QDoubleSpinBox(this);
    m_tileScale->setRange(10, 800);
    m_tileScale->setDecimals(1);
    m_tileScale->setPrefix(LocalePercentPrefix());
    m_tileScale->setSuffix(LocalePercentSuffix());
    m_tileScale->setValue(settings.posterScale * 100);
    form->addRow(Text(kTileScale), m_tileScale);
    // The overlap is typed in inches, to a thousandth.
    m_overlap = new QDoubleSpinBox(this);
    m_overlap->setRange(0, 2);
    m_overlap->setDecimals(3);
    m_overlap->setSingleStep(0.001);
    m_overlap->setValue(settings.posterOverlap / kPointsPerInch);
    form->addRow(Text(kOverlap), m_overlap);
    m_cutMarks = new QCheckBox(Text(kCutMarks), this);
    m_cutMarks->setChecked(settings.posterCutMarks);
    form->addRow(QString(), m_cutMarks);
    m_labels = new QCheckBox(Text(kLabels), this);
    m_labels->setChecked(settings.posterLabels);
    form->addRow(QString(), m_labels);
    m_largeOnly = new QCheckBox(Text(kLargePagesOnly), this);
    m_largeOnly->setChecked(settings.tileLargePagesOnly);
    form->addRow(QString(), m_largeOnly);
}

void CPrintPosterPage::Store(PrintSettings* settings) const
{
    settings->posterScale = m_tileScale->value() / 100.0;
    settings->posterOverlap = m_overlap->value() * kPointsPerInch;
    settings->posterCutMarks = m_cutMarks->isChecked();
    settings->posterLabels = m_labels->isChecked();
    settings->tileLargePagesOnly = m_largeOnly->isChecked();
}
