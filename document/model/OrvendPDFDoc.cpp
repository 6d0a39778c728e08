#include "document/model/OrvendPDFDoc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "contracts/HostNotices.h"
#include "services/FileReadCheck.h"
#include "services/LangService.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocItem.h"
#include "document/model/IDocumentPageSource.h"
#include "document/model/IOpenedAhead.h"
#include "document/model/OpenOnWorker.h"
#include "document/undo/UndoManager.h"

namespace {
constexpr int kOpenPasswordTries = 3;
constexpr int kOwnerPasswordTries = 4;
// "The password is invalid.": the end of an opening whose every password was wrong.
constexpr unsigned kWrongPasswordText = 34419;
// "OFD files cannot be opened yet.": an OFD file with nobody to offer its conversion.
constexpr unsigned kOfdNotSupportedText = 34602;

// True for a path whose extension (after the last dot, behind the last folder separator that
// is not the path's first character) is "ofd", ignoring case.
bool IsOfdPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return slash > 0 && dot > slash && path.mid(dot + 1).compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0;
}

// The name shown in the password prompt: the text after the last folder separator.
QString PromptFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.mid(slash + 1) : path;
}
}  // namespace

COrvendPDFDoc::COrvendPDFDoc() = default;

COrvendPDFDoc::~COrvendPDFDoc()
{
    if (m_focusItem)
        m_focusItem->Release();
    m_undoManager.reset();
    for (IDocItem* item : m_selection)
        item->Release();
    m_engine.reset();
}

// ---- open ----

bool COrvendPDFDoc::OnOpenDocument(const QString& path)
{
    if (IsOfdPath(path)) {
        // An OFD file is opened as the PDF it converts to, when the user agrees; this document
        // stays unopened either way. Handed to the offer, the open did not fail: the user decides.
        if (m_services.offerOfdConversion) {
            m_services.offerOfdConversion(path);
            m_openDeclined = true;
        } else {
            ShowOpenError(LoadLangString("OrvendPDF", kOfdNotSupportedText));
        }
        return false;
    }
    // Told apart before the engine sees the file: a lack of permission has its own message.
    if (const EFileReadProblem problem = CheckFileReadable(path); problem != EFileReadProblem::None) {
        const unsigned textId = OpenErrorTextId(problem);
        ShowOpenError(textId ? LoadLangString("OrvendPDF", textId) : QString());
        return false;
    }

    // Opened already while the program started: the same file, opened as it would be here.
    EngineRef<IPD_Document> engine(m_services.openedAhead ? m_services.openedAhead->TakeOpenedAhead(path) : nullptr);
    if (!engine) {
        engine.reset(PDSDK_NewDocument());
        if (!engine) {
            ShowOpenError();
            return false;
        }
        const int status = LoadWithPasswordPrompts(engine.get(), path);
        m_openDeclined = status < 0 || status == PD_LOAD_PASSWORD;
        if (status < 0)
            return false;  // the user cancelled the password prompt or the opening
        if (status == PD_LOAD_PASSWORD) {
            // The file is sound: the passwords typed were wrong, and the user is told so.
            ShowOpenError(LangText(kWrongPasswordText));
            return false;
        }
        if (status != PD_LOAD_OK || engine->CountPages() == 0) {
            engine.reset();
            ShowOpenError();
            return false;
        }
    }
    m_engine = std::move(engine);
    m_fullRights = m_engine->HasOwnerRights();
    m_untitled = 0;
    SetPathName(path, false);
    TakeSource(m_pathName);
    AddToRecentFiles(path);
    TellOpenElsewhere();
    return true;
}

