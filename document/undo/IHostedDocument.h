#pragma once
// A document that knows the host of the running program. The page-operation undo records ask it
// for the host that tells the document's observers; a document without one (a bare IDocument in a
// tool or a test) has nobody to tell.
class IHost;

class IHostedDocument {
public:
    virtual ~IHostedDocument() = default;
    virtual IHost* Host() const = 0;
};
