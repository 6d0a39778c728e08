#pragma once
// The message boxes and text helpers the conversion dialogs share.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace ConversionMessages {

enum ReplaceAnswer { Replace, KeepBoth, Stop };

// A warning box with the text.
void Warn(QWidget* parent, const QString& text);
// "The folder could not be made" with the folder.
void FolderNotMade(QWidget* parent, const QString& folder);
// Asks whether to replace the listed files (at most ten are named): Replace, or, when keepBoth
// is offered, KeepBoth (write under new names); Stop when the user closes the box.
ReplaceAnswer AskReplace(QWidget* parent, const QString& question, const QStringList& files, bool keepBoth);
// Why an OFD file was not converted, for a PD_OfdResult other than PD_OFD_OK.
QString OfdFailureText(int result);
// The text with each "%d" replaced by the next number (a language file's text is never used as
// a printf format).
QString FillNumbers(QString text, const QList<int>& numbers);

}  // namespace ConversionMessages
