/*
 * Builds a PDF in memory one sheet at a time and writes it to the given path at the end.
 * BeginSheet opens a content buffer and an XObject dictionary, the placing, stroking and text
 * calls append PDF operators to that buffer, and EndSheet turns both into the document's last
 * page. A non-null m_content marks a sheet as open: drawing calls need it, while BeginSheet and
 * Finish refuse to run with it. MuPDF errors are caught inside the public calls and returned as
 * PD_ERROR.
 */
#include "engine/SheetPdfWriter.h"

#include "engine/EngineContext.h"
#include "engine/EngineTypes.h"
#include "engine/PageImpl.h"
#include "engine/SheetPlacement.h"

namespace orvend::engine {

// The writer takes over the new document and drops it in its destructor. Nothing is written to
// path until Finish.
SheetPdfWriter* SheetPdfWriter::Create(fz_context* ctx, const char* path)
{
    pdf_document* document = nullptr;
    fz_var(document);
    fz_try(ctx)
    {
        document = pdf_create_document(ctx);
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    return new SheetPdfWriter(document, path);
}

SheetPdfWriter::SheetPdfWriter(pdf_document* document, std::string path)
    : m_document(document), m_path(std::move(path)), m_forms(document)
{
}

// The document goes last, after the forms and XObjects made in it. A sheet begun but never ended
// is discarded here with its buffer; the drop functions accept null when none is open.
SheetPdfWriter::~SheetPdfWriter()
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return;
    m_forms.Drop(ctx);
    pdf_drop_obj(ctx, m_xobjects);
    fz_drop_buffer(ctx, m_content);
    pdf_drop_document(ctx, m_document);
}

void SheetPdfWriter::Release()
{
    delete this;
}

int SheetPdfWriter::BeginSheet(float width, float height)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || m_content || m_finished || width <= 0 || height <= 0)
        return PD_ERROR;
    fz_try(ctx)
    {
        m_xobjects = pdf_new_dict(ctx, m_document, 4);
        // Created after the dictionary, so that m_content is non-null only when both exist. If
        // this throws, the dictionary is dropped below and the writer is back to having no open
        // sheet.
        m_content = fz_new_buffer(ctx, 1024);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, m_xobjects);
        m_xobjects = nullptr;
        return PD_ERROR;
    }
    m_width = width;
    m_height = height;
    // Each sheet has its own XObject dictionary, so names can start again at X0.
    m_named = 0;
    return PD_OK;
}

// The dictionary keeps its own reference, so a caller that owns xobject still drops it. The
// counter gives every placement a fresh name: a form placed twice on a sheet appears as, say, X0
// and X1.
std::string SheetPdfWriter::AddXObject(fz_context* ctx, pdf_obj* xobject)
{
    const std::string name = "X" + std::to_string(m_named++);
    pdf_dict_puts(ctx, m_xobjects, name.c_str(), xobject);
    return name;
}

int SheetPdfWriter::PlacePage(IPD_Page* page, float x, float y, float width, float height, int quarterTurns,
                              const float clip[4])
{
    fz_context* ctx = ThreadContext();
    PageImpl* impl = PageImpl::From(page);
    if (!ctx || !m_content || m_stopped || !impl || !impl->PdfPage() || width <= 0 || height <= 0)
        return PD_ERROR;
    const fz_rect cell = fz_make_rect(x, y, x + width, y + height);
    const fz_rect visible = VisiblePart(cell, clip);
    if (fz_is_empty_rect(visible))
        return PD_OK;  // nothing of the page on this part of the sheet
    pdf_page* pdf = impl->PdfPage();
    fz_try(ctx)
    {
        pdf_obj* form = m_forms.FormOf(ctx, pdf, m_printWhat);
        fz_rect box;
        fz_matrix toPage;
        pdf_page_transform(ctx, pdf, &box, &toPage);
        // The form's content is in the page's PDF user space. The matrices apply left to right:
        // toPage takes it to MuPDF's y-down page space, onSheet into the cell, and ToPdf flips the
        // result to the sheet's y-up space.
        const fz_matrix onSheet = PlaceInCell(ctx, fz_transform_rect(box, toPage), cell, quarterTurns);
        const fz_matrix m = fz_concat(fz_concat(toPage, onSheet), ToPdf());
        // The clip is written before the cm operator, so it must be in the sheet's PDF space and
        // not the page's. The q and Q around both keep them from affecting later drawing.
        const fz_rect shown = fz_transform_rect(visible, ToPdf());
        const std::string name = AddXObject(ctx, form);
        // Only the part of the sheet the page may cover shows it: its cell, or a poster tile.
        fz_append_printf(ctx, m_content, "q %g %g %g %g re W n %g %g %g %g %g %g cm /%s Do Q\n", shown.x0, shown.y0,
                         shown.x1 - shown.x0, shown.y1 - shown.y0, m.a, m.b, m.c, m.d, m.e, m.f, name.c_str());
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    return PD_OK;
}

// Here path is a string of PDF path operators already in the sheet's PDF space. No cm is in force,
// so the line width is half a point.
void SheetPdfWriter::Stroke(fz_context* ctx, const char* path)
{
    fz_append_printf(ctx, m_content, "q 0.5 w 0 G %s S Q\n", path);
}

int SheetPdfWriter::StrokeLine(float x1, float y1, float x2, float y2)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_content)
        return PD_ERROR;
    const fz_point from = fz_transform_point_xy(x1, y1, ToPdf());
    const fz_point to = fz_transform_point_xy(x2, y2, ToPdf());
    fz_try(ctx)
    {
        char path[128];
        fz_snprintf(path, sizeof path, "%g %g m %g %g l", from.x, from.y, to.x, to.y);
        Stroke(ctx, path);
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    return PD_OK;
}

