#pragma once
// What the page commands of the thumbnails ask the user, as replaceable functions: the dialogs
// that collect each command's parameters, the open-file chooser, messages, a yes/no question and
// opening a folder in the file manager. DefaultPageCommandPrompts gives the program's own; tests
// set their own answers.
#include <QString>

#include <functional>

class QWidget;

struct ExtractRequest {
    QString range;  // "1-3,5" as typed
    int subset = 0;  // 0 all, 1 odd page numbers, 2 even page numbers
};

struct ReplacePagesRequest {
    int from = 0;  // the pages replaced, zero-based and inclusive
    int to = 0;
    QString sourcePath;
    int sourceFrom = 0;  // the source's pages, zero-based and inclusive
    int sourceTo = 0;
};

struct InsertFilesRequest {
    bool allPages = true;
    QString range;
    int subset = 0;
    int insertAt = 0;  // the pages go before this page
};

struct CPageCommandPrompts {
    std::function<bool(int* count)> insertBlank;
    std::function<bool(int pageCount, int currentPage, ExtractRequest* request)> extract;
    std::function<bool(int pageCount, const QString& title, ReplacePagesRequest* request)> replace;
    std::function<QString()> choosePdfFile;
    std::function<bool(int targetPageCount, int sourcePageCount, InsertFilesRequest* request)> insertFiles;
    std::function<void(const QString& text)> message;
    // True for yes.
    std::function<bool(const QString& text)> confirm;
    // Opens the folder in the desktop's file manager, never through a shell.
    std::function<void(const QString& folder)> openFolder;
    // Carries out the whole split of the saved file (its dialogs, the parts, progress and the
    // report); the page organiser sets it.
    std::function<void(const QString& path, const QString& password)> splitFile;
};

CPageCommandPrompts DefaultPageCommandPrompts(QWidget* owner);

// Lets a later subsystem complete the program's own prompts: DefaultPageCommandPrompts hands
// every set it makes to extend. Set once at start-up.
void SetPageCommandPromptsExtension(std::function<void(CPageCommandPrompts* prompts, QWidget* owner)> extend);
