#pragma once
// The host's registries of what modules plug in: modules, object handlers, page-object handlers,
// annotation handlers and operations, and the targets of the text-format controls.
// Registries keep insertion order, accept duplicates and are walked from index 0 upwards.
// Modules are found by name compared exactly; object handlers and annotation operations by name
// compared ignoring case.

#include <QString>

#include "contracts/PluginInterfaces.h"

class IAnnotHandler;
class IAnnotOperation;
class IPageObjectHandler;
class IPD_PageObject;
class ITextFormatTarget;

class IHostHandlers {
public:
    virtual void AddModule(IModule* module) = 0;
    virtual int GetModuleCount() = 0;
    virtual IModule* FindModule(const char* name) = 0;
    virtual IModule* GetModule(int index) = 0;

    virtual void AddObjectHandler(IObjectHandler* handler) = 0;
    virtual IObjectHandler* FindObjectHandler(const QString& name) = 0;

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

    virtual void AddTextFormatTarget(ITextFormatTarget* target) = 0;
    virtual int GetTextFormatTargetCount() = 0;
    virtual ITextFormatTarget* GetTextFormatTarget(int index) = 0;
    // The text-format controls' settings, to every target in registry order.
    virtual void SetTextFont(int fontIndex) = 0;
    virtual void SetTextSize(float size) = 0;
    virtual void SetTextAlignment(int alignment) = 0;
    virtual void SetTextItalic(int on) = 0;
    virtual void SetTextBold(int on) = 0;
    virtual void SetTextUnderline(int on) = 0;
    virtual void SetTextColor(unsigned argb) = 0;
    virtual void SetTextScript(int script) = 0;
    virtual void SetNewTextFont(int fontIndex) = 0;

protected:
    virtual ~IHostHandlers() = default;
};
