#pragma once
// The host's registries, current tool, event forwarding and the application's notification
// operations. The application object derives from it; tests use it on its own.

#include <QList>
#include <array>
#include <memory>

#include "contracts/IAnnotHandler.h"
#include "contracts/IHost.h"
#include "engine/EngineTypes.h"

class CHost : public IHost {
public:
    CHost();
    ~CHost() override;

    void Initialize() override;
    void Shutdown() override;

    IDocument* GetActiveDocument() override { return nullptr; }
    IDocument* OpenEngineDocument(IPD_Document* document, const QString& title) override;
    IDocument* NewDocument(float width, float height, int pageCount, const QString& title) override;
    IDocument* OpenDocumentFile(const QString& path) override;

    void AddTool(ITool* tool) override { m_tools.append(tool); }
    ITool* GetCurrentTool() override { return m_currentTool; }
    int SetCurrentTool(const char* name, int flag) override;
    int ActivateTool(ITool* tool, int flag) override;
    ITool* FindTool(const char* name) override;

    void AddDocObserver(IDocObserver* observer) override { m_docObservers.append(observer); }
    int GetDocObserverCount() override { return int(m_docObservers.size()); }
    IDocObserver* GetDocObserver(int index) override { return m_docObservers.value(index); }
    void AddPageViewListener(IPageViewListener* listener) override { m_pageViewListeners.append(listener); }
    int GetPageViewListenerCount() override { return int(m_pageViewListeners.size()); }
    IPageViewListener* GetPageViewListener(int index) override { return m_pageViewListeners.value(index); }
    void AddDocumentListener(IDocumentListener* listener) override { m_documentListeners.append(listener); }
    int GetDocumentListenerCount() override { return int(m_documentListeners.size()); }
    IDocumentListener* GetDocumentListener(int index) override { return m_documentListeners.value(index); }
    void AddTextFormatTarget(ITextFormatTarget* target) override { m_textFormatTargets.append(target); }
    int GetTextFormatTargetCount() override { return int(m_textFormatTargets.size()); }
    ITextFormatTarget* GetTextFormatTarget(int index) override { return m_textFormatTargets.value(index); }

    void AddModule(IModule* module) override { m_modules.append(module); }
    int GetModuleCount() override { return int(m_modules.size()); }
    IModule* FindModule(const char* name) override;
    IModule* GetModule(int index) override { return m_modules.value(index); }

    IFontList* GetFontList() override;