int SheetPdfWriter::StrokeRect(float x, float y, float width, float height)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_content)
        return PD_ERROR;
    // Flipping y swaps top and bottom, and fz_transform_rect puts the corners back in order. On a
    // sheet 100 high, y 10 with height 20 becomes y0 70 and y1 90, so the height written stays
    // positive.
    const fz_rect r = fz_transform_rect(fz_make_rect(x, y, x + width, y + height), ToPdf());
    fz_try(ctx)
    {
        char path[128];
        fz_snprintf(path, sizeof path, "%g %g %g %g re", r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        Stroke(ctx, path);
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    return PD_OK;
}

// The label is drawn by MuPDF's PDF device into a form of its own: its characters may need the
// fallback faces, which the device embeds.
int SheetPdfWriter::DrawText(float x, float y, float size, const char* utf8)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_content || !utf8 || size <= 0)
        return PD_ERROR;
    pdf_obj* resources = nullptr;
    fz_buffer* drawing = nullptr;
    fz_device* device = nullptr;
    pdf_obj* form = nullptr;
    int result = PD_OK;
    fz_var(resources);
    fz_var(drawing);
    fz_var(device);
    fz_var(form);
    fz_try(ctx)
    {
        resources = pdf_new_dict(ctx, m_document, 2);
        drawing = fz_new_buffer(ctx, 256);
        // The device gets the flip to PDF space as its base matrix, so FillLabel can work in
        // y-down sheet coordinates. The form then covers the whole sheet with an identity matrix
        // and needs no cm when drawn.
        device = pdf_new_pdf_device(ctx, m_document, ToPdf(), resources, drawing);
        FillLabel(ctx, device, x, y, size, utf8);
        // Closing completes the device's output, so it must come before the form is built from
        // drawing and resources.
        fz_close_device(ctx, device);
        form = pdf_new_xobject(ctx, m_document, fz_make_rect(0, 0, m_width, m_height), fz_identity, resources, drawing);
        fz_append_printf(ctx, m_content, "q /%s Do Q\n", AddXObject(ctx, form).c_str());
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        pdf_drop_obj(ctx, form);
        fz_drop_buffer(ctx, drawing);
        pdf_drop_obj(ctx, resources);
    }
    fz_catch(ctx)
    {
        result = PD_ERROR;
    }
    return result;
}

int SheetPdfWriter::EndSheet()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_content)
        return PD_ERROR;
    pdf_obj* resources = nullptr;
    pdf_obj* sheet = nullptr;
    int result = PD_OK;
    fz_var(resources);
    fz_var(sheet);
    fz_try(ctx)
    {
        resources = pdf_new_dict(ctx, m_document, 1);
        pdf_dict_put(ctx, resources, PDF_NAME(XObject), m_xobjects);
        sheet = pdf_add_page(ctx, m_document, fz_make_rect(0, 0, m_width, m_height), 0, resources, m_content);
        // pdf_add_page only creates the page object; inserting it at the current page count makes
        // it the last page.
        pdf_insert_page(ctx, m_document, pdf_count_pages(ctx, m_document), sheet);
    }
    // The sheet is closed on failure too: its content is lost, but BeginSheet can be called again.
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, sheet);
        pdf_drop_obj(ctx, resources);
        pdf_drop_obj(ctx, m_xobjects);
        fz_drop_buffer(ctx, m_content);
        m_xobjects = nullptr;
        m_content = nullptr;
    }
    fz_catch(ctx)
    {
        result = PD_ERROR;
    }
    return result;
}

int SheetPdfWriter::WriteRecorded(IPD_SheetPicture*, IPD_SheetPicture*, IPD_BandSink*)
{
    return PD_ERROR;
}

int SheetPdfWriter::Finish()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || m_content || m_finished || m_stopped)
        return PD_ERROR;
    // Set before saving, so a failed save cannot be retried and no further sheet can be begun.
    m_finished = true;
    fz_try(ctx)
    {
        pdf_write_options options = pdf_default_write_options;
        // New streams (the sheets' own content, joined page contents) are deflated; copied ones
        // keep the encoding they came with.
        options.do_compress = 1;
        options.do_compress_images = 1;
        options.do_compress_fonts = 1;
        pdf_save_document(ctx, m_document, m_path.c_str(), &options);
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    return PD_OK;
}

}  // namespace orvend::engine