// The load status after at most three password prompts; -1 when the user cancelled a prompt or
// the opening. Each load runs on a worker behind the progress window; the prompts come between
// them, here on the UI thread.
int COrvendPDFDoc::LoadWithPasswordPrompts(IPD_Document* engine, const QString& path)
{
    COpenOnWorker opener(m_services.beginProgress, m_services.handOvers ? m_services.handOvers() : nullptr);
    int status = opener.Load(engine, path);
    int failedTries = 0;
    while (status == PD_LOAD_PASSWORD) {
        QString typed;
        if (!m_services.askPassword ||
            !m_services.askPassword(CDocumentServices::PasswordKind::Open, PromptFileName(path), &typed))
            return -1;
        const QByteArray password = typed.toUtf8();
        engine->SetPassword(password.constData());
        status = opener.Load(engine, path);
        if (status == PD_LOAD_OK) {
            m_openPassword = typed;
            if (engine->HasOwnerRights())
                m_security.permissionPassword = typed;
            else
                m_security.openPassword = typed;
            break;
        }
        if (++failedTries >= kOpenPasswordTries)
            break;
    }
    return status == PD_LOAD_CANCELLED ? -1 : status;
}

void COrvendPDFDoc::ShowOpenError(const QString& message)
{
    if (m_services.showOpenError)
        m_services.showOpenError(message);
}

void COrvendPDFDoc::StopPageWork()
{
    if (m_engine)
        m_engine->AbortPageWork();
}

void COrvendPDFDoc::OnCloseDocument()
{
    StopPageWork();
    HostNotices::ToListeners(Host(), [&](IDocumentListener* l) { l->OnDocumentClosing(this); });
}

int COrvendPDFDoc::AttachEngineDocument(IPD_Document* document, const QString& title)
{
    if (!document)
        return 0;
    m_engine.reset(document);
    SetTitle(title);
    m_untitled = 1;
    return 1;
}

bool COrvendPDFDoc::Reload(const QString& path)
{
    EngineRef<IPD_Document> fresh(PDSDK_NewDocument());
    if (!fresh)
        return false;
    const QByteArray password = m_openPassword.toUtf8();
    fresh->SetPassword(password.constData());
    if (fresh->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK)
        return false;  // keep the document on its old engine document

    // The "Hand" tool rules while the views rebuild, so no tool holds objects of the old pages.
    IHost* host = Host();
    ITool* previousTool = host ? host->GetCurrentTool() : nullptr;
    if (host)
        host->SetCurrentTool("Hand", 1);

    EngineRef<IPD_Document> old = std::move(m_engine);
    m_engine = std::move(fresh);
    m_fullRights = m_engine->HasOwnerRights();
    Q_EMIT EngineDocumentReplaced();
    SetPathName(path, true);
    TakeSource(m_pathName);
    old.reset();

    if (host && previousTool)
        host->ActivateTool(previousTool, 0);
    return true;
}

void COrvendPDFDoc::SetTitle(const QString& title)
{
    m_title = title;
    EmitTabTitle();
}

void COrvendPDFDoc::SetPathName(const QString& path, bool addToRecent)
{
    m_pathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(m_pathName).fileName());
    if (addToRecent)
        AddToRecentFiles(m_pathName);
}

void COrvendPDFDoc::SetEngineDocument(IPD_Document* document)
{
    // The caller keeps the old document: it is neither closed nor released here.
    (void)m_engine.release();
    m_engine.reset(document);
}

// ---- pages through the page view ----

int COrvendPDFDoc::GetPageCount()
{
    return m_engine ? m_engine->CountPages() : 0;
}

IPage* COrvendPDFDoc::GetPage(int index)
{
    return m_pageSource ? m_pageSource->GetPage(index) : nullptr;
}

IPage* COrvendPDFDoc::FindPageById(int handle)
{
    return m_pageSource ? m_pageSource->FindPageById(handle) : nullptr;
}

QList<IPage*> COrvendPDFDoc::GetVisiblePages()
{
    return m_pageSource ? m_pageSource->GetVisiblePages() : QList<IPage*>();
}

QList<IPage*> COrvendPDFDoc::GetMadePages()
{
    return m_pageSource ? m_pageSource->GetMadePages() : QList<IPage*>();
}

