#pragma once
// The selectable item of one annotation on a page: its type name is always "Annot", its handler
// name names the annotation operation that edits it.
#include "contracts/IDocItem.h"

class IPD_Annot;

class CAnnotDocItem : public IDocItem {
public:
    CAnnotDocItem(IPD_Annot* annot, IPage* page) : m_annot(annot), m_page(page) {}

    void Release() override { delete this; }
    QString GetTypeName() override { return QStringLiteral("Annot"); }
    void* GetObject() override { return m_annot; }
    // The annotation's subtype number.
    int GetId() override;
    QString GetHandlerName() override { return m_handlerName; }
    IDocItem* Clone() override;
    IPage* GetPage() override { return m_page; }
    void SetHandlerName(const QString& name) { m_handlerName = name; }

private:
    IPD_Annot* m_annot;
    QString m_handlerName;
    IPage* m_page;
};

// The type name of an annotation kind ("Annot_StickNote" … "Annot_TextBox", "Annot_APK" for 29),
// which selection items of other panes carry; "" for 0 and every other number.
QString GetAnnotTypeName(int kind);
// The name of the annotation operation registered for an annotation kind ("Annot_Ellipse" …);
// "" for kinds without one (the type name of kinds 1 to 14).
QString AnnotTypeToHandlerName(int kind);
