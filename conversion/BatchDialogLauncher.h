#pragma once
// Opens the batch dialog modally for a caller: the document's merge command here, the start
// page's tiles and the page-design dialogs elsewhere. A PDF result is opened through the host.
#include <QString>

class IHost;
class QWidget;

namespace BatchDialogLauncher {

void Run(QWidget* owner, IHost* host, int mode, const QString& key, unsigned title, const QString& suffix);

}  // namespace BatchDialogLauncher
