#include "app/Host.h"

#include <cstring>

#include "services/SystemFontList.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/ICommandHandler.h"
#include "contracts/IDocItem.h"
#include "contracts/IPageObjectHandler.h"
#include "contracts/ITextFormatTarget.h"

namespace {
constexpr int kFirstKind = 1;
constexpr int kLastKind = 28;
}  // namespace

CHost::CHost()
{
    m_kindColors.fill(-1);
}

CHost::~CHost() = default;

void CHost::Initialize()
{
    m_currentTool = nullptr;
    m_kindColors.fill(-1);
}

void CHost::Shutdown()
{
    for (IModule* module : m_modules)
        module->Release();
    m_modules.clear();

    if (m_defaultTool) {
        m_defaultTool->Terminate();
        delete m_defaultTool;
        m_defaultTool = nullptr;
    }
    delete m_baseHandler;
    m_baseHandler = nullptr;

    m_documentListeners.clear();
    m_objectHandlers.clear();
    m_pageViewListeners.clear();
    m_docObservers.clear();
    m_tools.clear();
    m_annotOperations.clear();
    m_currentTool = nullptr;
}

IDocument* CHost::OpenEngineDocument(IPD_Document* /*document*/, const QString& /*title*/)
{
    return nullptr;  // no document template in a bare host
}

IDocument* CHost::NewDocument(float /*width*/, float /*height*/, int /*pageCount*/, const QString& /*title*/)
{
    return nullptr;
}

IDocument* CHost::OpenDocumentFile(const QString& /*path*/)
{
    return nullptr;
}

int CHost::SetCurrentTool(const char* name, int flag)
{
    ITool* tool = FindTool(name);
    return tool ? ActivateTool(tool, flag) : 0;
}

int CHost::ActivateTool(ITool* tool, int flag)
{
    if (!tool)
        return 0;
    if (tool == m_currentTool)
        return 1;
    // Code running inside Deactivate sees no current tool; the new tool is current inside Activate.
    ITool* previous = m_currentTool;
    m_currentTool = nullptr;
    if (previous)
        previous->Deactivate(tool);
    m_currentTool = tool;
    return tool->Activate(flag);
}

ITool* CHost::FindTool(const char* name)
{
    if (!name)
        return nullptr;
    for (ITool* tool : m_tools) {
        if (std::strcmp(tool->GetName(), name) == 0)
            return tool;
    }
    return nullptr;
}

IModule* CHost::FindModule(const char* name)
{
    if (!name)
        return nullptr;
    for (IModule* module : m_modules) {
        if (std::strcmp(module->GetName(), name) == 0)
            return module;
    }
    return nullptr;
}

IObjectHandler* CHost::GetCurrentObjectHandler()
{
    return m_currentTool ? m_currentTool->GetObjectHandler() : nullptr;
}

int CHost::DispatchLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnLButtonDown, page, item, flags, point);
}

int CHost::DispatchLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnLButtonUp, page, item, flags, point);
}

int CHost::DispatchLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnLButtonDblClk, page, item, flags, point);
}

int CHost::DispatchMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnMouseMove, page, item, flags, point);
}

int CHost::DispatchRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnRButtonDown, page, item, flags, point);
}

int CHost::DispatchRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnRButtonUp, page, item, flags, point);
}

int CHost::DispatchEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnEvent8, page, item, flags, point);
}

int CHost::DispatchMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnMouseWheel, page, item, flags, delta, point);
}

void CHost::DispatchEvent10(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = GetCurrentObjectHandler())
        handler->OnEvent10(page, item);
}

void CHost::DispatchEvent11(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = GetCurrentObjectHandler())
        handler->OnEvent11(page, item);
}

IAnnotHandler* CHost::AcceptingAnnotHandler(IPD_Annot* annot)
{
    for (IAnnotHandler* handler : m_annotHandlers) {
        if (handler->CanHandle(annot))
            return handler;
    }
    return nullptr;
}

