#pragma once
// The switchboard through which modules, tools, handlers, panes and views find each other.
// The application object implements it; every component receives the same pointer and never owns it.
//
// Registries keep insertion order, accept duplicates and are walked from index 0 upwards.
// Tools and modules are found by name compared exactly; object handlers and annotation
// operations by name compared ignoring case.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "contracts/PluginInterfaces.h"

class IAnnotHandler;
class ICommandHandler;
class IPaneProvider;
class IAnnotOperation;
class IPageObjectHandler;
class ITextFormatTarget;
class IFontList;
class IPD_Annot;
class IPD_Document;
class IPD_PageObject;
class QWidget;

class IHost {
public:
    // Current tool = none; every kind colour = -1.
    virtual void Initialize() = 0;
    // Releases the modules, deletes the default tool and the "Base" handler, empties the registries.
    virtual void Shutdown() = 0;

    virtual IDocument* GetActiveDocument() = 0;
    // Every open document, in the order they were opened (none by default).
    virtual QList<IDocument*> GetOpenDocuments() { return {}; }
    virtual IDocument* OpenEngineDocument(IPD_Document* document, const QString& title) = 0;
    virtual IDocument* NewDocument(float width, float height, int pageCount, const QString& title) = 0;
    virtual IDocument* OpenDocumentFile(const QString& path) = 0;

    virtual void AddTool(ITool* tool) = 0;
    virtual ITool* GetCurrentTool() = 0;
    virtual int SetCurrentTool(const char* name, int flag) = 0;
    virtual int ActivateTool(ITool* tool, int flag) = 0;
    virtual ITool* FindTool(const char* name) = 0;

    virtual void AddDocObserver(IDocObserver* observer) = 0;
    virtual int GetDocObserverCount() = 0;
    virtual IDocObserver* GetDocObserver(int index) = 0;
    virtual void AddPageViewListener(IPageViewListener* listener) = 0;
    virtual int GetPageViewListenerCount() = 0;
    virtual IPageViewListener* GetPageViewListener(int index) = 0;
    virtual void AddDocumentListener(IDocumentListener* listener) = 0;
    virtual int GetDocumentListenerCount() = 0;
    virtual IDocumentListener* GetDocumentListener(int index) = 0;
    virtual void AddTextFormatTarget(ITextFormatTarget* target) = 0;
    virtual int GetTextFormatTargetCount() = 0;
    virtual ITextFormatTarget* GetTextFormatTarget(int index) = 0;

    virtual void AddModule(IModule* module) = 0;
    virtual int GetModuleCount() = 0;
    virtual IModule* FindModule(const char* name) = 0;
    virtual IModule* GetModule(int index) = 0;

    // The system font list, made and filled on the first call.
    virtual IFontList* GetFontList() = 0;

    // Object dispatch: to the current tool's object handler, 0 when there is none.
    virtual int DispatchLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point) = 0;
    virtual void DispatchEvent10(IPage* page, IDocItem* item) = 0;
    virtual void DispatchEvent11(IPage* page, IDocItem* item) = 0;

    // Annotation dispatch: to the first annotation handler that accepts the annotation, 0 when none.
    virtual int AnnotLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point) = 0;
    virtual int AnnotRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotEvent21(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;

    virtual void AddObjectHandler(IObjectHandler* handler) = 0;
    virtual IObjectHandler* FindObjectHandler(const QString& name) = 0;
    virtual IObjectHandler* GetCurrentObjectHandler() = 0;

    virtual void AddPageObjectHandler(IPageObjectHandler* handler) = 0;
    virtual int GetPageObjectHandlerCount() = 0;
    virtual IPageObjectHandler* FindPageObjectHandler(IPD_PageObject* object) = 0;
    virtual IPageObjectHandler* GetPageObjectHandler(int index) = 0;
    virtual IPageObjectHandler* FindPageObjectHandlerByType(int type) = 0;

    virtual void AddAnnotHandler(IAnnotHandler* handler) = 0;
    virtual int GetAnnotHandlerCount() = 0;
    virtual IAnnotHandler* FindAnnotHandler(IDocItem* item) = 0;
    virtual IAnnotHandler* GetAnnotHandler(int index) = 0;
    virtual IAnnotHandler* GetAnnotHandlerByType(int annotType) = 0;

    virtual void AddAnnotOperation(IAnnotOperation* operation) = 0;
    virtual int GetAnnotOperationCount() = 0;
    virtual IAnnotOperation* GetAnnotOperation(int index) = 0;
    virtual IAnnotOperation* FindAnnotOperation(const QString& name) = 0;

    virtual void AddPlaceSignListener(IPlaceSignListener* listener) = 0;
    virtual void PlaceSignatureFile(const QString* path) = 0;

    // Per-annotation-type colours for types 1 to 28; -1 when none was set.
    virtual void SetKindColor(int annotType, int color) = 0;
    virtual int GetKindColor(int annotType) = 0;
    // Bit 0: translate-selection mode.
    virtual void SetModeFlags(int flags) = 0;
    virtual int GetModeFlags() = 0;

    // Hands a tool's property pane to the main frame's tool pane, shown under that command's button.
    virtual void SetCommandPopup(unsigned commandId, QWidget* popup) = 0;
    // The screen rectangle of that command's tool-pane button, for a drop-down anchored under it;
    // empty when there is no main frame or the button is not shown.
    virtual QRect GetCommandButtonRect(unsigned /*commandId*/) { return QRect(); }
    // Every tool's DismissPopups, in registry order.
    virtual void ResetTools(int value) = 0;

    // What modules contribute to every document tab: handlers of commands the tab's views do not
    // handle, and panes (see ICommandHandler and IPaneProvider). Registered at module start-up.
    virtual void AddCommandHandler(ICommandHandler* handler) = 0;
    virtual int GetCommandHandlerCount() = 0;
    virtual ICommandHandler* GetCommandHandler(int index) = 0;
    virtual void AddPaneProvider(IPaneProvider* provider) = 0;
    virtual int GetPaneProviderCount() = 0;
    virtual IPaneProvider* GetPaneProvider(int index) = 0;

protected:
    virtual ~IHost() = default;
};
