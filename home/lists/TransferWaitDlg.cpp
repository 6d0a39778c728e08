/*
 * Shows a transfer's progress by polling the shared job and passes Cancel on to it as a flag.
 * Nothing here closes the dialog when the transfer ends; that is left to the code that opened it.
 */
#include "home/lists/TransferWaitDlg.h"

#include "home/lists/TransferJob.h"

#include "services/LangService.h"
#include "uikit/WindowTitleWidth.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CTransferWaitDlg::CTransferWaitDlg(const std::shared_ptr<CTransferJob>& job, QWidget* parent)
    : QDialog(parent), m_job(job)
{
    setWindowTitle(LangText(65814));
    KeepTitleWhole(this);
    setObjectName(QStringLiteral("TransferWaitDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LangText(65814), this));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    layout->addWidget(m_bar);
    auto* cancel = new QPushButton(LangText(34604), this);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, [this, cancel] {
        m_job->cancelled = true;
        // The flag is only a request and the dialog stays until the transfer notices it, so the
        // disabled button shows that the press was taken.
        cancel->setEnabled(false);
    });
    // The transfer only writes the job's atomics; the bar reads them here, on the UI thread.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { m_bar->setValue(m_job->progress.load()); });
    timer->start(100);
    setModal(false);
}

int CTransferWaitDlg::Position() const
{
    // The bar may trail the job's progress by about one timer interval of 100 ms.
    return m_bar->value();
}
