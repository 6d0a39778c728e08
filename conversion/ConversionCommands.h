#pragma once
// The document tab's conversion and batch commands that this subsystem carries out.
#include <functional>

#include "contracts/ICommandHandler.h"

class IHost;
class QString;
class QWidget;

class CConversionCommands : public ICommandHandler {
public:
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
