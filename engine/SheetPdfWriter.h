#pragma once
// Internal to the engine: the sheet writer of the vector route. Each placed page is its own
// content drawn through a Form XObject (PageForms) under the placement matrix, clipped to the
// part of the sheet it may cover; borders and cut marks are plain strokes, a label is text. The
// page's fonts, images and shadings are copied as they are, never redrawn, so that every
// reader (the printer's Ghostscript or Poppler filters among them) reads the sheets as it reads
// the document.
//
// Pages are placed on the thread that owns their document; Finish may run on another thread,
// since the sheets no longer refer to the document by then.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <atomic>
#include <string>

#include "engine/IPD_SheetWriter.h"
#include "engine/PageForms.h"

namespace orvend::engine {

class SheetPdfWriter final : public IPD_SheetWriter {
public:
    // Null when the file's document cannot be made.
    static SheetPdfWriter* Create(fz_context* ctx, const char* path);
    ~SheetPdfWriter() override;

    void Release() override;
    void SetPrintWhat(int what) override { m_printWhat = what; }
    int BeginSheet(float width, float height) override;
    int PlacePage(IPD_Page* page, float x, float y, float width, float height, int quarterTurns,
                  const float clip[4]) override;
    int StrokeLine(float x1, float y1, float x2, float y2) override;
    int StrokeRect(float x, float y, float width, float height) override;
    int DrawText(float x, float y, float size, const char* utf8) override;
    int EndSheet() override;
    // A recorded sheet is a drawing, which this route would have to redraw: refused.
    int WriteRecorded(IPD_SheetPicture* pages, IPD_SheetPicture* overlay, IPD_BandSink* sink) override;
    void Stop() override { m_stopped = true; }
    int Finish() override;

private:
    SheetPdfWriter(pdf_document* document, std::string path);

    // Sheet space (y down) to the sheet page's PDF space (y up).
    fz_matrix ToPdf() const { return fz_make_matrix(1, 0, 0, -1, 0, m_height); }
    void Stroke(fz_context* ctx, const char* path);
    // A new name in the sheet's /XObject resources for xobject.
    std::string AddXObject(fz_context* ctx, pdf_obj* xobject);

    pdf_document* m_document = nullptr;
    std::string m_path;
    PageForms m_forms;
    int m_printWhat = PD_PRINT_DOCUMENT_AND_MARKUPS;
    // The open sheet: its size, its content and its resources' XObjects.
    float m_width = 0;
    float m_height = 0;
    fz_buffer* m_content = nullptr;
    pdf_obj* m_xobjects = nullptr;
    int m_named = 0;
    bool m_finished = false;
    std::atomic<bool> m_stopped{false};
};

}  // namespace orvend::engine
