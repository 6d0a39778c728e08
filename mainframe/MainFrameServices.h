#pragma once
// What the main window receives from start-up: the host, and the outside facilities it uses
// (file dialog, web browser, restart, update check, cloud upload). Tests replace the facilities
// that would open windows of other programs.
#include <QStringList>
#include <QUrl>

#include <functional>

class CAccountClient;
class CProgressPopup;
class IHost;
class IUpdateChecker;
class QWidget;

struct CMainFrameServices {
    IHost* host = nullptr;
    // The files the user chose to open (a file dialog owned by parent); empty when cancelled.
    std::function<QStringList(QWidget* parent)> chooseFilesToOpen;
    // The OFD files the user chose to convert to PDF; empty when cancelled.
    std::function<QStringList(QWidget* parent)> chooseOfdFiles;
    // The file the user chose to create a PDF from, among those filter names; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> chooseFileToConvert;
    // Shows a web page in the user's browser.
    std::function<void(const QUrl& address)> openUrl;
    // The window closed after the user chose to restart: start the program again once this one
    // has ended, with these arguments (the documents that were open and the window's placement).
    std::function<void(const QStringList& arguments)> requestRestart;
    // Makes the program the user's reader of PDF files; true when the association was written.
    std::function<bool()> registerDefaultReader;
    // The weekly update check; none until the online subsystem brings it (then no check runs).
    IUpdateChecker* updateChecker = nullptr;
    // The folder downloads go to (the user's download folder).
    std::function<QString()> downloadFolder;
    // Uploads a file to the user's cloud documents, reporting progress; true when it arrived.
    // None until the cloud documents exist (the command is then disabled).
    std::function<bool(const QString& path, const QString& fileName, CProgressPopup* progress)> uploadToCloud;
    // The user's account with the web service; none leaves the account button disabled.
    CAccountClient* account = nullptr;
    // Called after the account button's dialog or pop-up closed (a sign-in or sign-out may have happened).
    std::function<void()> accountChanged;
    // The program's version as the About box shows it ("major.minor.patch.build").
    QString version;
    // The address of the maker's web site (feedback, support, manual and help pages).
    QString webSite = QStringLiteral("https://www.orvendpdf.com");
};
