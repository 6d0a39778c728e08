#pragma once
// Internal to the engine: bounds and transforms of page objects.
#include <mupdf/fitz.h>

#include "engine/content/ContentState.h"

namespace orvend::engine::content {

// The object's painted area in page space: its own bounds cut by its clipping. pageBox stands in
// for what has no bounds of its own (a shading that fills its clip). Empty for marked points.
fz_rect ObjectBounds(const ObjectData& object, const fz_rect& pageBox);

// The object's own bounds without its clipping.
fz_rect OwnBounds(const ObjectData& object, const fz_rect& pageBox);

// Applies m (page space) after the object's placement: its CTM, the soft masks of its
// ExtGStates, and the clipping paths it does not share with other objects.
void TransformObject(ObjectData& object, const fz_matrix& m);

// The rectangle as a clip path of its own (the crop of an image).
std::shared_ptr<const ClipEntry> CropClip(const fz_rect& rect);

// True when two objects read from content hold the same drawing (kind, placement, path, text,
// resource names), as after writing a page and reading it back.
bool SameDrawing(const ObjectData& a, const ObjectData& b);

}  // namespace orvend::engine::content