int CHost::AnnotLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnLButtonDown, page, annot, flags, point);
}

int CHost::AnnotLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnLButtonUp, page, annot, flags, point);
}

int CHost::AnnotLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnLButtonDblClk, page, annot, flags, point);
}

int CHost::AnnotMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnMouseMove, page, annot, flags, point);
}

int CHost::AnnotMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnMouseWheel, page, annot, flags, delta, point);
}

int CHost::AnnotRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnRButtonDown, page, annot, flags, point);
}

int CHost::AnnotRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnRButtonUp, page, annot, flags, point);
}

int CHost::AnnotEvent21(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnEvent8, page, annot, flags, point);
}

IObjectHandler* CHost::FindObjectHandler(const QString& name)
{
    for (IObjectHandler* handler : m_objectHandlers) {
        if (handler->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return handler;
    }
    return nullptr;
}

IPageObjectHandler* CHost::FindPageObjectHandler(IPD_PageObject* object)
{
    for (IPageObjectHandler* handler : m_pageObjectHandlers) {
        if (handler->CanHandle(object))
            return handler;
    }
    return nullptr;
}

IPageObjectHandler* CHost::FindPageObjectHandlerByType(int type)
{
    for (IPageObjectHandler* handler : m_pageObjectHandlers) {
        if (handler->GetType() == type)
            return handler;
    }
    return nullptr;
}

IAnnotHandler* CHost::FindAnnotHandler(IDocItem* item)
{
    if (!item || item->GetTypeName().compare(QLatin1String("Annot"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return AcceptingAnnotHandler(static_cast<IPD_Annot*>(item->GetObject()));
}

IAnnotHandler* CHost::GetAnnotHandlerByType(int annotType)
{
    for (IAnnotHandler* handler : m_annotHandlers) {
        if (handler->GetType() == annotType)
            return handler;
    }
    return nullptr;
}

IAnnotOperation* CHost::FindAnnotOperation(const QString& name)
{
    for (IAnnotOperation* operation : m_annotOperations) {
        if (operation->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return operation;
    }
    return nullptr;
}

void CHost::PlaceSignatureFile(const QString* path)
{
    Notify(m_placeSignListeners, [&](IPlaceSignListener* l) { l->OnSignatureFileChosen(path); });
}

void CHost::SetKindColor(int annotType, int color)
{
    if (annotType >= kFirstKind && annotType <= kLastKind)
        m_kindColors[annotType] = color;
}

int CHost::GetKindColor(int annotType)
{
    if (annotType < kFirstKind || annotType > kLastKind)
        return -1;
    return m_kindColors[annotType];
}

void CHost::SetCommandPopup(unsigned /*commandId*/, QWidget* /*popup*/)
{
    // The bare host has no main frame with a tool pane to show the popup in.
}

void CHost::ResetTools(int value)
{
    Notify(m_tools, [&](ITool* tool) { tool->DismissPopups(value); });
}

bool CHost::RouteCommand(IDocument* document, unsigned commandId)
{
    const QList<ICommandHandler*> handlers = m_commandHandlers;
    for (ICommandHandler* handler : handlers)
        if (handler->ExecuteCommand(document, commandId))
            return true;
    return false;
}

bool CHost::RouteCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    for (ICommandHandler* handler : m_commandHandlers)
        if (handler->UpdateCommandState(document, commandId, enabled, checked))
            return true;
    return false;
}

void CHost::FireCurrentPageChanged(int pageIndex)
{
    Notify(m_pageViewListeners, [&](IPageViewListener* l) { l->OnCurrentPageChanged(pageIndex); });
}

void CHost::FirePagesChanged(IDocument* document, const QList<int>* pageIndices)
{
    Notify(m_pageViewListeners, [&](IPageViewListener* l) { l->OnPagesChanged(document, pageIndices); });
}

void CHost::FireBeforeInsertPages(IDocument* document, int position, int count)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeInsertPages(document, position, count); });
}

void CHost::FireAfterInsertPages(IDocument* document, int position, int count)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterInsertPages(document, position, count); });
}

