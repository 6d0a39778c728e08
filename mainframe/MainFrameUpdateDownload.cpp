// CMainFrame: the download of an offered installer, with progress and cancel, and what follows it.
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <thread>

#include "services/LangService.h"
#include "mainframe/MainFrame.h"

namespace {

QString DownloadFolder(const CMainFrameServices& services)
{
    if (services.downloadFolder)
        return services.downloadFolder();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// The bar runs in thousandths of the size, so that sizes beyond int and tiny files both show.
int Thousandths(qint64 received, qint64 total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>(std::min<qint64>(1000, received * 1000 / total));
}

}  // namespace

void CMainFrame::DownloadUpdate(const CUpdateInfo& info)
{
    IUpdateChecker* checker = m_services.updateChecker;
    if (!checker)
        return;
    const QString folder = DownloadFolder(m_services);
    QProgressDialog dialog(LangText(64900).arg(info.version), LangText(64901), 0, 1000, this);
    dialog.setWindowTitle(LangText(62137));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    std::atomic<bool> cancel{false};
    connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancel] { cancel = true; });

    QEventLoop loop;
    UpdateDownload result = UpdateDownload::Failed;
    QString saved;
    // Progress crosses to this thread queued on the dialog, so nothing arrives once it is gone.
    std::thread worker([&] {
        result = checker->DownloadInstaller(
            info, folder,
            [&dialog](qint64 received, qint64 total) {
                const int value = Thousandths(received, total);
                QMetaObject::invokeMethod(&dialog, [&dialog, value] { dialog.setValue(value); }, Qt::QueuedConnection);
            },
            cancel, &saved);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    dialog.show();
    loop.exec();
    worker.join();
    dialog.hide();

    switch (result) {
    case UpdateDownload::Verified: {
        // The installer is handed to the user, who starts it; the folder shows where it is.
        if (m_services.openUrl)
            m_services.openUrl(QUrl::fromLocalFile(QFileInfo(saved).absolutePath()));
        QMessageBox::information(this, LangText(62137), LangText(64902).arg(info.version, QDir::toNativeSeparators(saved)));
        return;
    }
    case UpdateDownload::Mismatch: QMessageBox::warning(this, LangText(62137), LangText(64903)); return;
    case UpdateDownload::Failed: QMessageBox::warning(this, LangText(62137), LangText(64904)); return;
    case UpdateDownload::Cancelled: return;
    }
}
