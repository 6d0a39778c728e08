#include "printing/PrintNupPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

#include "printing/PrintText.h"

using namespace PrintText;

CPrintNupPage::CPrintNupPage(const PrintSettings& settings, QWidget* parent)
    : CPrintOptionPage(parent), m_landscape(settings.landscape)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);  // the host's group frames the page
    m_perSheet = new QComboBox(this);
    for (int count : {2, 4, 6, 9, 16})
        m_perSheet->addItem(QString::number(count), count);
    m_perSheet->addItem(EditText(kCustomGrid), 0);  // a grid of the user's own
    // A grid of a preset's count is that preset; any other grid is a custom one.
    const int preset = m_perSheet->findData(settings.columns * settings.rows);
    m_perSheet->setCurrentIndex(preset >= 0 ? preset : m_perSheet->count() - 1);
    form->addRow(Text(kPagesPerSheet), m_perSheet);
    auto* grid = new QHBoxLayout;
    m_columns = new QSpinBox(this);
    m_rows = new QSpinBox(this);
    for (QSpinBox* box : {m_columns, m_rows}) {
        box->setRange(1, 99);
        grid->addWidget(box);
    }
    m_columns->setValue(std::clamp(settings.columns, 1, 99));
    m_rows->setValue(std::clamp(settings.rows, 1, 99));
    form->addRow(Text(kGrid), grid);
    m_order = new QComboBox(this);
    for (unsigned id : {kOrderAcross, kOrderAcrossFromRight, kOrderDown, kOrderDownFromRight})
        m_order->addItem(EditText(id));
    m_order->setCurrentIndex(static_cast<int>(settings.order));
    form->addRow(Text(kPageOrder), m_order);
    m_borders = new QCheckBox(Text(kPageBorders), this);
    m_borders->setChecked(settings.pageBorders);
    form->addRow(QString(), m_borders);
    connect(m_perSheet, &QComboBox::currentIndexChanged, this, &CPrintNupPage::OnPagesPerSheet);
    OnPagesPerSheet();
}

void CPrintNupPage::SetLandscape(bool landscape)
{
    m_landscape = landscape;
    OnPagesPerSheet();
}

// A preset shows its grid in the columns and rows, which only the custom grid lets the user type.
void CPrintNupPage::OnPagesPerSheet()
{
    const int count = m_perSheet->currentData().toInt();
    const bool custom = count == 0;
    m_columns->setEnabled(custom);
    m_rows->setEnabled(custom);
    if (custom)
        return;
    int columns = 1, rows = 1;
    GridForPagesPerSheet(count, m_landscape, &columns, &rows);
    const QSignalBlocker quietColumns(m_columns), quietRows(m_rows);
    m_columns->setValue(columns);
    m_rows->setValue(rows);
}

void CPrintNupPage::Store(PrintSettings* settings) const
{
    if (const int count = m_perSheet->currentData().toInt()) {
        GridForPagesPerSheet(count, settings->landscape, &settings->columns, &settings->rows);
    } else {
        settings->columns = m_columns->value();
        settings->rows = m_rows->value();
    }
    settings->order = static_cast<PrintPageOrder>(m_order->currentIndex());
    settings->pageBorders = m_borders->isChecked();
}
