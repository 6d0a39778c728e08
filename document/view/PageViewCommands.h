#pragma once
// CPageViewCommands: the numeric commands of the menus and the page bar as the page view carries
// them out (edit, find, save, zoom, pages, tool switches), the view's context menus, the find bar
// and pictures dropped on the main window.
#include <QPoint>
#include <QStringList>

class COrvEdt_PDFView;
class CFindBar;
class IDocumentFrameHost;
class QContextMenuEvent;
class QMenu;
class QWidget;

class CPageViewCommands {
public:
    explicit CPageViewCommands(COrvEdt_PDFView& view) : m_view(view) {}
    ~CPageViewCommands();

    // Carries the command out; false when the view has no handler for it.
    bool ExecuteCommand(unsigned commandId);
    // Makes the tool current, or "Hand" when the tool is current already.
    void ToggleTool(const char* toolName, int flag);
    void OnHandTool();
    // The name of the tool a tool command switches to; null for other commands.
    static const char* ToolOfCommand(unsigned commandId);
    // The annotation tools' commands, offered by the view's context menu.
    static bool IsAnnotationToolCommand(unsigned commandId);

    // ---- edit commands: a note being typed into takes them for its text
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void UndoOrRedo(bool redo);
    void OnEditSelectAll();

    // ---- find
    void OnFind();
    // The tool pane's search: the find bar opens with the main frame's search text and goes to
    // its first match.
    void OnSearchFromFindBox();
    CFindBar* GetFindBar() const { return m_findBar; }
    // The view closes: the bar goes.
    void Close();

    // ---- context menus
    // The right click's menu over the pages, when nothing took the release.
    void ShowContextMenu(const QPoint& point);
    // The keyboard's context-menu key: cut, copy and paste.
    void OnContextMenuEvent(QContextMenuEvent* event);

    bool InsertImages(const QStringList& paths);

    // The window that receives the page bar's commands: the tab's container view, or the page
    // view itself when it stands alone.
    QWidget* CommandWindow();
    // The main window that holds the tab, null when the view stands alone.
    IDocumentFrameHost* FrameHost();

private:
    void AddViewItems(QMenu* menu);
    void AddAnnotationToolMenu(QMenu* menu);
    void AddPrintMenuItem(QMenu* menu);
    void RunContextChoice(unsigned id);
    // Copies the text selected on the pages, when the document allows copying.
    void CopySelectedText();
    // The selected items' annotation operations copy or cut them.
    void CopySelectedItems(bool cut);
    void PasteItems();

    COrvEdt_PDFView& m_view;
    CFindBar* m_findBar = nullptr;
};
