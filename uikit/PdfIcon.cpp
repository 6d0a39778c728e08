#include "uikit/PdfIcon.h"

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "uikit/PdfIconPrefetch.h"
#include "uikit/PdfIconStore.h"

#include <QPainter>
#include <QRect>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Engine objects are held in EngineRefs; pages go before their document, so the document is
// always declared first.

// Icons are drawn for the screen in their own colours: the engine's plain options.
const PD_RenderOptions kIconRenderOptions{PD_COLOR_NORMAL, 0};
constexpr uint32_t kIconGround = 0xFFFFFF;

EngineRef<IPD_Document> OpenIconFile(const QString& path)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return nullptr;
    if (document->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK) {
        // Missing, damaged, not a PDF or protected by a password: no picture, nothing reported.
        return nullptr;
    }
    return document;
}

// Turns the device picture about its centre; y grows downwards on the device, so a positive
// angle turns counter-clockwise as seen on the screen, as on the page.
void TurnAboutCentre(IPD_Matrix& matrix, int width, int height, float angleDegrees)
{
    const double radians = angleDegrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    EngineRef<IPD_Matrix> turn(PDSDK_NewMatrix(c, -s, s, c, 0, 0));
    matrix.Translate(-width / 2.0f, -height / 2.0f);
    matrix.Concat(turn.get());
    matrix.Translate(width / 2.0f, height / 2.0f);
}

// One page at exactly width × height pixels on a white ground; null image when it cannot be made.
QImage RenderPage(IPD_Document& document, int pageIndex, int width, int height, float angleDegrees = 0)
{
    if (width < 1 || height < 1)
        return QImage();
    EngineRef<IPD_Page> page(document.GetPage(pageIndex));
    if (!page || page->Parse() != PD_OK)
        return QImage();
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (!matrix || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != PD_OK)
        return QImage();
    if (angleDegrees != 0)
        TurnAboutCentre(*matrix, width, height, angleDegrees);
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, width, height));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!bitmap || !context)
        return QImage();
    bitmap->Clear(kIconGround);
    if (context->AppendPage(page.get(), matrix.get()) != PD_OK ||
        context->Render(bitmap.get(), &kIconRenderOptions) != PD_OK)
        return QImage();
    // The engine's pixel layout is Qt's premultiplied ARGB32; copy so the image owns its pixels
    // after the engine bitmap is released.
    const QImage view(bitmap->GetBuffer(), width, height, bitmap->GetStride(), QImage::Format_ARGB32_Premultiplied);
    return view.copy();
}

}  // namespace

std::optional<QList<QImage>> LoadPdfIconPages(const QString& path, int width, int height, int maxPages)
{
    if (std::optional<std::optional<QList<QImage>>> prefetched = CPdfIconPrefetch::Take(path, width, height, maxPages))
        return std::move(*prefetched);
    if (std::optional<QList<QImage>> stored = CPdfIconStore::Find(path, 0, maxPages, width, height))
        return stored;
    EngineRef<IPD_Document> document = OpenIconFile(path);
    if (!document)
        return std::nullopt;
    const int count = std::min(document->CountPages(), maxPages);
    QList<QImage> pages;
    for (int i = 0; i < count; ++i)
        pages.append(RenderPage(*document, i, width, height));
    CPdfIconStore::Keep(path, 0, maxPages, width, height, pages);
    return pages;
}

void RenderPdfStateIcons(const QString& path, int width, int height, QImage* first, QImage* second, QImage* third,
                         QImage* fourth)
{
    const std::optional<QList<QImage>> pages = LoadPdfIconPages(path, width, height, 4);
    if (!pages)
        return;
    QImage* results[4] = {first, second, third, fourth};
    if (pages->size() == 2) {
        // Two pages have no hover picture: the second page is the consumer's other state.
        if (first)
            *first = pages->at(0);
        if (third)
            *third = pages->at(1);
        if (second)
            *second = QImage();
        return;
    }
    for (int i = 0; i < pages->size(); ++i)
        if (results[i])
            *results[i] = pages->at(i);
}

QImage LoadPdfIconBitmap(const QString& path, int pageIndex, int width, int height)
{
    if (std::optional<QList<QImage>> stored = CPdfIconStore::Find(path, pageIndex, 1, width, height))
        return stored->value(0);
    EngineRef<IPD_Document> document = OpenIconFile(path);
    if (!document)
        return QImage();
    QImage page = RenderPage(*document, pageIndex, width, height);
    CPdfIconStore::Keep(path, pageIndex, 1, width, height, {page});
    return page;
}

QImage LoadPdfIcon(const QString& path, int width, int height)
{
    return LoadPdfIconBitmap(path, 0, width, height);
}

IconPlacement PlaceIconInRect(const QRect& rect, int width, int height)
{
    IconPlacement placement{rect.x(), rect.y()};
    if (width < rect.width())
        placement.x += (rect.width() - width) / 2;
    if (height < rect.height())
        placement.y += (rect.height() - height) / 2;
    return placement;
}

void DrawRotatedPdfIcon(QPainter& painter, const QRect& rect, const QString& path, int pageIndex, float angleDegrees,
                        int width, int height)
{
    EngineRef<IPD_Document> document = OpenIconFile(path);
    if (!document)
        return;
    const QImage picture = RenderPage(*document, pageIndex, width, height, angleDegrees);
    document.reset();
    if (picture.isNull())
        return;
    const IconPlacement at = PlaceIconInRect(rect, width, height);
    painter.drawImage(at.x, at.y, picture);
}