    int DispatchLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point) override;
    void DispatchEvent10(IPage* page, IDocItem* item) override;
    void DispatchEvent11(IPage* page, IDocItem* item) override;

    int AnnotLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point) override;
    int AnnotRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotEvent21(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;

    void AddObjectHandler(IObjectHandler* handler) override { m_objectHandlers.append(handler); }
    IObjectHandler* FindObjectHandler(const QString& name) override;
    IObjectHandler* GetCurrentObjectHandler() override;

    void AddPageObjectHandler(IPageObjectHandler* handler) override { m_pageObjectHandlers.append(handler); }
    int GetPageObjectHandlerCount() override { return int(m_pageObjectHandlers.size()); }
    IPageObjectHandler* FindPageObjectHandler(IPD_PageObject* object) override;
    IPageObjectHandler* GetPageObjectHandler(int index) override { return m_pageObjectHandlers.value(index); }
    IPageObjectHandler* FindPageObjectHandlerByType(int type) override;

    void AddAnnotHandler(IAnnotHandler* handler) override { m_annotHandlers.append(handler); }
    int GetAnnotHandlerCount() override { return int(m_annotHandlers.size()); }
    IAnnotHandler* FindAnnotHandler(IDocItem* item) override;
    IAnnotHandler* GetAnnotHandler(int index) override { return m_annotHandlers.value(index); }
    IAnnotHandler* GetAnnotHandlerByType(int annotType) override;

    void AddAnnotOperation(IAnnotOperation* operation) override { m_annotOperations.append(operation); }
    int GetAnnotOperationCount() override { return int(m_annotOperations.size()); }
    IAnnotOperation* GetAnnotOperation(int index) override { return m_annotOperations.value(index); }
    IAnnotOperation* FindAnnotOperation(const QString& name) override;

    void AddPlaceSignListener(IPlaceSignListener* listener) override { m_placeSignListeners.append(listener); }
    void PlaceSignatureFile(const QString* path) override;

    void SetKindColor(int annotType, int color) override;
    int GetKindColor(int annotType) override;
    void SetModeFlags(int flags) override { m_modeFlags = flags; }
    int GetModeFlags() override { return m_modeFlags; }

    void SetCommandPopup(unsigned commandId, QWidget* popup) override;
    void ResetTools(int value) override;

    void AddCommandHandler(ICommandHandler* handler) override { m_commandHandlers.append(handler); }
    int GetCommandHandlerCount() override { return int(m_commandHandlers.size()); }
    ICommandHandler* GetCommandHandler(int index) override { return m_commandHandlers.value(index); }
    void AddPaneProvider(IPaneProvider* provider) override { m_paneProviders.append(provider); }
    int GetPaneProviderCount() override { return int(m_paneProviders.size()); }
    IPaneProvider* GetPaneProvider(int index) override { return m_paneProviders.value(index); }
    // Offers the command to every contributed handler in order; true when one took it.
    bool RouteCommand(IDocument* document, unsigned commandId);
    // The state from the first contributed handler that knows the command; false when none does.
    bool RouteCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked);

    // Notifications to every registered listener, in registry order.
    void RemoveDocObserver(IDocObserver* observer) { m_docObservers.removeOne(observer); }
    void RemovePageViewListener(IPageViewListener* listener) { m_pageViewListeners.removeOne(listener); }
    void RemoveDocumentListener(IDocumentListener* listener) { m_documentListeners.removeOne(listener); }
    void FireCurrentPageChanged(int pageIndex);
    void FirePagesChanged(IDocument* document, const QList<int>* pageIndices);
    void FireBeforeInsertPages(IDocument* document, int position, int count);
    void FireAfterInsertPages(IDocument* document, int position, int count);
    void FireBeforeDeletePages(IDocument* document, int first, int count);
    void FireAfterDeletePages(IDocument* document, int first, int count);
    void FireBeforeReplacePages(IDocument* document, int position, IPD_Document* source, const QList<int>* pages);
    void FireAfterReplacePages(IDocument* document, int position, IPD_Document* source, const QList<int>* pages);
    void FireBeforePageOp16(IDocument* document, int first, int second);
    void FireAfterPageOp16(IDocument* document, int first, int second);
    void FireBeforeRotatePage(IDocument* document, int page, int rotation);
    void FireAfterRotatePage(IDocument* document, int page, int rotation);
    void FireBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second);
    void FireAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second);
    void FireBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target);
    void FireAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target);
    void FireBeforeMovePages(IDocument* document, int position, const QList<int>* pages);
    void FireAfterMovePages(IDocument* document, int position, const QList<int>* pages);
    void FireDocumentActivated(IDocument* document);
    void FireDocumentDeactivated(IDocument* document);
    void FireDocumentClosing(IDocument* document);
    void FireBeforeSave(IDocument* document);
    void FireAfterSave(IDocument* document);
    void SetTextFont(int fontIndex);
    void SetTextSize(float size);
    void SetTextAlignment(int alignment);
    void SetTextItalic(int on);
    void SetTextBold(int on);
    void SetTextUnderline(int on);
    void SetTextColor(unsigned argb);
    void SetTextScript(int script);
    void SetNewTextFont(int fontIndex);

    // The default "Hand" tool and the "Base" handler, owned by the host from start-up to Shutdown.
    void AdoptDefaultTool(ITool* tool) { m_defaultTool = tool; }
    void AdoptBaseHandler(IObjectHandler* handler) { m_baseHandler = handler; }

protected:
    void ReleaseFontList();

private:
    template <typename Listener, typename Call>
    static void Notify(const QList<Listener*>& listeners, Call call)
    {
        // A copy, so that a listener added meanwhile does not disturb the walk.
        const QList<Listener*> snapshot = listeners;
        for (Listener* listener : snapshot)
            call(listener);
    }
    IAnnotHandler* AcceptingAnnotHandler(IPD_Annot* annot);

    // Calls op on the current tool's object handler; 0 when there is none.
    template <typename... Params, typename... Args>
    int ForwardToObjectHandler(int (IObjectHandler::*op)(Params...), Args&&... args)
    {
        IObjectHandler* handler = GetCurrentObjectHandler();
        return handler ? (handler->*op)(std::forward<Args>(args)...) : 0;
    }
    // Calls op on the first annotation handler that accepts the annotation; 0 when none does.
    template <typename... Params, typename... Args>
    int ForwardToAnnotHandler(int (IAnnotHandler::*op)(Params...), IPage* page, IPD_Annot* annot, Args&&... args)
    {
        IAnnotHandler* handler = AcceptingAnnotHandler(annot);
        return handler ? (handler->*op)(page, annot, std::forward<Args>(args)...) : 0;
    }

    QList<ITool*> m_tools;
    QList<IModule*> m_modules;
    QList<IDocObserver*> m_docObservers;
    QList<IObjectHandler*> m_objectHandlers;
    QList<IPageViewListener*> m_pageViewListeners;
    QList<IDocumentListener*> m_documentListeners;
    QList<ITextFormatTarget*> m_textFormatTargets;
    QList<IPageObjectHandler*> m_pageObjectHandlers;
    QList<IAnnotHandler*> m_annotHandlers;
    QList<IAnnotOperation*> m_annotOperations;
    QList<IPlaceSignListener*> m_placeSignListeners;
    QList<ICommandHandler*> m_commandHandlers;
    QList<IPaneProvider*> m_paneProviders;

    ITool* m_currentTool = nullptr;
    ITool* m_defaultTool = nullptr;
    IObjectHandler* m_baseHandler = nullptr;
    // Made on the first GetFontList and kept until the host goes.
    std::unique_ptr<IFontList> m_fontList;
    std::array<int, 29> m_kindColors;
    int m_modeFlags = 0;
};
