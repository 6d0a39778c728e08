#pragma once
// The file dialogs of content editing: choosing a picture to place or to replace an image with,
// and the file an image is exported to. Tests replace the dialogs with a chooser of their own.
#include <QString>
#include <functional>

class QWidget;

namespace EditFileDialogs {

// save: a save dialog (else an open dialog); suggestedName: the file name it starts with;
// filter: in Qt's form ("Name (*.a *.b);;...").
using Chooser = std::function<QString(QWidget* parent, bool save, const QString& suggestedName, const QString& filter)>;

// Replaces the system dialogs; an empty chooser puts them back.
void SetChooser(Chooser chooser);

// A picture file to open ("" when cancelled); the filter is the program's picture filter.
QString ChooseImageToOpen(QWidget* parent);
// The file to export an image to, starting from "ExportImg.jpg"; a name typed without
// extension gets ".jpg". "" when cancelled.
QString ChooseExportFile(QWidget* parent);

// A filter in the program's resource form ("Name|*.a;*.b|Other|*.c||") in Qt's form.
QString QtFilter(const QString& resourceFilter);

}  // namespace EditFileDialogs
