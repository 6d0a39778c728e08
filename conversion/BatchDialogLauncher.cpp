#include "conversion/BatchDialogLauncher.h"

#include <QDesktopServices>

#include "contracts/IHost.h"
#include "conversion/MultiplDlg.h"
#include "conversion/SignedInToken.h"

namespace BatchDialogLauncher {

namespace {

constexpr unsigned kMultipleFilesTitle = 34407;  // "应用到多个文件"

}  // namespace

namespace {

void Show(QWidget* owner, IHost* host, int mode, const QString& key, unsigned title, const QString& suffix,
          IPD_PageDesign* design)
{
    CMultiplDlg dialog(owner);
    dialog.SetUp(mode, key, title, suffix);
    dialog.SetDesign(design);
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

}  // namespace

void Run(QWidget* owner, IHost* host, int mode, const QString& key, unsigned title, const QString& suffix)
{
    Show(owner, host, mode, key, title, suffix, nullptr);
}

void RunDesign(QWidget* owner, IHost* host, IPD_PageDesign* design, int kind, int update)
{
    static const char* const kKeys[] = {"bg", "wm", "hf", "bates"};
    if (kind < 0 || kind > 3)
        return;
    const QString key = QLatin1String(update ? "update-" : "add-") + QLatin1String(kKeys[kind]);
    Show(owner, host, CMultiplDlg::kBackground + kind, key, kMultipleFilesTitle, QString(), design);
}

}  // namespace BatchDialogLauncher
