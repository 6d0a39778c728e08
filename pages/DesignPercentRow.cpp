#include "pages/DesignPercentRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "services/InterfaceLocale.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"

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
    m_minus = MakeStepButton("PageDesigner/deflate.pdf", -1);
    m_plus = MakeStepButton("PageDesigner/inflate.pdf", 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_slider, 1);
    row->addWidget(m_box);
    row->addWidget(m_minus);
    row->addWidget(m_plus);
    connect(m_slider, &QSlider::valueChanged, this, &CDesignPercentRow::ShowValue);
    connect(m_slider, &QSlider::rangeChanged, this, &CDesignPercentRow::ShowValue);
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        m_slider->setValue(m_box->itemData(index).toInt());
        ShowValue();
    });
    ShowValue();
}

// Steps of one percent, as fine as the slider goes: the buttons set a value the slider and the
// list reach only by hand.
CIconTextButton* CDesignPercentRow::MakeStepButton(const char* icon, int step)
{
    constexpr int kIconSide = 16;
    auto* button = new CIconTextButton(this);
    button->SetIcon(SkinPath(QString::fromLatin1(icon)));
    button->SetIconSize(kIconSide, kIconSide);
    button->SetBkColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
    button->setFixedSize(kIconSide + 6, kIconSide + 6);
    connect(button, &QAbstractButton::clicked, this, [this, step] { m_slider->setValue(m_slider->value() + step); });
    return button;
}

void CDesignPercentRow::ShowValue()
{
    // The listed value, when it is one, is the current item: the arrow keys step from there.
    const QSignalBlocker quiet(m_box);
    m_box->setCurrentIndex(m_box->findData(m_slider->value()));
    m_box->setEditText(PercentText(m_slider->value()));
    m_minus->setEnabled(m_slider->value() > m_slider->minimum());
    m_plus->setEnabled(m_slider->value() < m_slider->maximum());
}
