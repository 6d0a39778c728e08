#pragma once
// The commands the main window carries out itself (opening, new and converted documents, printing
// every tab, the web pages, About), their update rules, and the way of the other commands to the
// active tab's container view. The window keeps the commands that work on its own parts.

class CMainFrame;
class QString;

class CFrameCommands {
public:
    explicit CFrameCommands(CMainFrame& frame);

    // Carries out a command of the window's own; false for one it does not know.
    bool Run(unsigned commandId);
    // The commands other windows (the settings menu, the title bar) ask the window to carry out.
    bool Execute(unsigned commandId);
    // The command's state by the window's update rules; false when they do not know it.
    bool State(unsigned commandId, bool* enabled, bool* checked) const;
    // Hands the command to the active tab's container view (paste and select all to the page view
    // while reading); without a document only the tool pane's tab commands are taken.
    bool RouteToView(unsigned commandId);

private:
    void OpenWebPage(const QString& path);
    void OnFileOpen();
    void OnNewBlankDocument();
    // A document that was never saved is saved first; true when that happened.
    bool SaveFirst();
    // "从OFD创建": the OFD files the user chooses, converted to PDF.
    void OnCreateFromOfd();
    void OnCreateFromFile(unsigned command);
    void OnPrintAll();
    void OnAbout();
    // Close (Ctrl+W, Ctrl+F4, the file menu): the active tab closes.
    void OnFileClose();

    CMainFrame& m_frame;
};
