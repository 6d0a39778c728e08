#pragma once
// The host's registries of what modules plug in: modules, object handlers, page-object handlers,
// annotation handlers and operations, and the text-format targets with the settings sent to them.

#include <QList>

#include "contracts/IHostHandlers.h"

class IPD_Annot;

class CHostHandlerRegistry : public virtual IHostHandlers {
public:
    void AddModule(IModule* module) override { m_modules.append(module); }
    int GetModuleCount() override { return int(m_modules.size()); }
    IModule* FindModule(const char* name) override;
    IModule* GetModule(int index) override { return m_modules.value(index); }

    void AddObjectHandler(IObjectHandler* handler) override { m_objectHandlers.append(handler); }
    IObjectHandler* FindObjectHandler(const QString& name) override;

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

    void AddTextFormatTarget(ITextFormatTarget* target) override { m_textFormatTargets.append(target); }
    int GetTextFormatTargetCount() override { return int(m_textFormatTargets.size()); }
    ITextFormatTarget* GetTextFormatTarget(int index) override { return m_textFormatTargets.value(index); }
    void SetTextFont(int fontIndex) override;
    void SetTextSize(float size) override;
    void SetTextAlignment(int alignment) override;
    void SetTextItalic(int on) override;
    void SetTextBold(int on) override;
    void SetTextUnderline(int on) override;
    void SetTextColor(unsigned argb) override;
    void SetTextScript(int script) override;
    void SetNewTextFont(int fontIndex) override;

    // The first annotation handler that accepts the annotation; null when none does.
    IAnnotHandler* AcceptingAnnotHandler(IPD_Annot* annot);
    // The "Base" handler, owned by the host from start-up to Shutdown.
    void AdoptBaseHandler(IObjectHandler* handler) { m_baseHandler = handler; }

protected:
    // Releases every module and empties the module registry.
    void ReleaseModules();
    void ReleaseBaseHandler();
    // Forgets the object handlers and the annotation operations.
    void ClearObjectHandlersAndOperations();

private:
    QList<IModule*> m_modules;
    QList<IObjectHandler*> m_objectHandlers;
    QList<IPageObjectHandler*> m_pageObjectHandlers;
    QList<IAnnotHandler*> m_annotHandlers;
    QList<IAnnotOperation*> m_annotOperations;
    QList<ITextFormatTarget*> m_textFormatTargets;
    IObjectHandler* m_baseHandler = nullptr;
};
