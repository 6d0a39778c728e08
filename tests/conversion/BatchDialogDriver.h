#pragma once
// Real input for the batch dialog: files chosen in its file chooser by typing, the password
// prompt answered, Start clicked and the run waited for.
#include <QString>
#include <QStringList>

#include <functional>

class CMultiplDlg;
class QFileDialog;
class QLineEdit;
class QTimer;
class QWidget;

namespace batchtest {

extern const QString kPassword;

// Runs answer on the next modal window of class className once it is the active modal one. The
// watch is returned so that a caller whose window did not come can end it.
QTimer* WhenModal(const char* className, std::function<void(QWidget*)> answer);
// Ends a watch that may have fired already.
void EndWatch(QTimer* watch);
// A press and release with the pointer moved there first, as the program's own buttons expect.
void ClickAt(QWidget* widget);
// Replaces the widget's text by typing.
void TypeInto(QWidget* widget, const QString& text);
// Chooses files of folder in the add-files chooser by typing, as a user does; the password prompt
// that follows for a protected file (promptFollows) is answered with kPassword.
void ChooseFiles(CMultiplDlg* dialog, const QString& folder, const QStringList& names, bool promptFollows = true);
// Types folder into a chooser's name box until the chooser shows it.
void GoToFolder(QFileDialog* chooser, QLineEdit* name, const QString& folder);
// Chooses folder in the add-folder chooser by typing its path, as a user does.
void ChooseFolder(CMultiplDlg* dialog, const QString& folder);
// Clicks Start and waits for the run's counts.
void StartAndWait(CMultiplDlg* dialog);
QString CountsText(int done, int failed, int skipped);

}  // namespace batchtest
