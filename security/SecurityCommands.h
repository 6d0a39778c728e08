#pragma once
// The document tab's security commands: the password drop-down with the protection dialog,
// removing the protection, and the document properties. The settings are recorded in the
// document and written by its next save, which the hint box offers at once.
#include "contracts/ICommandHandler.h"

class COrvendPDFDoc;
class IHost;
class QString;
class QWidget;

class CSecurityCommands : public ICommandHandler {
public:
    explicit CSecurityCommands(IHost* host) : m_host(host) {}

    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

    // The tab of the properties dialog the security-properties card opens.
    static constexpr int kSecurityTab = 1;

private:
    void OnPasswordProtection(COrvendPDFDoc* document);
    void ProtectWithDialog(COrvendPDFDoc* document, int tab);
    void OnRemovePassword(COrvendPDFDoc* document);
    void ShowProperties(COrvendPDFDoc* document, int tab);
    // The open password the document keeps when only its permissions change: the one it is
    // known by, or, for a file opened with its owner password, the one the user types now.
    // False when the user cancels.
    bool KnownOpenPassword(COrvendPDFDoc* document, QString* password);
    static void OfferSave(COrvendPDFDoc* document, const QString& message);

    IHost* m_host;
};