void CHost::FireBeforeDeletePages(IDocument* document, int first, int count)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeDeletePages(document, first, count); });
}

void CHost::FireAfterDeletePages(IDocument* document, int first, int count)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterDeletePages(document, first, count); });
}

void CHost::FireBeforeReplacePages(IDocument* document, int position, IPD_Document* source, const QList<int>* pages)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeReplacePages(document, position, source, pages); });
}

void CHost::FireAfterReplacePages(IDocument* document, int position, IPD_Document* source, const QList<int>* pages)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterReplacePages(document, position, source, pages); });
}

void CHost::FireBeforePageOp16(IDocument* document, int first, int second)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforePageOp16(document, first, second); });
}

void CHost::FireAfterPageOp16(IDocument* document, int first, int second)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterPageOp16(document, first, second); });
}

void CHost::FireBeforeRotatePage(IDocument* document, int page, int rotation)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeRotatePage(document, page, rotation); });
}

void CHost::FireAfterRotatePage(IDocument* document, int page, int rotation)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterRotatePage(document, page, rotation); });
}

void CHost::FireBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeSetPageBoxes(document, page, first, second); });
}

void CHost::FireAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterSetPageBoxes(document, page, first, second); });
}

void CHost::FireBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeExtractPages(document, pages, target); });
}

void CHost::FireAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterExtractPages(document, pages, target); });
}

void CHost::FireBeforeMovePages(IDocument* document, int position, const QList<int>* pages)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnBeforeMovePages(document, position, pages); });
}

void CHost::FireAfterMovePages(IDocument* document, int position, const QList<int>* pages)
{
    Notify(m_docObservers, [&](IDocObserver* o) { o->OnAfterMovePages(document, position, pages); });
}

void CHost::FireDocumentActivated(IDocument* document)
{
    Notify(m_documentListeners, [&](IDocumentListener* l) { l->OnDocumentActivated(document); });
}

void CHost::FireDocumentDeactivated(IDocument* document)
{
    Notify(m_documentListeners, [&](IDocumentListener* l) { l->OnDocumentDeactivated(document); });
}

void CHost::FireDocumentClosing(IDocument* document)
{
    Notify(m_documentListeners, [&](IDocumentListener* l) { l->OnDocumentClosing(document); });
}

void CHost::FireBeforeSave(IDocument* document)
{
    Notify(m_documentListeners, [&](IDocumentListener* l) { l->OnBeforeSave(document); });
}

void CHost::FireAfterSave(IDocument* document)
{
    Notify(m_documentListeners, [&](IDocumentListener* l) { l->OnAfterSave(document); });
}

void CHost::SetTextFont(int fontIndex)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetFont(fontIndex); });
}

void CHost::SetTextSize(float size)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetFontSize(size); });
}

void CHost::SetTextAlignment(int alignment)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetAlignment(alignment); });
}

void CHost::SetTextItalic(int on)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetItalic(on); });
}

void CHost::SetTextBold(int on)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetBold(on); });
}

void CHost::SetTextUnderline(int on)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetUnderline(on); });
}

void CHost::SetTextColor(unsigned argb)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetColor(argb); });
}

void CHost::SetTextScript(int script)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetScript(script); });
}

void CHost::SetNewTextFont(int fontIndex)
{
    Notify(m_textFormatTargets, [&](ITextFormatTarget* t) { t->SetNewTextFont(fontIndex); });
}

void CHost::ReleaseFontList()
{
    m_fontList.reset();
}

IFontList* CHost::GetFontList()
{
    if (!m_fontList)
        m_fontList = CSystemFontList::CreateFromSystem();
    return m_fontList.get();
}
