#pragma once
// Internal to the engine: an annotation dictionary as an XML element and back, the form in which
// annotations travel through the clipboard.
//
//   <Annot Subtype="Square" Rect="10 20 110 70" F="4" C="1 0 0" IC="0 0 1" CA="0.5"
//          BorderWidth="2" BorderStyle="D" Dash="3 2" LE="None OpenArrow" NM="…" T="…"
//          Subj="…" Contents="…" M="D:…" CreationDate="D:…" Name="Comment" Open="1"
//          QuadPoints="…" Vertices="…" L="x1 y1 x2 y2" H="I" URI="…" Launch="…"
//          Dest="page kind v1 v2 v3 v4" DA="…" Q="0" Rotate="0">
//     <Stroke Points="x y x y …"/>   (one per ink stroke)
//   </Annot>
//
// Attributes are present only when the annotation has the property; numbers are page-space
// values written as the shortest text that reads back to the same float ("null" stands for a
// destination coordinate that is kept). The appearance is not carried: it is made anew. Only the
// kinds IPD_AnnotList::CreateAnnot makes (1 to 14, 16) travel.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>
#include <memory>

namespace orvend::engine {

class XmlElementImpl;

// Bounds on an element read back, which may come from another program.
constexpr size_t kMaxAnnotXmlPoints = 262144;  // all quad points, vertices and stroke points
constexpr size_t kMaxAnnotXmlStrokes = 4096;
constexpr size_t kMaxAnnotXmlText = 1 << 20;  // bytes of one text (contents, author, address …)
constexpr size_t kMaxAnnotXmlNumbersText = 16 << 20;  // bytes of any one attribute
constexpr size_t kMaxAnnotXmlAttributes = 64;
constexpr float kMaxAnnotXmlCoordinate = 1e6f;

// The element for the annotation dictionary of that kind; null for a kind that does not travel.
// May throw MuPDF errors.
std::unique_ptr<XmlElementImpl> ExportAnnotXml(fz_context* ctx, pdf_document* doc, pdf_obj* annot, int kind);

// A new annotation object of the document (on no page) built from the element: a new reference
// the caller drops, or null when the element is refused. May throw MuPDF errors.
pdf_obj* ImportAnnotXml(fz_context* ctx, pdf_document* doc, const XmlElementImpl& element);

}  // namespace orvend::engine
