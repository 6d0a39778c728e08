#pragma once
// Makes and keeps the open documents: one COrvendPDFDoc per file or per engine document built in
// memory. The frame and views of a document are made by a separate step (SetFrameFactory), which
// the child frame and container view fill in; without it the template makes documents only.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/DocumentServices.h"

class COrvendPDFDoc;
class IPD_Document;

class COrvEdt_MultiDocTemplate {
public:
    // Makes the child frame and views of a new document; false when they cannot be made.
    using FrameFactory = std::function<bool(COrvendPDFDoc* document)>;

    // Every document made here receives these services.
    explicit COrvEdt_MultiDocTemplate(CDocumentServices services = CDocumentServices());
    ~COrvEdt_MultiDocTemplate();

    void SetFrameFactory(FrameFactory factory) { m_makeFrame = std::move(factory); }
    const CDocumentServices& Services() const { return m_services; }

    // Opens the file as a new document (a file that is open already gives its document).
    // Null when the open failed or was cancelled; the user has been told what went wrong.
    COrvendPDFDoc* OpenDocumentFile(const QString& path);
    // After OpenDocumentFile gave null: true when the user declined the opening (Cancel at the
    // password prompt or at the opening, or no right password), false when the file failed.
    bool LastOpenDeclined() const { return m_lastOpenDeclined; }
    // Shows an engine document made in memory as a new untitled document (the template takes
    // it over). An empty title becomes the next free "Untitled" name. Null for a null document
    // or when no frame can be made (the engine document then stays the caller's).
    COrvendPDFDoc* OpenEngineDocument(IPD_Document* document, const QString& title);
    // A new document of pageCount blank pages of width × height points, marked modified.
    COrvendPDFDoc* NewDocument(float width, float height, int pageCount, const QString& title);

    // Tells the listeners that the document closes, then deletes it.
    void CloseDocument(COrvendPDFDoc* document);
    void CloseAllDocuments();

    QList<COrvendPDFDoc*> Documents() const;
    // The document of the active tab: the last one opened until the frames say otherwise.
    COrvendPDFDoc* GetActiveDocument() const { return m_active; }

private:
    std::unique_ptr<COrvendPDFDoc> MakeDocument() const;
    COrvendPDFDoc* Adopt(std::unique_ptr<COrvendPDFDoc> document);

    std::vector<std::unique_ptr<COrvendPDFDoc>> m_documents;
    COrvendPDFDoc* m_active = nullptr;
    FrameFactory m_makeFrame;
    CDocumentServices m_services;
    bool m_lastOpenDeclined = false;
};
