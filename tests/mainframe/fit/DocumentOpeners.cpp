// The document's own prompts and the selected-text pane.
#include "FitOpeners.h"
#include "document/prompts/BlankPageSettingDlg.h"
#include "uikit/MyComboBox.h"
#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "document/prompts/OrvEdt_SavePromptDlg.h"
#include "document/tools/SelTextPane.h"
#include "document/tools/SetDestinationDlg.h"
#include "document/view/OrvEdt_PDFView.h"

// The lambda that checks runs while the dialog is up: WithModal hands control to it and closes the
// dialog afterwards. A fresh dialog per message lays each one out from the start.
FIT_OPENER(OpenError)
{
    for (const QString& message : {COrvEdt_OpenPDFErroDlg::DefaultMessage(), COrvEdt_OpenPDFErroDlg::OfdNotSupportedMessage()}) {
        COrvEdt_OpenPDFErroDlg dialog(run.Frame(), message);
        run.WithModal([&] { dialog.DoModal(); }, [&](QWidget*) { run.Check(&dialog, QStringLiteral("open error"), {dialog.CloseRect()}); });
    }
}

FIT_OPENER(SavePrompt)
{
    COrvEdt_SavePromptDlg dialog(QStringLiteral("Quarterly report 2026 (final).pdf"), run.Frame());
    run.WithModal([&] { dialog.DoModal(); },
                  [&](QWidget*) {
                      // The close box is worked out from the dialog's size, so it is asked for
                      // only now that the dialog is shown at that size.
                      run.Check(&dialog, QStringLiteral("save prompt"),
                                {COrvEdt_SavePromptDlg::CloseBoxRect(dialog.rect().size())});
                  });
}

FIT_OPENER(BlankPageSetting)
{
    CBlankPageSettingDlg dialog(run.Frame());
    run.WithModal([&] { dialog.DoModal(); },
                  [&](QWidget*) {
                      run.Check(&dialog, QStringLiteral("blank page"));
                      // The last size is the custom one, which shows the width and height row.
                      dialog.SizeBox()->setCurrentIndex(dialog.SizeBox()->count() - 1);
                      // The newly shown row needs a turn of the event loop to be laid out; without
                      // it the second check could see the old layout.
                      run.ProcessEvents(20);
                      run.Check(&dialog, QStringLiteral("blank page, custom size"));
                  });
}

// Open is not run through WithModal, so the opener itself lets events pass, checks the dialog and
// closes it.
FIT_OPENER(SetDestination)
{
    CSetDestinationDlg dialog(run.ActivePageView());
    dialog.Open();
    run.ProcessEvents(30);
    run.Check(&dialog, QStringLiteral("set destination"));
    dialog.close();
}

FIT_OPENER(SelTextPane)
{
    CSelTextPane pane(run.ActivePageView());
    // Both targets are null, so no selection has to be made in the document first.
    pane.SetTarget(nullptr, nullptr);
    pane.resize(pane.sizeHint());
    run.CheckShown(&pane, QStringLiteral("selected text pane"));
}
