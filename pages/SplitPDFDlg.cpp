#include "pages/SplitPDFDlg.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "pages/PageDialogButtons.h"
#include "pages/PageOrganiseText.h"
#include "services/LangService.h"

namespace {
constexpr int kMaxPagesPerPart = 1000;
constexpr double kMaxMegabytes = 1000.0;
}  // namespace

CSplitPDFDlg::CSplitPDFDlg(QWidget* parent) : QDialog(parent), m_dlgOutput(this)
{
    setWindowTitle(LangText(PageText::kSplitCaption));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(LangText(PageText::kSplitHow), this), 0, 0, 1, 3);
    const unsigned modeTexts[] = {PageText::kSplitByPages, PageText::kSplitBySize, PageText::kSplitByBookmarks};
    for (int mode = 0; mode < 3; ++mode) {
        m_modes[mode] = new QRadioButton(LangText(modeTexts[mode]), this);
        grid->addWidget(m_modes[mode], 1 + mode, 0);
        connect(m_modes[mode], &QRadioButton::toggled, this, [this, mode](bool on) {
            if (on)
                SetMode(mode);
        });
    }
    m_pages = new QSpinBox(this);
    m_pages->setRange(1, kMaxPagesPerPart);
    m_pages->setValue(1);
    m_size = new QDoubleSpinBox(this);
    m_size->setDecimals(2);
    m_size->setRange(1.0, kMaxMegabytes);
    m_size->setValue(1.0);
    grid->addWidget(new QLabel(LangText(PageText::kMaxPages), this), 1, 1);
    grid->addWidget(m_pages, 1, 2);
    grid->addWidget(new QLabel(LangText(PageText::kMaxMegabytes), this), 2, 1);
    grid->addWidget(m_size, 2, 2);
    m_output = new QPushButton(LangText(PageText::kOutputOptionsButton), this);
    connect(m_output, &QPushButton::clicked, this, [this] {
        m_dlgOutput.m_nSplitMode = m_nSplitMode;
        m_dlgOutput.Run();
    });
    QDialogButtonBox* buttons = MakePageDialogButtons(this, &m_ok);
    buttons->addButton(m_output, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    m_modes[0]->setChecked(true);
    SetMode(0);
}

void CSplitPDFDlg::SetMode(int mode)
{
    m_nSplitMode = mode;
    m_pages->setEnabled(mode == 0);
    m_size->setEnabled(mode == 1);
}

void CSplitPDFDlg::accept()
{
    m_nPagesPerPart = m_pages->value();
    // Whole megabytes, cut toward zero: 999.99 gives 999.
    m_nMaxMB = int(std::trunc(m_size->value()));
    QDialog::accept();
}
