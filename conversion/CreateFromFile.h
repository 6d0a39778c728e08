#pragma once
// File → Create → From Word, Excel, PowerPoint, Images or Text: the chosen file is converted to
// PDF on the web service, in the conversion dialog, and the PDF made is opened as a document.
#include <QString>

#include <functional>

class QWidget;

class CCreateFromFile {
public:
    // Whether the command is one of the create commands.
    static bool Handles(unsigned command);
    // The file dialog's filter (the files the service converts for the command), in the user's
    // language.
    static QString Filter(unsigned command);
    // Converts source; openDocument opens the PDF, written beside the source.
    static void Run(QWidget* parent, unsigned command, const QString& source,
                    std::function<void(const QString&)> openDocument);
};
