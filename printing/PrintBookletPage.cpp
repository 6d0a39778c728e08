#include "printing/PrintBookletPage.h"

#include <QComboBox>
#include <QFormLayout>

#include <algorithm>

#include "printing/PrintText.h"

using namespace PrintText;

CPrintBookletPage::CPrintBookletPage(const PrintSettings& settings, QWidget* parent) : CPrintOptionPage(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);  // the host's group frames the page
    m_binding = new QComboBox(this);
    m_binding->addItem(EditText(kBindingLeft), true);
    m_binding->addItem(EditText(kBindingRight), false);
    m_binding->setCurrentIndex(settings.bookletLeftBinding ? 0 : 1);
    form->addRow(Text(kBinding), m_binding);
    m_sides = new QComboBox(this);
    for (unsigned id : {kBothSides, kFrontSides, kBackSides})
        m_sides->addItem(EditText(id));
    m_sides->setCurrentIndex(std::clamp(settings.bookletSides, 0, 2));
    form->addRow(Text(kBookletSides), m_sides);
    connect(m_sides, &QComboBox::currentIndexChanged, this, &CPrintBookletPage::sidesChanged);
}

int CPrintBookletPage::Sides() const
{
    return m_sides->currentIndex();
}

void CPrintBookletPage::Store(PrintSettings* settings) const
{
    settings->bookletLeftBinding = m_binding->currentData().toBool();
    settings->bookletSides = Sides();
}
