#pragma once
// The small window a list shows while a cloud transfer runs: a line of text, the progress and
// Cancel, which asks the transfer to stop.
#include <QDialog>

#include <memory>

class CTransferJob;
class QProgressBar;

class CTransferWaitDlg : public QDialog {
    Q_OBJECT
public:
    CTransferWaitDlg(const std::shared_ptr<CTransferJob>& job, QWidget* parent);
    int Position() const;

private:
    std::shared_ptr<CTransferJob> m_job;
    QProgressBar* m_bar = nullptr;
};
