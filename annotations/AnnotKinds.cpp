#include "annotations/AnnotKinds.h"

#include <iterator>

#include "services/LangService.h"

namespace {

// The string id of kind 0; the ids follow one another up to kind 27.
constexpr unsigned kFirstKindNameId = 32949;
// Kind 28 skips an id.
constexpr unsigned kTextBoxNameId = 32978;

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

}  // namespace

QString GetAnnotTypeName(int kind)
{
    if (kind < 0 || kind >= int(std::size(kTypeNames)))
        return QString();
    return QString::fromLatin1(kTypeNames[kind]);
}

QString GetAnnotKindName(int kind)
{
    if (kind < 0 || kind > kLastAnnotKind)
        return QString();
    const unsigned id = kind == kLastAnnotKind ? kTextBoxNameId : kFirstKindNameId + unsigned(kind);
    return LoadLangString("OrvendPDF", id);
}
