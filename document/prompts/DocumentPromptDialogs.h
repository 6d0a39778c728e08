#pragma once
// The real windows behind the prompts of CDocumentServices: the open-error prompt, the save file
// dialog, the save-failure and source-change message boxes and the progress window. The program
// fills a document's services with them; the document itself knows only the callbacks.
#include "document/model/DocumentServices.h"

class CDocumentPromptDialogs {
public:
    // Sets every prompt callback of the services; the windows sit on services->PromptOwner().
    static void Fill(CDocumentServices* services);

    static void ShowOpenError(QWidget* owner, const QString& message);
    static QString ChooseSaveFile(QWidget* owner, const QString& proposedPath);
    static void ReportSaveFailure(QWidget* owner, const CDocumentServices::SaveFailure& failure);
    static void TellOpenElsewhere(QWidget* owner, const QString& path);
    static CDocumentServices::SourceAnswer AskAboutSourceChange(QWidget* owner,
                                                                const CDocumentServices::SourceChangeQuestion& question);
};
