#include "pages/DesignPageRange.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include "services/LangService.h"

QList<int> PagesOfRange(const DesignRange& range, int pageCount)
{
    QList<int> pages;
    int first = 0, last = pageCount - 1;
    if (range.first >= 0 && range.last >= 0) {
        first = range.first;
        last = qMin(range.last, pageCount - 1);
    }
    int step = 1;
    if (range.odd && !range.even) {
        step = 2;
        if (first % 2 == 1)
            ++first;  // index 0, 2, 4 …: odd page numbers
    } else if (range.even && !range.odd) {
        step = 2;
        if (first % 2 == 0)
            ++first;
    }
    for (int i = qMax(first, 0); i <= last; i += step)
        pages.append(i);
    return pages;
}

CDesignRangeDlg::CDesignRangeDlg(QWidget* parent, int pageCount, const DesignRange& range)
    : QDialog(parent), m_pageCount(pageCount), m_result(range)
{
    setWindowTitle(LangText(34408));
    m_rangeBox = new QComboBox(this);
    m_rangeBox->addItem(LangText(34285), 34285);
    m_rangeBox->addItem(LangText(34287), 34287);
    m_first = new QSpinBox(this);
    m_last = new QSpinBox(this);
    for (QSpinBox* box : {m_first, m_last})
        box->setRange(1, qMax(1, pageCount));
    m_filterBox = new QComboBox(this);
    for (unsigned id : {34055u, 34056u, 34057u})
        m_filterBox->addItem(LangText(id), id);

    // Values outside the document fall back to the whole document; a range covering it all is
    // shown as all pages.
    int first = range.first, last = range.last;
    if (first + 1 > pageCount)
        first = 0;
    if (last + 1 > pageCount)
        last = pageCount - 1;
    const bool all = (first < 0 && last < 0) || (first <= 0 && (last < 0 || last >= pageCount - 1));
    m_rangeBox->setCurrentIndex(all ? 0 : 1);
    m_first->setValue(all ? 1 : qMax(first, 0) + 1);
    m_last->setValue(all ? pageCount : (last < 0 ? pageCount : last + 1));
    m_filterBox->setCurrentIndex(range.odd && range.even ? 0 : range.even ? 1 : range.odd ? 2 : 0);

    auto* row = new QHBoxLayout;
    row->addWidget(m_first);
    row->addWidget(m_last);
    auto* form = new QFormLayout(this);
    form->addRow(LangText(34408), m_rangeBox);
    form->addRow(QString(), row);
    form->addRow(QString(), m_filterBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LangText(34603));
    buttons->button(QDialogButtonBox::Cancel)->setText(LangText(34604));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDesignRangeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDesignRangeDlg::reject);
    connect(m_rangeBox, &QComboBox::currentIndexChanged, this, [this] { EnableRange(); });
    connect(m_filterBox, &QComboBox::currentIndexChanged, this, [this](int filter) {
        if (!FilterLeavesPages(m_rangeBox->currentIndex() == 0, m_first->value(), m_last->value(), filter,
                               m_pageCount))
            m_filterBox->setCurrentIndex(0);
    });
    connect(m_first, &QSpinBox::valueChanged, this, [this](int v) {
        if (v > m_last->value())
            m_first->setValue(m_last->value());
    });
    connect(m_last, &QSpinBox::valueChanged, this, [this](int v) {
        if (v < m_first->value())
            m_last->setValue(m_first->value());
    });
    EnableRange();
}

void CDesignRangeDlg::EnableRange()
{
    const bool custom = m_rangeBox->currentIndex() == 1;
    m_first->setEnabled(custom);
    m_last->setEnabled(custom);
}

bool CDesignRangeDlg::FilterLeavesPages(bool allPages, int first1, int last1, int filter, int pageCount)
{
    if (filter == 0)
        return true;
    if (allPages)
        return pageCount >= 2 || filter == 2;
    if (last1 - first1 >= 1)
        return true;
    return (filter == 1 && last1 % 2 == 0) || (filter == 2 && last1 % 2 != 0);
}

void CDesignRangeDlg::accept()
{
    const bool all = m_rangeBox->currentIndex() == 0;
    const int filter = m_filterBox->currentIndex();
    if (!FilterLeavesPages(all, m_first->value(), m_last->value(), filter, m_pageCount)) {
        m_filterBox->setCurrentIndex(0);
        return;
    }
    m_result.first = all ? -1 : m_first->value() - 1;
    m_result.last = all ? -1 : m_last->value() - 1;
    m_result.odd = filter != 1 ? 1 : 0;
    m_result.even = filter != 2 ? 1 : 0;
    QDialog::accept();
}
