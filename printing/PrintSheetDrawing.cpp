#include "printing/PrintSheetDrawing.h"

#include <functional>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace PrintSheetDrawing {
namespace {

enum Layers { kPages = 1, kBorders = 2 };

bool PlaceAll(IPD_SheetWriter* writer, IPD_Document* document, const PrintSheet& sheet, int layers = kPages | kBorders)
{
    for (const PrintPlacement& placement : sheet.placements) {
        const QRectF& r = placement.rect;
        if (!(layers & kPages)) {
            if (placement.border && (layers & kBorders) &&
                writer->StrokeRect(static_cast<float>(r.x()), static_cast<float>(r.y()),
                                   static_cast<float>(r.width()), static_cast<float>(r.height())) != PD_OK)
                return false;
            continue;
        }
        EngineRef<IPD_Page> page(document->GetPage(placement.page));
        const QRectF& c = placement.clip;
        const float clip[4] = {static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(c.width()),
                               static_cast<float>(c.height())};
        if (!page ||
            writer->PlacePage(page.get(), static_cast<float>(r.x()), static_cast<float>(r.y()),
                              static_cast<float>(r.width()), static_cast<float>(r.height()), placement.quarterTurns,
                              clip) != PD_OK)
            return false;
        if (placement.border && (layers & kBorders) &&
            writer->StrokeRect(static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
                               static_cast<float>(r.height())) != PD_OK)
            return false;
    }
    return true;
}

bool MarkAll(IPD_SheetWriter* writer, const PrintSheet& sheet, const PrintSettings& settings, const QString& name)
{
    for (const QLineF& mark : sheet.marks)
        if (writer->StrokeLine(static_cast<float>(mark.x1()), static_cast<float>(mark.y1()),
                               static_cast<float>(mark.x2()), static_cast<float>(mark.y2())) != PD_OK)
            return false;
    if (!settings.posterLabels || sheet.tileColumn < 0)
        return true;
    // The time is the time the label is drawn.
    const QByteArray label = PrintPlan::TileLabel(sheet, name, QDateTime::currentDateTime()).toUtf8();
    constexpr float kLabelSize = 7.0f;
    return writer->DrawText(static_cast<float>(sheet.labelAt.x()), static_cast<float>(sheet.labelAt.y()), kLabelSize,
                            label.constData()) == PD_OK;
}

}  // namespace

bool Draw(IPD_SheetWriter* writer, IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize,
          const PrintSettings& settings, const QString& documentName)
{
    if (!writer || !document)
        return false;
    writer->SetPrintWhat(static_cast<int>(settings.printWhat));
    if (writer->BeginSheet(static_cast<float>(sheetSize.width()), static_cast<float>(sheetSize.height())) != PD_OK)
        return false;
    const bool drawn = PlaceAll(writer, document, sheet) && MarkAll(writer, sheet, settings, documentName);
    return writer->EndSheet() == PD_OK && drawn;
}

bool Record(IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize, const PrintSettings& settings,
            const QString& documentName, IPD_SheetPicture** pages, IPD_SheetPicture** overlay)
{
    *pages = *overlay = nullptr;
    EngineRef<IPD_SheetRecorder> recorder(PDSDK_NewSheetRecorder());
    if (!recorder || !document)
        return false;
    recorder->SetPrintWhat(static_cast<int>(settings.printWhat));
    const auto sheetOf = [&](const std::function<bool()>& drawing) -> IPD_SheetPicture* {
        if (recorder->BeginSheet(static_cast<float>(sheetSize.width()), static_cast<float>(sheetSize.height())) != PD_OK)
            return nullptr;
        const bool drawn = drawing();
        if (recorder->EndSheet() != PD_OK || !drawn)
            return nullptr;
        return recorder->TakeSheet();
    };
    EngineRef<IPD_SheetPicture> placed(sheetOf([&] { return PlaceAll(recorder.get(), document, sheet, kPages); }));
    EngineRef<IPD_SheetPicture> marked(sheetOf([&] {
        return PlaceAll(recorder.get(), document, sheet, kBorders) &&
            MarkAll(recorder.get(), sheet, settings, documentName);
    }));
    if (!placed || !marked)
        return false;
    *pages = placed.release();
    *overlay = marked.release();
    return true;
}

}  // namespace PrintSheetDrawing
