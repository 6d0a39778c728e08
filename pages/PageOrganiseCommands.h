#pragma once
// The document tab's page-organising commands that this subsystem carries out: cropping pages
// (the Page tab's crop button) through the crop dialog.
#include "contracts/ICommandHandler.h"

class COrvendPDFDoc;

class CPageOrganiseCommands : public ICommandHandler {
public:
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    static void OnCropPages(COrvendPDFDoc* document);
};
