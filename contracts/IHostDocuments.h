#pragma once
// The host's role of opening documents: the active one, every open one, and new tabs made from an
// engine document, a blank document or a file.

#include <QList>
#include <QString>

class IDocument;
class IPD_Document;

class IHostDocuments {
public:
    virtual IDocument* GetActiveDocument() = 0;
    // Every open document, in the order they were opened (none by default).
    virtual QList<IDocument*> GetOpenDocuments() { return {}; }
    virtual IDocument* OpenEngineDocument(IPD_Document* document, const QString& title) = 0;
    virtual IDocument* NewDocument(float width, float height, int pageCount, const QString& title) = 0;
    virtual IDocument* OpenDocumentFile(const QString& path) = 0;

protected:
    virtual ~IHostDocuments() = default;
};
