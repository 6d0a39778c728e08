// The kit's own windows: the rename dialog, the drop-down box's list and the colour picker.
#include "FitOpeners.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/PopupListDlg.h"
#include "uikit/RenameDlg.h"

FIT_OPENER(KitRename)
{
    CRenameDlg dialog(run.Frame());
    // The name is set before DoModal so that the dialog already holds the long text when it is
    // shown and checked.
    dialog.m_name = QStringLiteral("Quarterly report 2026 (final)");
    run.WithModal([&] { dialog.DoModal(); }, [&](QWidget*) { run.Check(&dialog, QStringLiteral("rename"), {dialog.CloseRect()}); });
}

FIT_OPENER(KitPopupList)
{
    // One item is far longer than the others, which tests the list's width. The check takes the
    // modal window that WithModal found.
    CPopupListDlg list(run.Frame());
    for (const char* item : {"Quarterly report 2026 (final).pdf", "A4", "Letter"})
        list.AddItem(QString::fromLatin1(item));
    list.SetAnchor(run.Frame()->mapToGlobal(QPoint(100, 100)));
    run.WithModal([&] { list.DoModal(); }, [&](QWidget* modal) { run.Check(modal, QStringLiteral("drop-down list")); });
}

FIT_OPENER(KitColorPicker)
{
    // The flag is a constructor argument, so each state needs a picker of its own.
    for (bool transparent : {false, true}) {
        CColorPickerPopup picker(run.Frame(), QRect(100, 100, 20, 20), transparent);
        run.WithModal([&] { picker.DoModal(); },
                      [&](QWidget* modal) { run.Check(modal, QStringLiteral("colour picker, transparent row %1").arg(transparent)); });
    }
}
