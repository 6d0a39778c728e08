#pragma once
// The OK and Cancel row of the page-organising dialogs, in the user's language, wired to the
// dialog's accept and reject.
class QDialog;
class QDialogButtonBox;
class QPushButton;

// Adds the row to the dialog (not to its layout); returns the box and, in *ok, the OK button.
QDialogButtonBox* MakePageDialogButtons(QDialog* dialog, QPushButton** ok);
