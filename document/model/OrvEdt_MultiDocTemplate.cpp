/*
 * Keeps the list of open documents and the active one among them. Opening a file, showing an
 * engine document and creating blank pages all build a document with the shared services, give it
 * a frame if a factory is set, and only then add it to the list, so a failed step leaves the list
 * as it was. Closing tells the document first and deletes it last.
 */
#include "document/model/OrvEdt_MultiDocTemplate.h"

#include <QCursor>
#include <QGuiApplication>
#include <QFileInfo>

#include "document/model/OrvendPDFDoc.h"
#include "engine/IPD_Document.h"

namespace {
// The wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
}  // namespace

COrvEdt_MultiDocTemplate::COrvEdt_MultiDocTemplate(CDocumentServices services) : m_services(std::move(services))
{
}

// Closing one by one lets listeners hear of each document before it is deleted.
COrvEdt_MultiDocTemplate::~COrvEdt_MultiDocTemplate()
{
    CloseAllDocuments();
}

QList<COrvendPDFDoc*> COrvEdt_MultiDocTemplate::Documents() const
{
    QList<COrvendPDFDoc*> documents;
    for (const auto& document : m_documents)
        documents.append(document.get());
    return documents;
}

std::unique_ptr<COrvendPDFDoc> COrvEdt_MultiDocTemplate::MakeDocument() const
{
    auto document = std::make_unique<COrvendPDFDoc>();
    document->SetServices(m_services);
    return document;
}

// The list holds pointers, so the raw pointer returned here stays valid when the vector grows,
// until the document is closed.
COrvendPDFDoc* COrvEdt_MultiDocTemplate::Adopt(std::unique_ptr<COrvendPDFDoc> document)
{
    m_documents.push_back(std::move(document));
    m_active = m_documents.back().get();
    return m_active;
}

COrvendPDFDoc* COrvEdt_MultiDocTemplate::OpenDocumentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& open : m_documents) {
        // Untitled documents are skipped because their path name is only a title placed in the
        // current folder, not a file they were read from.
        if (!open->IsUntitled() && open->GetPathName() == absolute) {
            m_active = open.get();
            return m_active;
        }
    }
    m_lastOpenDeclined = false;
    auto document = MakeDocument();
    if (!document->OnOpenDocument(absolute)) {
        m_lastOpenDeclined = document->OpenDeclined();
        return nullptr;
    }
    // On failure the local document is destroyed together with the engine document it owns.
    if (m_makeFrame && !m_makeFrame(document.get()))
        return nullptr;
    return Adopt(std::move(document));
}

COrvendPDFDoc* COrvEdt_MultiDocTemplate::OpenEngineDocument(IPD_Document* engineDocument, const QString& title)
{
    if (!engineDocument)
        return nullptr;
    WaitCursor wait;
    auto document = MakeDocument();
    const QString shownTitle = title.isEmpty() ? MakeUntitledDocumentTitle() : title;
    if (!document->AttachEngineDocument(engineDocument, shownTitle))
        return nullptr;
    // The path name is the title in the current folder; it is not listed as a recent file.
    document->SetPathName(shownTitle, false);
    // SetPathName leaves only the file name as title, so a title "a/b" would show as "b"; this
    // puts the full title back.
    document->SetTitle(shownTitle);
    if (m_makeFrame && !m_makeFrame(document.get())) {
        document->SetEngineDocument(nullptr);  // the caller keeps its engine document
        return nullptr;
    }
    return Adopt(std::move(document));
}

COrvendPDFDoc* COrvEdt_MultiDocTemplate::NewDocument(float width, float height, int pageCount, const QString& title)
{
    IPD_Document* engineDocument = PDSDK_NewDocument();
    if (!engineDocument)
        return nullptr;
    COrvendPDFDoc* document = nullptr;
    if (engineDocument->CreateNew(width, height, pageCount) == 0)
        document = OpenEngineDocument(engineDocument, title);
    // Still owned here whether CreateNew or the showing failed, since OpenEngineDocument takes
    // ownership only on success.
    if (!document) {
        PDSDK_ReleaseDocument(engineDocument);
        return nullptr;
    }
    document->SetModified(1);
    return document;
}

// Does nothing for a document that is not in the list.
void COrvEdt_MultiDocTemplate::CloseDocument(COrvendPDFDoc* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() != document)
            continue;
        document->OnCloseDocument();
        // Held in a local so that the deletion happens on return, when neither the list nor
        // m_active refers to the document any more.
        std::unique_ptr<COrvendPDFDoc> closing = std::move(*it);
        m_documents.erase(it);
        // The last document in the list takes over: with A, B, C open and C active, closing C
        // makes B active, while closing A leaves C.
        if (m_active == document)
            m_active = m_documents.empty() ? nullptr : m_documents.back().get();
        return;
    }
}

void COrvEdt_MultiDocTemplate::CloseAllDocuments()
{
    while (!m_documents.empty())
        CloseDocument(m_documents.back().get());
}
