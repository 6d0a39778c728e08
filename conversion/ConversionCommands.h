#pragma once
// The document tab's conversion and batch commands that this subsystem carries out.
#include <functional>
#include <memory>
#include <vector>

#include "contracts/ICommandHandler.h"
#include "conversion/tools/WorkerRun.h"

class CDocumentCopy;
class COrvendPDFDoc;
class IHost;
class QString;
class QWidget;

class CConversionCommands : public ICommandHandler {
public:
    explicit CConversionCommands(IHost* host);
    // A mail program still starting is left alone; the wait for it ends. The copies handed to
    // mail programs go with the program.
    ~CConversionCommands() override;
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    // Converts the document as it is now on the web service (OCR after the language choice).
    void Convert(COrvendPDFDoc* document, QWidget* owner, int conversion);
    // Hands the document as it is now to the desktop's mail program as an attachment, on a thread
    // of its own (the mail program may take a minute to start); a failure is said when it is known.
    void SendByEmail(COrvendPDFDoc* document, QWidget* owner);
    static void ShowMailFailure(QWidget* owner, int result, const QString& program, const QString& details);

    IHost* m_host;
    std::unique_ptr<CWorkerRun> m_mail;  // the hand-over under way or last made
    // Copies of unsaved documents handed to mail programs, which may read them at any later time.
    std::vector<std::unique_ptr<CDocumentCopy>> m_mailed;
};