IPage* COrvendPDFDoc::GetCurrentPage(int* index)
{
    if (!m_pageSource)
        return nullptr;
    const int current = m_pageSource->GetCurrentPageIndex();
    if (index)
        *index = current;
    return m_pageSource->GetPage(current);
}

// ---- modified state ----

void COrvendPDFDoc::SetModified(int modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    EmitTabTitle();
}

int COrvendPDFDoc::EncryptedMark()
{
    return m_engine ? m_engine->IsEncrypted() : 0;
}

void COrvendPDFDoc::EmitTabTitle()
{
    Q_EMIT TabTitleChanged(m_title, m_modified, EncryptedMark());
}

// ---- focus and selection ----

bool COrvendPDFDoc::SameObject(IDocItem* a, IDocItem* b) const
{
    return a && b && a->GetObject() == b->GetObject();
}

void COrvendPDFDoc::SetFocusItem(IDocItem* item)
{
    if (!item) {
        if (m_focusItem)
            m_focusItem->Release();
        m_focusItem = nullptr;
        return;
    }
    if (SameObject(item, m_focusItem))
        return;
    IDocItem* clone = item->Clone();
    if (m_focusItem)
        m_focusItem->Release();
    m_focusItem = clone;
}

int COrvendPDFDoc::IsSelected(void* engineObject)
{
    for (IDocItem* selected : m_selection)
        if (selected->GetObject() == engineObject)
            return 1;
    return 0;
}

int COrvendPDFDoc::AddSelection(IDocItem* item)
{
    if (!item)
        return -1;
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i)
        if (SameObject(m_selection[i], item))
            return int(i);
    m_selection.append(item->Clone());
    return int(m_selection.size() - 1);
}

void COrvendPDFDoc::ClearSelection()
{
    while (!m_selection.isEmpty())
        m_selection.takeLast()->Release();
}

void COrvendPDFDoc::RemoveSelection(IDocItem* item)
{
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i) {
        if (SameObject(m_selection[i], item)) {
            m_selection.takeAt(i)->Release();
            return;
        }
    }
}

// ---- drags and keys of the selected annotations ----

void COrvendPDFDoc::TrackSelectedAnnotsDrag(IPage* page, int handleKind, const QPoint* downPoint,
                                            const QPoint* lastPoint, const QPoint* point, int firstMove)
{
    IHost* host = Host();
    if (!host || !downPoint || !lastPoint || !point)
        return;
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i) {
        IDocItem* item = m_selection[i];
        if (item->GetTypeName() != QLatin1String("Annot"))
            continue;
        if (IAnnotHandler* handler = host->FindAnnotHandler(item))
            handler->SetCursorFor(page, static_cast<IPD_Annot*>(item->GetObject()), handleKind, *downPoint, *lastPoint,
                                  *point, firstMove);
    }
}

void COrvendPDFDoc::DropSelectedAnnots(IPage* page, int handleKind, const QPoint* downPoint, const QPoint* point)
{
    IHost* host = Host();
    if (!host || !downPoint || !point)
        return;
    // A copy: an undo step recorded by a handler may change the selection.
    const QList<IDocItem*> selection = m_selection;
    for (qsizetype i = selection.size() - 1; i >= 0; --i) {
        IDocItem* item = selection[i];
        if (!m_selection.contains(item) || item->GetTypeName() != QLatin1String("Annot"))
            continue;
        if (IAnnotHandler* handler = host->FindAnnotHandler(item))
            handler->ApplyDrag(page, static_cast<IPD_Annot*>(item->GetObject()), handleKind, *downPoint, *point);
    }
    SetFocusItem(nullptr);
}

void COrvendPDFDoc::InvalidateSelectedAnnotDrags(IPage* page, int handleKind, const QPoint* downPoint,
                                                 const QPoint* point)
{
    IHost* host = Host();
    if (!host || !downPoint || !point)
        return;
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i) {
        IDocItem* item = m_selection[i];
        if (item->GetTypeName() != QLatin1String("Annot"))
            continue;
        if (IAnnotHandler* handler = host->FindAnnotHandler(item))
            handler->InvalidateDrag(page, static_cast<IPD_Annot*>(item->GetObject()), handleKind, *downPoint, *point);
    }
}

