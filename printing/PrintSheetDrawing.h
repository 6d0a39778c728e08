#pragma once
// One planned sheet drawn with the engine: the job draws it into the file the queue receives, the
// preview records it for the screen, so that the preview shows exactly what is printed.
#include <QSizeF>
#include <QString>

#include "printing/PrintPlan.h"

class IPD_Document;
class IPD_SheetPicture;
class IPD_SheetWriter;

namespace PrintSheetDrawing {

// Draws the sheet (sheetSize in points) with its pages, borders, cut marks and, when the
// settings ask for them, its tile label naming documentName. False when a page cannot be read
// or drawn: the sheet is spoilt.
bool Draw(IPD_SheetWriter* writer, IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize,
          const PrintSettings& settings, const QString& documentName);

// The sheet recorded in two layers for writing on another thread (IPD_SheetWriter::
// WriteRecorded): *pages the placed pages, *overlay the borders, marks and label. Both are the
// caller's to release; false (and nothing handed out) when a page cannot be read or drawn.
bool Record(IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize, const PrintSettings& settings,
            const QString& documentName, IPD_SheetPicture** pages, IPD_SheetPicture** overlay);

}  // namespace PrintSheetDrawing
