#pragma once
// The document tab's conversion and batch commands that this subsystem carries out.
#include <functional>
#include <memory>

#include "contracts/ICommandHandler.h"
#include "conversion/tools/WorkerRun.h"

class IHost;
class QString;
class QWidget;

class CConversionCommands : public ICommandHandler {
public:
    explicit CConversionCommands(IHost* host) : m_host(host) {}
    // A mail program still starting is left alone; the wait for it ends.
    ~CConversionCommands() override = default;
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    // Converts the file on the web service (OCR after the language choice).
    void Convert(QWidget* owner, const QString& path, int conversion);
    // Hands the file to the desktop's mail program as an attachment, on a thread of its own (the
    // mail program may take a minute to start); a failure is said when it is known.
    void SendByEmail(QWidget* owner, const QString& path);
    static void ShowMailFailure(QWidget* owner, int result, const QString& program, const QString& details);

    IHost* m_host;
    std::unique_ptr<CWorkerRun> m_mail;  // the hand-over under way or last made
};