int COrvendPDFDoc::OnKeyDown(IPage* /*page*/, unsigned key, unsigned /*repeatCount*/, unsigned flags)
{
    IHost* host = Host();
    for (qsizetype i = m_selection.size() - 1; host && i >= 0; --i)
        if (IAnnotOperation* operation = host->FindAnnotOperation(m_selection[i]->GetHandlerName()))
            return operation->OnKeyDown(this, m_selection[i], key, flags);
    return 0;
}

int COrvendPDFDoc::OnKeyUp(IPage* /*page*/, unsigned key, unsigned /*repeatCount*/, unsigned flags)
{
    IHost* host = Host();
    for (qsizetype i = m_selection.size() - 1; host && i >= 0; --i)
        if (IAnnotOperation* operation = host->FindAnnotOperation(m_selection[i]->GetHandlerName()))
            return operation->OnKeyUp(this, m_selection[i], key, flags);
    return 0;
}

// ---- undo ----

IUndoManager* COrvendPDFDoc::GetUndoManager()
{
    if (!m_undoManager)
        m_undoManager = std::make_unique<CUndoManager>(this);
    return m_undoManager.get();
}

void COrvendPDFDoc::RebindUndoItems()
{
    if (m_undoManager)
        m_undoManager->RebindAll();
}

// ---- permissions ----

void COrvendPDFDoc::GetPermissions(int* modify, int* assemble, int* annotate, int* fillForms, int* copy, int* extract,
                                   int* editAnnots)
{
    if (!m_engine)
        return;
    int flags[7];
    if (m_engine->HasOwnerRights() || m_fullRights) {
        std::fill(std::begin(flags), std::end(flags), 1);
    } else {
        const int p = m_engine->GetPermissions();
        const auto both = [p](int a, int b) { return (p & a) && (p & b) ? 1 : 0; };
        flags[0] = p & 0x8;
        flags[1] = p & 0x400;
        flags[2] = both(0x20, 0x100);
        flags[3] = p & 0x100;
        flags[4] = both(0x10, 0x200);
        flags[5] = p & 0x200;
        flags[6] = both(0x8, 0x20);
    }
    int* out[7] = {modify, assemble, annotate, fillForms, copy, extract, editAnnots};
    for (int i = 0; i < 7; ++i)
        if (out[i])
            *out[i] = flags[i];
}

int COrvendPDFDoc::AskOwnerPassword()
{
    int verified = 0;
    int wrongTries = 0;
    while (m_engine) {
        QString typed;
        if (!m_services.askPassword ||
            !m_services.askPassword(CDocumentServices::PasswordKind::Permission, GetTitle(), &typed))
            break;
        const QByteArray password = typed.toUtf8();
        verified = m_engine->VerifyPassword(password.constData(), int(password.size()), 1) ? 1 : 0;
        if (verified || ++wrongTries >= kOwnerPasswordTries)
            break;
    }
    m_fullRights = verified;
    return verified;
}

QString COrvendPDFDoc::ModDateText(const QDateTime& localTime)
{
    return localTime.toString(QStringLiteral("'D:'yyyyMMddHHmmss"));
}

void COrvendPDFDoc::AddToRecentFiles(const QString& path)
{
    if (m_services.addRecentFile)
        m_services.addRecentFile(path);
}

// ---- untitled title ----

QString MakeUntitledDocumentTitle()
{
    const QString base = LoadLangString("OrvendPDF", 33912);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();  // a usable title even without a Documents folder
    const QDir documents(folder);
    for (int number = 0;; ++number) {
        const QString candidate = number == 0 ? base : base + QString::number(number);
        if (!QFileInfo::exists(documents.filePath(candidate + QStringLiteral(".pdf"))))
            return candidate;
    }
}
