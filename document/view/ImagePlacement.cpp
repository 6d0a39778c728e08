#include "document/view/ImagePlacement.h"

#include <QFile>

#include "contracts/IPage.h"
#include "document/undo/ContentObjectUndo.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"

namespace ImagePlacement {

QSize FitSize(int width, int height)
{
    if (width > kMaxSide) {
        const float ratio = static_cast<float>(kMaxSide) / static_cast<float>(width);
        height = static_cast<int>(static_cast<float>(height) * ratio);
        width = kMaxSide;
    }
    if (height > kMaxSide) {
        const float ratio = static_cast<float>(kMaxSide) / static_cast<float>(height);
        width = static_cast<int>(static_cast<float>(width) * ratio);
        height = kMaxSide;
    }
    return QSize(width, height);
}

IPD_PageObject* PlaceImageFile(IPage* page, const QString& path, const PointF& topLeft)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || path.isEmpty())
        return nullptr;
    // The engine reads the picture once; its pixel size then decides the placed size.
    const QByteArray file = QFile::encodeName(path);
    IPD_PageObject* object = engine->AddImageObject(file.constData(), topLeft.x, topLeft.y - 1, 1, 1, 255.0f);
    IPD_ImageObject* image = object ? object->IsImage() : nullptr;
    if (!image)
        return nullptr;
    const QSize size = FitSize(image->GetPixelWidth(), image->GetPixelHeight());
    if (size.width() > 0 && size.height() > 0)
        image->SetRect(topLeft.x, topLeft.y - static_cast<float>(size.height()),
                       topLeft.x + static_cast<float>(size.width()), topLeft.y);
    EnsureContentObjectId(engine, object);
    return object;
}

}  // namespace ImagePlacement
