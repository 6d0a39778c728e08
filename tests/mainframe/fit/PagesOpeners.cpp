// The page dialogs not reached by a command of the tool pane: inserting pages from files, the page
// range popup (the design dialogs' too) and the split output.
#include <QRadioButton>
#include <QToolButton>

#include "FitOpeners.h"
#include "contracts/CommandIds.h"
#include "pages/PageInsertFilesDlg.h"
#include "pages/PageRangeDlg.h"
#include "pages/SplitOutputDlg.h"

FIT_OPENER(InsertFiles)
{
    CInsertFilesDlg dialog(120, 2, 1, run.Frame());
    run.CheckShown(&dialog, QStringLiteral("insert pages from file"));
}

FIT_OPENER(PageRange)
{
    CPagerangeDlg dialog(run.Frame());
    dialog.SetPageCount(120);
    run.CheckShown(&dialog, QStringLiteral("page range"));
}

FIT_OPENER(SplitOutput)
{
    CSplitOutputDlg dialog(run.Frame());
    for (bool other : {false, true}) {
        (other ? dialog.OtherFolderButton() : dialog.SameFolderButton())->setChecked(true);
        run.CheckShown(&dialog, QStringLiteral("split output, other folder %1").arg(other));
    }
}

// The header and footer dialog's "save as preset" asks for the preset's name.
FIT_OPENER(PresetName)
{
    run.WithModal([&] { run.Frame()->OnCommand(cmd::kHeaderFooterAdd); },
                  [&](QWidget* design) {
                      QToolButton* save = nullptr;
                      for (QToolButton* button : design->findChildren<QToolButton*>())
                          if (button->text() == QLatin1String("+"))
                              save = button;
                      if (!save) {
                          run.Fault(QStringLiteral("preset name: the design dialog has no save button"));
                          return;
                      }
                      run.WithModal([&] { save->click(); },
                                    [&](QWidget* modal) { run.Check(modal, QStringLiteral("preset name")); });
                  });
}
