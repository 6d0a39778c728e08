#pragma once
// The selectable item of one image or path object of a page's content. Its type name and handler
// name say the kind ("ImgObj", "PathObj", "PageObj"); GetId answers the kind's number (1 image,
// 2 path, 0 other), the numbers the page-object handlers answer from GetType.
#include "contracts/IDocItem.h"

class IPD_PageObject;

class CContentDocItem : public IDocItem {
public:
    CContentDocItem(IPD_PageObject* object, IPage* page) : m_object(object), m_page(page) {}

    void Release() override { delete this; }
    QString GetTypeName() override;
    void* GetObject() override { return m_object; }
    int GetId() override;
    QString GetHandlerName() override { return GetTypeName(); }
    IDocItem* Clone() override { return new CContentDocItem(m_object, m_page); }
    IPage* GetPage() override { return m_page; }

    // The kind names of a page object, as the item's type name gives them.
    static QString TypeNameOf(IPD_PageObject* object);

private:
    IPD_PageObject* m_object;
    IPage* m_page;
    QString m_typeName;
};
