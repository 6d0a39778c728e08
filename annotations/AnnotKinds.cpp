#include "annotations/AnnotKinds.h"

#include <iterator>

#include "services/LangService.h"

namespace {

// The string id of kind 0; the ids follow one another up to kind 27.
constexpr unsigned kFirstKindNameId = 32949;
// Kind 28 skips an id.
constexpr unsigned kTextBoxNameId = 32978;

}  // namespace

QString GetAnnotKindName(int kind)
{
    if (kind < 0 || kind > kLastAnnotKind)
        return QString();
    const unsigned id = kind == kLastAnnotKind ? kTextBoxNameId : kFirstKindNameId + unsigned(kind);
    return LoadLangString("OrvendPDF", id);
}
