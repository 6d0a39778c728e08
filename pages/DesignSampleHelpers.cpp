/*
 * Draws one page of a PDF file into a picture for a sample area. RenderPdfPageToBitmap opens the
 * file, works out where the page fits and lets RenderEnginePage draw it opaque, then lays that
 * picture over a transparent one at the wanted opacity. A step that fails ends in a null QImage,
 * which callers must check for.
 */
#include "pages/DesignSampleHelpers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_RenderContext.h"

QImage RenderEnginePage(IPD_Page* page, const QRect& placement, const QSize& area)
{
    if (!page || placement.isEmpty() || area.isEmpty())
        return {};
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, area.width(), area.height()));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !bitmap || !context ||
        page->GetDisplayMatrix(matrix.get(), placement.x(), placement.y(), placement.width(), placement.height(), 0) !=
            PD_OK)
        return {};
    bitmap->Clear(0xFFFFFFFF);
    const PD_RenderOptions options{PD_COLOR_NORMAL, 0};
    if (context->AppendPage(page, matrix.get()) != PD_OK || context->Render(bitmap.get(), &options) != PD_OK)
        return {};
    // This QImage only wraps the bitmap's buffer; copy() gives the caller pixels that do not
    // depend on the local bitmap.
    const QImage view(bitmap->GetBuffer(), area.width(), area.height(), bitmap->GetStride(),
                      QImage::Format_ARGB32_Premultiplied);
    return view.copy();
}

QImage RenderPdfPageToBitmap(const QString& path, int pageIndex, int alpha, int width, int height)
{
    if (width <= 0 || height <= 0 || pageIndex < 0)
        return {};
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK || pageIndex >= document->CountPages())
        return {};
    EngineRef<IPD_Page> page(document->GetPage(pageIndex));
    if (!page || page->Parse() != PD_OK)
        return {};
    const float w = page->GetWidth(), h = page->GetHeight();
    // Written as a negated test so that a NaN size is turned away along with zero and negative
    // ones.
    if (!(w > 0) || !(h > 0))
        return {};
    // A 128 × 256 page in an 84 × 64 area has the ratios 0.656 and 0.25; 0.25 wins, the page
    // becomes 32 × 64 and starts at (26, 0).
    const float scale = std::min(width / w, height / h);
    const QSize size(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
    const QPoint origin((width - size.width()) / 2, (height - size.height()) / 2);
    const QImage opaque = RenderEnginePage(page.get(), QRect(origin, size), QSize(width, height));
    if (opaque.isNull())
        return {};
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The opacity covers the white ground as well as the page, since both are already in the
    // opaque picture.
    painter.setOpacity(std::clamp(alpha, 0, 255) / 255.0);
    painter.drawImage(0, 0, opaque);
    return result;
}

bool FloatEquals(float a, float b)
{
    return std::fabs(a - b) <= 0.0001f;
}
