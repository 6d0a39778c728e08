#include "pages/DesignMarginRows.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSignalBlocker>

#include "pages/DesignUnits.h"
#include "services/LangService.h"

CDesignMarginRows::CDesignMarginRows(QWidget* parent) : QWidget(parent), m_unit(design_units::kInch)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_unitBox = new QComboBox(this);
    for (int unit : design_units::kUnitOrder)
        m_unitBox->addItem(LangText(static_cast<unsigned>(unit)), unit);
    form->addRow(LangText(65409), m_unitBox);
    const unsigned labels[4] = {65432, 65433, 65434, 65435};
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QDoubleSpinBox(this);
        m_edits[i]->setRange(0, 100000);
        m_edits[i]->setDecimals(2);
        form->addRow(LangText(labels[i]), m_edits[i]);
        connect(m_edits[i], &QDoubleSpinBox::valueChanged, this, &CDesignMarginRows::marginsChanged);
    }
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, &CDesignMarginRows::OnUnitChanged);
}

void CDesignMarginRows::OnUnitChanged()
{
    const int unit = m_unitBox->currentData().toInt();
    if (unit == m_unit)
        return;
    const int old = m_unit;
    m_unit = unit;
    for (QDoubleSpinBox* edit : m_edits) {
        QSignalBlocker block(edit);
        edit->setValue(design_units::ConvertUnit(float(edit->value()), unit, old));
    }
    Q_EMIT marginsChanged();
}

void CDesignMarginRows::SetPoints(float left, float right, float top, float bottom)
{
    QSignalBlocker blockUnit(m_unitBox);
    m_unit = design_units::kInch;
    m_unitBox->setCurrentIndex(0);
    const float values[4] = {top, bottom, left, right};
    for (int i = 0; i < 4; ++i) {
        QSignalBlocker block(m_edits[i]);
        m_edits[i]->setValue(values[i] / 72.0f);
    }
}

void CDesignMarginRows::SetShown(float top, float bottom, float left, float right, int unit)
{
    {
        QSignalBlocker blockUnit(m_unitBox);
        const int index = m_unitBox->findData(unit);
        m_unitBox->setCurrentIndex(index >= 0 ? index : 0);
        m_unit = m_unitBox->currentData().toInt();
    }
    const float values[4] = {top, bottom, left, right};
    for (int i = 0; i < 4; ++i) {
        QSignalBlocker block(m_edits[i]);
        m_edits[i]->setValue(values[i]);
    }
}

void CDesignMarginRows::Shown(float* top, float* bottom, float* left, float* right) const
{
    *top = float(m_edits[0]->value());
    *bottom = float(m_edits[1]->value());
    *left = float(m_edits[2]->value());
    *right = float(m_edits[3]->value());
}

void CDesignMarginRows::Points(float* left, float* right, float* top, float* bottom) const
{
    *top = design_units::ToPoints(float(m_edits[0]->value()), m_unit);
    *bottom = design_units::ToPoints(float(m_edits[1]->value()), m_unit);
    *left = design_units::ToPoints(float(m_edits[2]->value()), m_unit);
    *right = design_units::ToPoints(float(m_edits[3]->value()), m_unit);
}
