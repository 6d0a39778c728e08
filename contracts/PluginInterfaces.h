#pragma once
// The interfaces through which the host and the page view meet the program's pluggable parts:
// modules, tools, object handlers and the listeners of document, page and signature events.
// Every subsystem includes this header. A pointer handed to the host is never owned by it.
//
// Event operations answer non-zero for "handled"; 0 lets the caller offer the event to the next
// receiver (object handler, then tool).

#include <QList>
#include <QPoint>
#include <QString>

class IHost;
class IPage;
class IDocItem;
class IDocument;
class IPD_Document;
class QPainter;
struct FloatRect;

// One built-in module, created from the factory table at start-up and owned by the application.
class IModule {
public:
    virtual const char* GetName() = 0;
    virtual void SetHost(IHost* host) = 0;
    // Deletes the module together with the tools and handlers it created.
    virtual void Release() = 0;
    // Creates the module's tools and handlers and registers them with the host; called once.
    virtual void Init() = 0;
    virtual ~IModule() = default;
};

class IObjectHandler;

// An interactive tool, known by its name. Optional operations have default bodies.
class ITool {
public:
    virtual void SetHost(IHost* host) = 0;
    // Drops the tool's helper windows and sub-tools before the tool is deleted.
    virtual void Terminate() {}
    virtual const char* GetName() = 0;
    virtual void SetEditMode(int /*mode*/) {}
    virtual void ForgetObject(void* /*object*/, IPage* /*page*/) {}
    virtual int Activate(int flag) = 0;
    virtual void Deactivate(ITool* next) = 0;

    virtual int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) = 0;
    virtual int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) = 0;
    virtual int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) = 0;
    virtual int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) = 0;
    virtual int OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point) = 0;
    virtual int OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point) = 0;
    virtual int OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point) = 0;
    // Draws the tool's feedback (rubber band, preview) over the page view.
    virtual int DrawOverlay(IPage* page, QPainter* painter) = 0;

    virtual int OnKeyDown(unsigned /*key*/, unsigned /*flags*/) { return 0; }
    virtual int OnKeyUp(unsigned /*key*/, unsigned /*flags*/) { return 0; }
    virtual int OnChar(unsigned /*character*/, unsigned /*flags*/) { return 0; }
    virtual void SetOption19(int /*value*/) {}
    // Non-zero while the tool takes all pointer input (a drag, an object being created).
    virtual int IsCapturing() { return 0; }
    // The handler of items under the pointer while this tool is current, or null.
    virtual IObjectHandler* GetObjectHandler() { return nullptr; }
    virtual int Copy(IPage* /*currentPage*/) { return 0; }
    virtual int Cut(IPage* /*currentPage*/) { return 0; }
    virtual int DeleteSelection(IPage* /*page*/) { return 0; }
    virtual int Paste(IPage* /*page*/) { return 0; }
    virtual int SelectAll(IPage* /*page*/) { return 0; }
    virtual int OnCommand28(int /*argument*/) { return 0; }
    // Runs a command on the tool's text selection of the page (copy, markup, bookmark …).
    virtual int ExecSelectionCommand(IPage* /*page*/, unsigned /*commandId*/) { return 0; }
    // Closes the tool's transient windows.
    virtual void DismissPopups(int /*value*/) {}
    virtual ~ITool() = default;
};

// A handler of items under the pointer, found by name ignoring case ("Base", "Annot").
class IObjectHandler {
public:
    virtual QString GetName() = 0;
    virtual IDocItem* HitTest(IPage* page, const QPoint& point) = 0;
    virtual int OnLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int OnMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point) = 0;
    virtual void OnEvent10(IPage* page, IDocItem* item) = 0;
    virtual void OnEvent11(IPage* page, IDocItem* item) = 0;
    virtual ~IObjectHandler() = default;
};

// Document life events: activation, closing and saving.
class IDocumentListener {
public:
    virtual void OnDocumentActivated(IDocument* document) = 0;
    virtual void OnDocumentDeactivated(IDocument* document) = 0;
    virtual void OnDocumentClosing(IDocument* document) = 0;
    virtual void OnBeforeSave(IDocument* document) = 0;
    virtual void OnAfterSave(IDocument* document) = 0;
    virtual ~IDocumentListener() = default;
};

// Page-structure edits, always as a Before/After pair around the engine change.
class IDocObserver {
public:
    virtual void OnBeforeInsertPages(IDocument* document, int position, int count) = 0;
    virtual void OnAfterInsertPages(IDocument* document, int position, int count) = 0;
    virtual void OnBeforeDeletePages(IDocument* document, int first, int count) = 0;
    virtual void OnAfterDeletePages(IDocument* document, int first, int count) = 0;
    virtual void OnBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                                      const QList<int>* sourcePages) = 0;
    virtual void OnAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                                     const QList<int>* sourcePages) = 0;
    virtual void OnBeforePageOp16(IDocument* document, int first, int second) = 0;
    virtual void OnAfterPageOp16(IDocument* document, int first, int second) = 0;
    virtual void OnBeforeRotatePage(IDocument* document, int page, int rotation) = 0;
    virtual void OnAfterRotatePage(IDocument* document, int page, int rotation) = 0;
    virtual void OnBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                      const FloatRect& second) = 0;
    virtual void OnAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                     const FloatRect& second) = 0;
    virtual void OnBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target) = 0;
    virtual void OnAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target) = 0;
    virtual void OnBeforeMovePages(IDocument* document, int position, const QList<int>* pages) = 0;
    virtual void OnAfterMovePages(IDocument* document, int position, const QList<int>* pages) = 0;
    virtual ~IDocObserver() = default;
};

// Current-page and page-content changes of the page view.
class IPageViewListener {
public:
    virtual void OnCurrentPageChanged(int pageIndex) = 0;
    virtual void OnPagesChanged(IDocument* document, const QList<int>* pageIndices) = 0;
    virtual ~IPageViewListener() = default;
};

// The signature file the user picked for placing.
class IPlaceSignListener {
public:
    virtual void OnSignatureFileChosen(const QString* path) = 0;
    virtual ~IPlaceSignListener() = default;
};
