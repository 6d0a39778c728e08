#include "pages/PageInsertBlankDlg.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <QDialogButtonBox>

#include "pages/PageDialogButtons.h"
#include "pages/PageOrganiseText.h"
#include "services/LangService.h"
#include "uikit/WindowTitleWidth.h"

CInsertBlankPagesDlg::CInsertBlankPagesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(PageText::kInsertBlankCaption));
    KeepTitleWhole(this);
    m_count = new QSpinBox(this);
    m_count->setRange(1, kMaxBlankPages);
    m_count->setValue(1);
    auto* form = new QFormLayout;
    form->addRow(LangText(PageText::kNumberOfPages), m_count);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakePageDialogButtons(this, &m_ok));
}

void CInsertBlankPagesDlg::accept()
{
    m_nPageCount = m_count->value();
    QDialog::accept();
}
