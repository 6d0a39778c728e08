#include "printing/PrintSizePage.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "printing/PrintText.h"
#include "services/InterfaceLocale.h"

using namespace PrintText;

CPrintSizePage::CPrintSizePage(const PrintSettings& settings, QWidget* parent) : CPrintOptionPage(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);  // the host's group frames the page
    m_fit = new QRadioButton(Text(kFit), this);
    m_actual = new QRadioButton(Text(kActualSize), this);
    m_shrink = new QRadioButton(Text(kShrink), this);
    m_custom = new QRadioButton(Text(kCustomScale), this);
    m_scale = new QDoubleSpinBox(this);
    m_scale->setRange(0.1, 800);
    m_scale->setDecimals(1);
    m_scale->setPrefix(LocalePercentPrefix());
    m_scale->setSuffix(LocalePercentSuffix());
    m_scale->setValue(settings.scale * 100);
    for (QRadioButton* button : {m_fit, m_actual, m_shrink})
        column->addWidget(button);
    auto* customRow = new QHBoxLayout;
    customRow->addWidget(m_custom);
    customRow->addWidget(m_scale);
    column->addLayout(customRow);
    m_paperBySize = new QCheckBox(Text(kPaperByPageSize), this);
    m_paperBySize->setChecked(settings.paperByPageSize);
    column->addWidget(m_paperBySize);
    column->addStretch();
    // A run in one of the other modes starts this page at fit.
    QRadioButton* chosen = Radio(settings.sizeMode);
    (chosen ? chosen : m_fit)->setChecked(true);
    for (QRadioButton* button : {m_fit, m_actual, m_shrink, m_custom})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OnRadio();
        });
    // Typing a scale means printing at that scale.
    connect(m_scale, &QDoubleSpinBox::valueChanged, m_custom, [this] { m_custom->setChecked(true); });
    OnRadio();
}

// Only a page on a sheet of its own, not enlarged or reduced by choice, takes its own paper.
void CPrintSizePage::OnRadio()
{
    m_paperBySize->setEnabled(!m_custom->isChecked());
}

PrintSizeMode CPrintSizePage::Mode() const
{
    if (m_actual->isChecked())
        return PrintSizeMode::ActualSize;
    if (m_shrink->isChecked())
        return PrintSizeMode::ShrinkOversized;
    if (m_custom->isChecked())
        return PrintSizeMode::CustomScale;
    return PrintSizeMode::Fit;
}

void CPrintSizePage::Store(PrintSettings* settings) const
{
    settings->scale = m_scale->value() / 100.0;
    settings->paperByPageSize = m_paperBySize->isChecked();
}

QRadioButton* CPrintSizePage::Radio(PrintSizeMode mode) const
{
    switch (mode) {
    case PrintSizeMode::Fit: return m_fit;
    case PrintSizeMode::ActualSize: return m_actual;
    case PrintSizeMode::ShrinkOversized: return m_shrink;
    case PrintSizeMode::CustomScale: return m_custom;
    default: break;
    }
    return nullptr;
}
