#pragma once
// A selectable item on a page (annotation, page object …); the document keeps clones of selected items.
#include <QString>

class IPage;

class IDocItem {
public:
    // Destroys the item.
    virtual void Release() = 0;
    // The item's kind: "Annot", "Link", "Bookmark", "Thumbnail", "ImgObj", "PathObj", "PageObj".
    virtual QString GetTypeName() = 0;
    // The engine object it refers to (an annotation or a page object).
    virtual void* GetObject() = 0;
    // An integer identity of the engine object for the item's makers and handlers.
    virtual int GetId() = 0;
    // The name of the annotation operation that edits the item (such as "Annot_Ellipse").
    virtual QString GetHandlerName() = 0;
    // A new heap copy, owned by the caller.
    virtual IDocItem* Clone() = 0;
    virtual IPage* GetPage() = 0;

protected:
    virtual ~IDocItem() = default;
};
