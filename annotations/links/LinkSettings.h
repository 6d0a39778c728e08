#pragma once
// Between a link annotation and the link settings dialog: the dialog shows the link's own
// settings when it is edited, and the chosen appearance and action go onto the link.
class COrvEdt_LinkSettingDlg;
class IPD_Annot;

namespace LinkSettings {

// The engine's border style of the dialog's (1 solid, 5 dashed, 4 underline), and back.
int EngineBorderStyle(int dialogStyle);
int DialogBorderStyle(int engineStyle);

// Sets the dialog's fields from the link: its action and target, border, highlight and colour.
void FillFromLink(COrvEdt_LinkSettingDlg* dialog, IPD_Annot* link);
// Puts the dialog's appearance on the link and makes its look anew; the action is the caller's.
void ApplyAppearance(const COrvEdt_LinkSettingDlg& dialog, IPD_Annot* link);
// Sets the web address or the file path of actions 2 and 3 (action 1 goes through the
// set-destination prompt).
void ApplyAction(const COrvEdt_LinkSettingDlg& dialog, IPD_Annot* link);

}  // namespace LinkSettings
