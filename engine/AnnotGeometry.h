#pragma once
// Internal to the engine: the points of an annotation dictionary by kind (quad points, vertices,
// ink strokes, line ends, rectangle corners), moving and fitting them, and hit testing. All in
// page space. The functions may throw MuPDF errors.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <vector>

#include "engine/EngineTypes.h"

namespace orvend::engine {

std::vector<PointF> ReadAnnotPoints(fz_context* ctx, pdf_obj* annot, int kind);

// Writes the points in the kind's form and sets /Rect around them (grown by margin for stroked
// kinds). False when the count does not suit the kind.
bool WriteAnnotPoints(fz_context* ctx, pdf_obj* annot, int kind, const std::vector<PointF>& points, float margin);

// Applies map to every point of the annotation (Rect, QuadPoints, Vertices, L, CL, InkList).
void MapAnnotGeometry(fz_context* ctx, pdf_obj* annot, const std::function<PointF(PointF)>& map);

// The normalised /Rect.
FloatRect ReadAnnotRect(fz_context* ctx, pdf_obj* annot);

bool HitTestAnnot(fz_context* ctx, pdf_obj* annot, int kind, float lineWidth, PointF point);

// Ink lists: the strokes of /InkList, and writing them back with /Rect around them (grown by
// margin; an ink without strokes keeps its rectangle).
using InkStrokes = std::vector<std::vector<PointF>>;
InkStrokes ReadInkStrokes(fz_context* ctx, pdf_obj* annot);
void WriteInkStrokes(fz_context* ctx, pdf_obj* annot, const InkStrokes& strokes, float margin);

// Plain geometry, no MuPDF: whether a stroke passes through the rectangle, and the strokes with
// what lies inside the rectangle cut out (a stroke that crosses it is split at its edges).
bool StrokesTouchRect(const InkStrokes& strokes, const FloatRect& rect);
InkStrokes EraseFromStrokes(const InkStrokes& strokes, const FloatRect& rect);

}  // namespace orvend::engine
