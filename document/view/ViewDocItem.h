#pragma once
// CViewDocItem: the item the page view hands to the object handlers for the object under the
// pointer (an annotation), made for the length of one dispatch; receivers that keep it clone it.
#include "contracts/IDocItem.h"

class CViewDocItem : public IDocItem {
public:
    CViewDocItem(void* object, IPage* page, const QString& typeName)
        : m_object(object), m_page(page), m_typeName(typeName)
    {
    }
    virtual ~CViewDocItem() = default;

    void Release() override { delete this; }
    QString GetTypeName() override { return m_typeName; }
    void* GetObject() override { return m_object; }
    // The annotation's id for "Annot" items, 0 for any other kind.
    int GetId() override;
    // Items of the page view belong to no annotation operation.
    QString GetHandlerName() override { return QString(); }
    IDocItem* Clone() override { return new CViewDocItem(m_object, m_page, m_typeName); }
    IPage* GetPage() override { return m_page; }

private:
    void* m_object;
    IPage* m_page;
    QString m_typeName;
};
