#pragma once
// Placing a picture file on a page as a new image object, as every road that adds pictures does
// it (dropped files, the add-image tool, the edit menu): one page unit per pixel, shrunk with its
// aspect kept to fit 200 × 200 units, its upper-left corner at a page point.
#include <QSize>
#include <QString>

#include "engine/EngineTypes.h"

class IPage;
class IPD_PageObject;

namespace ImagePlacement {

// The largest side allowed, in page units.
constexpr int kMaxSide = 200;

// The placed size of a picture of width × height pixels: a side over 200 brings it to 200 and
// the other side with it (truncated toward zero), width first, then height.
QSize FitSize(int width, int height);

// A new image object of the file on the page's engine page, its upper-left corner at topLeft,
// sized by FitSize; the object gets an id. Null when the file is no picture the engine reads.
IPD_PageObject* PlaceImageFile(IPage* page, const QString& path, const PointF& topLeft);

}  // namespace ImagePlacement
