#include "conversion/BatchDialogLauncher.h"

#include <QDesktopServices>

#include "contracts/IHost.h"
#include "conversion/MultiplDlg.h"
#include "conversion/SignedInToken.h"

namespace BatchDialogLauncher {

void Run(QWidget* owner, IHost* host, int mode, const QString& key, unsigned title, const QString& suffix)
{
    CMultiplDlg dialog(owner);
    dialog.SetUp(mode, key, title, suffix);
    BatchDialogServices services;
    services.openDocument = [host](const QString& path) {
        if (host)
            host->OpenDocumentFile(path);
    };
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.accessToken = SignedInAccessToken;
    dialog.SetServices(services);
    dialog.exec();
}

}  // namespace BatchDialogLauncher
