#pragma once
// What documents, their tabs and their views need from the program around them. The program's
// start-up fills it in (program/) and hands it to the document template, which passes it to every
// document it makes; tabs and views read it from their document. The prompts and lists named here
// live in higher layers, which is why they arrive as callbacks rather than as includes.
#include <QString>
#include <functional>

class CHost;
class IOpenedAhead;
class CSingleInstance;
class CViewHistoryList;
class CViewPreferences;
class QWidget;

struct CDocumentServices {
    enum class PasswordKind { Open, Permission };
    // Asks for a password of the named file; false when the user cancelled.
    using PasswordPrompt = std::function<bool(PasswordKind kind, const QString& fileName, QString* password)>;

    // Registries, current tool and the notifications to listeners and observers.
    CHost* host = nullptr;
    // Reading positions that views restore at open and store at close.
    CViewHistoryList* history = nullptr;
    // Preferences every page view shares.
    CViewPreferences* viewPreferences = nullptr;
    // The window that owns prompts and progress windows (the main window), null when none.
    std::function<QWidget*()> promptOwner;
    PasswordPrompt askPassword;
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
