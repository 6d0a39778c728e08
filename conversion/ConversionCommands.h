#pragma once
// The document tab's conversion and batch commands that this subsystem carries out.
#include <functional>

#include "contracts/ICommandHandler.h"

class IHost;
class QString;
class QWidget;

class CConversionCommands : public ICommandHandler {
public:
    // Exports the pages of a PDF as pictures of a format (0 BMP, 1 JPEG, 2 PNG, 3 TIFF, 4 GIF)
    // into a folder, with its own dialog. Given by the picture export at start-up; while none is
    // given the export commands stay disabled.
    using ImageExport = std::function<void(QWidget* owner, const QString& pdf, const QString& folder, int format)>;
    static void SetImageExport(ImageExport exporter);

    explicit CConversionCommands(IHost* host) : m_host(host) {}
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    // Converts the file on the web service (OCR after the language choice).
    void Convert(QWidget* owner, const QString& path, int conversion);
    // Hands the file to the desktop's mail program as an attachment; a failure is said.
    static void SendByEmail(QWidget* owner, const QString& path);

    IHost* m_host;
};
