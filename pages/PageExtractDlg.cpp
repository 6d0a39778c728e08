#include "pages/PageExtractDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <QDialogButtonBox>

#include "pages/PageDialogButtons.h"
#include "pages/PageOrganiseText.h"
#include "pages/PageSubsetBox.h"
#include "services/LangService.h"

CExtractPageRangeDlg::CExtractPageRangeDlg(int pageCount, int currentPage, const QString& initialRange,
                                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LangText(PageText::kExtractCaption));
    const QString start = initialRange.isEmpty() ? QStringLiteral("%1,").arg(currentPage + 1) : initialRange;
    m_range = new QLineEdit(start, this);
    m_subset = MakePageSubsetBox(this);
    auto* form = new QFormLayout;
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(
        new QLabel(LangText(PageText::kOfPageCount).replace(QStringLiteral("%d"), QString::number(pageCount)), this));
    form->addRow(LangText(PageText::kRangeTextLabel), rangeRow);
    form->addRow(QString(), new QLabel(LangText(PageText::kRangeExample), this));
    form->addRow(LangText(PageText::kSubsetLabel), m_subset);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakePageDialogButtons(this, &m_ok));
}

void CExtractPageRangeDlg::accept()
{
    m_strRange = m_range->text();
    if (m_strRange.trimmed().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), LangText(PageText::kEmptyRange));
        return;
    }
    m_nSubset = std::max(0, m_subset->currentIndex());
    QDialog::accept();
}
