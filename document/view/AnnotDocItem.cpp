#include "document/view/AnnotDocItem.h"

#include "engine/IPD_Annot.h"

int CAnnotDocItem::GetId()
{
    return m_annot ? m_annot->GetSubtype() : 0;
}

IDocItem* CAnnotDocItem::Clone()
{
    auto* clone = new CAnnotDocItem(m_annot, m_page);
    clone->SetHandlerName(m_handlerName);
    return clone;
}

QString AnnotTypeToHandlerName(int kind)
{
    static const char* const kNames[] = {"",
                                         "Annot_StickNote",
                                         "Annot_Link",
                                         "Annot_FreeText",
                                         "Annot_Line",
                                         "Annot_Rect",
                                         "Annot_Ellipse",
                                         "Annot_Polygon",
                                         "Annot_Polyline",
                                         "Annot_Ink",
                                         "Annot_Comment",
                                         "Annot_Comment",
                                         "Annot_Comment",
                                         "Annot_Comment",
                                         "Annot_Comment"};
    if (kind < 0 || kind >= int(std::size(kNames)))
        return QString();
    return QString::fromLatin1(kNames[kind]);
}
