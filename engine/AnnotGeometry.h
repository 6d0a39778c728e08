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

}  // namespace orvend::engine
