#include "pages/DesignPercentRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "services/InterfaceLocale.h"

namespace {

QString PercentText(int value)
{
    return LocalePercent(value, 0);
}

}  // namespace

CDesignPercentRow::CDesignPercentRow(QSlider* slider, const QList<int>& presets, QWidget* parent)
    : QWidget(parent), m_slider(slider)
{
    m_box = new QComboBox(this);
    // Editable only to show values between the listed ones; the user chooses or slides.
    m_box->setEditable(true);
    m_box->lineEdit()->setReadOnly(true);
    m_box->setInsertPolicy(QComboBox::NoInsert);
    for (int value : presets)
        m_box->addItem(PercentText(value), value);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_slider, 1);
    row->addWidget(m_box);
    connect(m_slider, &QSlider::valueChanged, this, &CDesignPercentRow::ShowValue);
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        m_slider->setValue(m_box->itemData(index).toInt());
        ShowValue();
    });
    ShowValue();
}

void CDesignPercentRow::ShowValue()
{
    // The listed value, when it is one, is the current item: the arrow keys step from there.
    const QSignalBlocker quiet(m_box);
    m_box->setCurrentIndex(m_box->findData(m_slider->value()));
    m_box->setEditText(PercentText(m_slider->value()));
}
