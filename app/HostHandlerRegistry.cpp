/*
 * Answers lookups by walking a registry in registration order and returning the first match, or
 * null when nothing matches, so an earlier entry hides a later one that would match too. Text
 * settings go the other way: they are passed to the registered targets and not stored here. The
 * release and clear methods serve the host's shutdown, which releases the modules first, then the
 * base handler, and then forgets the object handlers and operations.
 */
#include "app/HostHandlerRegistry.h"

#include <cstring>

#include "contracts/HostNotices.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocItem.h"
#include "contracts/IPageObjectHandler.h"
#include "contracts/ITextFormatTarget.h"

// The comparison is exact, case included, unlike the QString lookups below. A null name is turned
// away first because strcmp needs two valid strings.
IModule* CHostHandlerRegistry::FindModule(const char* name)
{
    if (!name)
        return nullptr;
    for (IModule* module : m_modules) {
        if (std::strcmp(module->GetName(), name) == 0)
            return module;
    }
    return nullptr;
}

// Case is ignored, so "base" finds a handler named "Base".
IObjectHandler* CHostHandlerRegistry::FindObjectHandler(const QString& name)
{
    for (IObjectHandler* handler : m_objectHandlers) {
        if (handler->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return handler;
    }
    return nullptr;
}

// The handlers judge the object themselves through CanHandle. FindPageObjectHandlerByType compares
// type numbers instead and needs no object.
IPageObjectHandler* CHostHandlerRegistry::FindPageObjectHandler(IPD_PageObject* object)
{
    for (IPageObjectHandler* handler : m_pageObjectHandlers) {
        if (handler->CanHandle(object))
            return handler;
    }
    return nullptr;
}

IPageObjectHandler* CHostHandlerRegistry::FindPageObjectHandlerByType(int type)
{
    for (IPageObjectHandler* handler : m_pageObjectHandlers) {
        if (handler->GetType() == type)
            return handler;
    }
    return nullptr;
}

// CHostInputDispatch uses this same search for mouse events, so an annotation's events and
// FindAnnotHandler reach the same handler as long as the CanHandle answers stay the same.
IAnnotHandler* CHostHandlerRegistry::AcceptingAnnotHandler(IPD_Annot* annot)
{
    for (IAnnotHandler* handler : m_annotHandlers) {
        if (handler->CanHandle(annot))
            return handler;
    }
    return nullptr;
}

// The type name must be checked before the cast: GetObject does not say what it points to, and
// only an "Annot" item may be read as an IPD_Annot.
IAnnotHandler* CHostHandlerRegistry::FindAnnotHandler(IDocItem* item)
{
    if (!item || item->GetTypeName().compare(QLatin1String("Annot"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return AcceptingAnnotHandler(static_cast<IPD_Annot*>(item->GetObject()));
}

IAnnotHandler* CHostHandlerRegistry::GetAnnotHandlerByType(int annotType)
{
    for (IAnnotHandler* handler : m_annotHandlers) {
        if (handler->GetType() == annotType)
            return handler;
    }
    return nullptr;
}

IAnnotOperation* CHostHandlerRegistry::FindAnnotOperation(const QString& name)
{
    for (IAnnotOperation* operation : m_annotOperations) {
        if (operation->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return operation;
    }
    return nullptr;
}

// No value is kept, so a target registered later does not learn of settings sent earlier. The
// other text setters work the same way.
void CHostHandlerRegistry::SetTextFont(int fontIndex)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetFont(fontIndex); });
}

void CHostHandlerRegistry::SetTextSize(float size)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetFontSize(size); });
}

void CHostHandlerRegistry::SetTextAlignment(int alignment)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetAlignment(alignment); });
}

void CHostHandlerRegistry::SetTextItalic(int on)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetItalic(on); });
}

void CHostHandlerRegistry::SetTextBold(int on)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetBold(on); });
}

void CHostHandlerRegistry::SetTextUnderline(int on)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetUnderline(on); });
}

void CHostHandlerRegistry::SetTextColor(unsigned argb)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetColor(argb); });
}

void CHostHandlerRegistry::SetTextScript(int script)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetScript(script); });
}

void CHostHandlerRegistry::SetNewTextFont(int fontIndex)
{
    HostNotices::Each(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetNewTextFont(fontIndex); });
}

// The loop walks the live list, so a module's Release must not add modules. Clearing afterwards
// keeps FindModule from returning released pointers.
void CHostHandlerRegistry::ReleaseModules()
{
    for (IModule* module : m_modules)
        module->Release();
    m_modules.clear();
}

void CHostHandlerRegistry::ReleaseBaseHandler()
{
    // The base handler is the one object this class deletes. Resetting the pointer makes a second
    // call delete null, which does nothing.
    delete m_baseHandler;
    m_baseHandler = nullptr;
}

void CHostHandlerRegistry::ClearObjectHandlersAndOperations()
{
    // The lists hold plain pointers, so clearing them destroys neither handlers nor operations.
    m_objectHandlers.clear();
    m_annotOperations.clear();
}
