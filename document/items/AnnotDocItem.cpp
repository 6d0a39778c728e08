#include "document/items/AnnotDocItem.h"

#include <iterator>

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

namespace {

// The type name of each annotation kind, the names its handler and other panes know it by.
const char* const kTypeNames[] = {
    "",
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
    "Annot_Comment",
    "Annot_Stamp",
    "Annot_Popup",
    "Annot_FileAttachment",
    "Annot_Sound",
    "Annot_Movie",
    "Annot_Widget",
    "Annot_Screen",
    // The two names of kinds 22 and 23 are crossed over; the comment list and search results
    // name their items so, and operations are found by these names.
    "Annot_PrintMark",
    "Annot_TrapNet",
    "Annot_WaterMark",
    "Annot_3D",
    "Annot_Replace",
    "Annot_HilightArea",
    "Annot_TextBox",
    "Annot_APK",
};

// Kinds above this one have no handler of their own.
constexpr int kLastHandledKind = 14;

}  // namespace

QString GetAnnotTypeName(int kind)
{
    if (kind < 0 || kind >= int(std::size(kTypeNames)))
        return QString();
    return QString::fromLatin1(kTypeNames[kind]);
}

QString AnnotTypeToHandlerName(int kind)
{
    return kind <= kLastHandledKind ? GetAnnotTypeName(kind) : QString();
}
