#pragma once
// Opens the batch dialog modally for a caller: the document's merge command here, the start
// page's tiles and the page-design dialogs elsewhere. A PDF result is opened through the host.
#include <QString>

class IHost;
class IPD_PageDesign;
class QWidget;

namespace BatchDialogLauncher {

void Run(QWidget* owner, IHost* host, int mode, const QString& key, unsigned title, const QString& suffix);
// The page-design modes, from a design dialog: design's element of kind (PD_DesignKind) added
// (update 0) or updated (1) on many files; the dialog offers removing too.
void RunDesign(QWidget* owner, IHost* host, IPD_PageDesign* design, int kind, int update);

}  // namespace BatchDialogLauncher
