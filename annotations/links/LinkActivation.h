#pragma once
// What a click on a link does. A link with a destination in the document goes there. A web
// address is opened only when it is an http, https or mailto address and the user trusts it; any
// other scheme (file:, javascript:, a program's own schemes, or none) is refused with a message.
// A file is opened only by an absolute path: a PDF file in the program, anything else with the
// desktop's handler for it as a file URL, never through a shell, and never a program, a script
// or a desktop entry. The user is asked before anything is opened.
#include <QString>
#include <QUrl>

#include <functional>

class IHost;
class IPage;
class IPD_Annot;
class QWidget;

class CLinkActivation {
public:
    enum class Target {
        None,  // nothing to follow
        Destination,  // a place in the document
        Web,  // http or https
        Mail,  // mailto
        RefusedAddress,  // any other address
        PdfFile,  // an absolute path to a PDF file: opened in the program
        File,  // an absolute path to another file or a folder
        RefusedFile,  // a program, a script or a desktop entry
        RelativePath,  // a path that is not absolute
    };

    // The kind of a link's address, and the URL to open for Web and Mail.
    static Target ClassifyUri(const QString& uri, QUrl* url = nullptr);
    // The kind of a link's file path (after following symbolic links), and the file to open.
    static Target ClassifyLaunchPath(const QString& path, QString* file = nullptr);

    // Follows the link as clicked on the page; returns what it found.
    static Target Follow(IHost* host, IPage* page, IPD_Annot* link);

    // What opens URLs (the desktop's handler by default); tests put their own.
    using Opener = std::function<bool(const QUrl& url)>;
    static void SetOpener(Opener opener);

private:
    static void OpenUrl(const QUrl& url);
    static void Refuse(QWidget* parent, const QString& message);
};
