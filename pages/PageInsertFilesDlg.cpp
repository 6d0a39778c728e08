#include "pages/PageInsertFilesDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include <QDialogButtonBox>

#include "pages/PageDialogButtons.h"
#include "pages/PageOrganiseText.h"
#include "pages/PageSubsetBox.h"
#include "services/LangService.h"

CInsertFilesDlg::CInsertFilesDlg(int sourcePageCount, int targetPageCount, int insertAt, QWidget* parent)
    : QDialog(parent), m_targetPageCount(std::max(0, targetPageCount))
{
    setWindowTitle(LangText(PageText::kInsertCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildPagesGroup(sourcePageCount));
    layout->addWidget(BuildPlaceGroup(targetPageCount));
    layout->addWidget(MakePageDialogButtons(this, &m_ok));
    if (insertAt < 0) {
        m_anchors[kFirstPage]->setChecked(true);
    } else {
        m_anchors[kChosenPage]->setChecked(true);
        m_page->setValue(insertAt + 1);
    }
}

QWidget* CInsertFilesDlg::BuildPagesGroup(int sourcePageCount)
{
    auto* group = new QGroupBox(LangText(PageText::kPagesToInsert), this);
    auto* grid = new QGridLayout(group);
    m_all = new QRadioButton(LangText(PageText::kAllPages), group);
    m_rangeChoice = new QRadioButton(LangText(PageText::kRangeLabel), group);
    m_range = new QLineEdit(QStringLiteral("1"), group);
    m_range->setEnabled(false);
    m_all->setChecked(true);
    connect(m_rangeChoice, &QRadioButton::toggled, m_range, &QLineEdit::setEnabled);
    m_subset = MakePageSubsetBox(group);
    grid->addWidget(m_all, 0, 0, 1, 3);
    grid->addWidget(m_rangeChoice, 1, 0);
    grid->addWidget(m_range, 1, 1);
    grid->addWidget(new QLabel(LangText(PageText::kOfPageCount).replace(QStringLiteral("%d"),
                                                                        QString::number(sourcePageCount)),
                               group),
                    1, 2);
    grid->addWidget(new QLabel(LangText(PageText::kSubsetLabel), group), 2, 0);
    grid->addWidget(m_subset, 2, 1, 1, 2);
    return group;
}

QWidget* CInsertFilesDlg::BuildPlaceGroup(int targetPageCount)
{
    auto* group = new QGroupBox(LangText(PageText::kWhereToInsert), this);
    auto* grid = new QGridLayout(group);
    const unsigned texts[] = {PageText::kFirstPage, PageText::kLastPage, PageText::kPageLabel};
    for (int anchor = 0; anchor < 3; ++anchor) {
        m_anchors[anchor] = new QRadioButton(LangText(texts[anchor]), group);
        grid->addWidget(m_anchors[anchor], anchor, 0);
    }
    m_page = new QSpinBox(group);
    m_page->setRange(1, std::max(1, targetPageCount));
    m_page->setEnabled(false);
    connect(m_anchors[kChosenPage], &QRadioButton::toggled, m_page, &QSpinBox::setEnabled);
    grid->addWidget(m_page, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("/ %1").arg(targetPageCount), group), 2, 2);
    m_position = new QComboBox(group);
    m_position->addItem(LangText(PageText::kInsertBefore));
    m_position->addItem(LangText(PageText::kInsertAfter));
    grid->addWidget(m_position, 3, 0, 1, 3);
    return group;
}

void CInsertFilesDlg::accept()
{
    int index = 0;
    if (m_anchors[kLastPage]->isChecked())
        index = m_targetPageCount - 1;
    else if (m_anchors[kChosenPage]->isChecked())
        index = m_page->value() - 1;
    if (m_position->currentIndex() == 1)
        ++index;
    m_nInsertAt = std::clamp(index, 0, m_targetPageCount);
    m_bAllPages = m_all->isChecked() ? 1 : 0;
    m_strRange = m_bAllPages ? QString() : m_range->text();
    m_nSubset = std::max(0, m_subset->currentIndex());
    QDialog::accept();
}
