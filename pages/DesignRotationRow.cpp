/*
 * Offers four fixed angles as radio buttons and a spin box for another whole degree. The id of a
 * fixed button is its angle, so Angle() needs no table; the custom id stands for whatever the box
 * holds. User clicks and edits of the box both end in angleChanged, while SetAngle moves the
 * controls silently.
 */
#include "pages/DesignRotationRow.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>

#include "pages/DesignSampleHelpers.h"
#include "services/LangService.h"

CDesignRotationRow::CDesignRotationRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_group = new QButtonGroup(this);
    for (int angle : {45, 0, -45, -90}) {
        auto* radio = new QRadioButton(QString::number(angle) + QChar(0x00B0), this);
        m_group->addButton(radio, angle);
        row->addWidget(radio);
    }
    auto* custom = new QRadioButton(LangText(34287), this);
    m_group->addButton(custom, kCustom);
    row->addWidget(custom);
    m_custom = new QDoubleSpinBox(this);
    m_custom->setRange(-360, 360);
    m_custom->setDecimals(0);
    row->addWidget(m_custom);
    SetAngle(0);
    connect(m_group, &QButtonGroup::idClicked, this, [this] {
        m_custom->setEnabled(m_group->checkedId() == kCustom);
        Q_EMIT angleChanged();
    });
    connect(m_custom, &QDoubleSpinBox::valueChanged, this, &CDesignRotationRow::angleChanged);
}

float CDesignRotationRow::Angle() const
{
    const int checked = m_group->checkedId();
    return checked == kCustom ? float(m_custom->value()) : float(checked);
}

void CDesignRotationRow::SetAngle(float angle)
{
    // With the box unblocked, setValue would reach angleChanged through the valueChanged
    // connection.
    QSignalBlocker blockGroup(m_group), blockCustom(m_custom);
    QAbstractButton* fixed = nullptr;
    for (int candidate : {45, 0, -45, -90})
        if (FloatEquals(angle, float(candidate)))
            fixed = m_group->button(candidate);
    (fixed ? fixed : m_group->button(kCustom))->setChecked(true);
    // The box follows the fixed angles too: -45 checks its button and leaves a disabled box
    // showing -45, while 30 matches none, checks the custom button and enables the box.
    m_custom->setValue(angle);
    m_custom->setEnabled(!fixed);
}
