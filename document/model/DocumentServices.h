#pragma once
// What documents, their tabs and their views need from the program around them. The program's
// start-up fills it in (program/) and hands it to the document template, which passes it to every
// document it makes; tabs and views read it from their document. The prompts and lists named here
// live in higher layers, which is why they arrive as callbacks rather than as includes: the
// document itself shows no window. A callback left empty means "nobody to ask": no progress
// window, no message, and a question answered the cautious way (nothing written, nothing chosen).
#include <QString>
#include <functional>
#include <memory>

#include "document/model/IDocumentProgress.h"

class IHost;
class IOpenedAhead;
class CSingleInstance;
class CViewHistoryList;
class CViewPreferences;
class QWidget;

struct CDocumentServices {
    enum class PasswordKind { Open, Permission };
    // Asks for a password of the named file; false when the user cancelled.
    using PasswordPrompt = std::function<bool(PasswordKind kind, const QString& fileName, QString* password)>;

    // What a failed save tells the user: the file, the engine's status, and for a file error the
    // reason (IPD_Creator::GetFailureReason) and the system's own words.
    struct SaveFailure {
        QString path;
        int status = 0;
        int reason = 0;
        QString systemMessage;
    };
    // The file on disk changed under the open document (CDocumentSourceFile::Change): its
    // bytes were overwritten in place, or another version took the name. A question before a
    // save may offer to write over another version.
    struct SourceChangeQuestion {
        QString path;
        int change = 0;
        bool bytesGone = false;
        bool saving = false;
    };
    enum class SourceAnswer { SaveAs, Reload, Replace, Stop };

    // Registries, current tool and the notifications to listeners and observers.
    IHost* host = nullptr;
    // Reading positions that views restore at open and store at close.
    CViewHistoryList* history = nullptr;
    // Preferences every page view shares.
    CViewPreferences* viewPreferences = nullptr;
    // The window that owns prompts and progress windows (the main window), null when none.
    std::function<QWidget*()> promptOwner;
    PasswordPrompt askPassword;
    // Tells that a file did not open; an empty message: the general one.
    std::function<void(const QString& message)> showOpenError;
    // Asks for a file to save to, starting at the proposed path; "" when cancelled.
    std::function<QString(const QString& proposedPath)> chooseSaveFile;
    std::function<void(const SaveFailure& failure)> reportSaveFailure;
    // Tells that the file is open in another copy of the program as well.
    std::function<void(const QString& path)> tellOpenElsewhere;
    std::function<SourceAnswer(const SourceChangeQuestion& question)> askAboutSourceChange;
    // Makes the progress window of a long opening or save, with the title as its text; it
    // appears at its first step.
    std::function<std::unique_ptr<IDocumentProgress>(const QString& title)> beginProgress;
    // Lists a file in the recent-file list.
    std::function<void(const QString& path)> addRecentFile;
    // The program's single instance, whose hand-overs long work holds back; null when none.
    std::function<CSingleInstance*()> handOvers;
    // The file of the command line opened while the program started; null when none.
    IOpenedAhead* openedAhead = nullptr;
    // Offers to convert an OFD file, which the program cannot open as it is, to PDF and open the
    // PDF; none: opening an OFD file is refused with a message.
    std::function<void(const QString& path)> offerOfdConversion;

    QWidget* PromptOwner() const { return promptOwner ? promptOwner() : nullptr; }
};
