#pragma once
// Cropping pages of an open document: each listed page gets a crop box that is its own page box
// moved inward by the margins, as one undoable step. Nothing changes when a listed page is not in
// the document or the margins would leave nothing of it.
#include <QList>
#include <QString>

#include "pages/CropGeometry.h"

class IDocument;

namespace PageCropOperation {

// True when the pages were cropped. On false nothing changed and *refusal (when given) says why
// in the user's language, or is empty when there was nothing to do.
bool CropPages(IDocument* document, const QList<int>& pages, const CropMargins& margins, QString* refusal);

}  // namespace PageCropOperation
