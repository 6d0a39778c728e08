#pragma once
// The named clipboard and key operations on annotation items ("Annot_Ellipse" …).
#include <QString>

class IDocument;
class IDocItem;

class IAnnotOperation {
public:
    virtual QString GetName() = 0;
    // Deleting the document's selected annotations (the Delete key, menus and panes).
    virtual int CanDelete(IDocument* /*document*/, IDocItem* /*item*/) { return 0; }
    virtual int Delete(IDocument* /*document*/, IDocItem* /*item*/) { return 0; }
    virtual int CanCopy(IDocument* /*document*/, IDocItem* /*item*/) { return 0; }
    virtual int CanCut(IDocument* /*document*/, IDocItem* /*item*/) { return 0; }
    virtual int Copy(IDocument* /*document*/, IDocItem* /*item*/) { return 0; }
    virtual int Cut(IDocument* /*document*/, IDocItem* /*item*/) { return 0; }
    virtual int CanPaste(IDocument* /*document*/) { return 0; }
    virtual int Paste(IDocument* /*document*/) { return 0; }
    virtual int OnKeyDown(IDocument* /*document*/, IDocItem* /*item*/, unsigned /*key*/, unsigned /*flags*/)
    {
        return 0;
    }
    virtual int OnKeyUp(IDocument* /*document*/, IDocItem* /*item*/, unsigned /*key*/, unsigned /*flags*/) { return 0; }
    virtual ~IAnnotOperation() = default;
};
