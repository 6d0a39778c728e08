#pragma once
// What the start page and its lists receive from the program: the ways to open documents, to ask
// the user for files, to show a file in the file manager, and the account. Tests replace the
// facilities that would open windows of other programs.
#include <QString>
#include <QStringList>

#include <functional>

class CAccountClient;
class QWidget;

struct CStartPageServices {
    // Opens a document in a tab (it then lands in the recent list).
    std::function<void(const QString& path)> openFile;
    // The main window's File Open (its dialog and its opening).
    std::function<void()> fileOpenCommand;
    // File Open, then the paragraph editing tool.
    std::function<void()> editPdf;
    // Carries out a command of the main window (the tiles of tools it owns, e.g. OFD to PDF).
    std::function<void(unsigned command)> runCommand;
    // Opens the batch dialog in a mode with an operation key, a title and the results' suffix.
    std::function<void(QWidget* owner, int mode, const QString& key, unsigned title, const QString& suffix)> runBatch;
    // Files the user chose (PDF files; an empty list when cancelled).
    std::function<QStringList(QWidget* parent)> chooseFiles;
    // Any file the user chose for an upload ("" when cancelled).
    std::function<QString(QWidget* parent)> chooseUploadFile;
    // The path to save a download under, the suggested name given ("" when cancelled).
    std::function<QString(QWidget* parent, const QString& suggested)> chooseSaveFile;
    // Shows the file in the user's file manager.
    std::function<void(const QString& path)> revealInFolder;
    // The user's Documents folder.
    std::function<QString()> documentsFolder;
    // The start page's conversion queue: adds a file (mode 0 OCR, 1 to Word) and tells the queue's
    // mode (-1 while none runs). The page fills both in.
    std::function<void(const QString& path, int mode)> queueConversion;
    std::function<int()> queueMode;
    // The account (signed in or not) and its sign-in dialog; none leaves the cloud without a service.
    CAccountClient* account = nullptr;
    std::function<void(QWidget* parent)> showLogin;
};
