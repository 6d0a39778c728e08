// Whether a document's own file can go to the printer instead of sheets made from its pages.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/FileWindowStream.h"
#include "engine/IPD_SheetWriter.h"

namespace orvend::engine {
namespace {

constexpr int kPrintFlag = 4;

bool SameBox(fz_rect a, fz_rect b)
{
    constexpr float kSlack = 0.01f;
    return std::fabs(a.x0 - b.x0) < kSlack && std::fabs(a.y0 - b.y0) < kSlack && std::fabs(a.x1 - b.x1) < kSlack &&
        std::fabs(a.y1 - b.y1) < kSlack;
}

// A page that every reader draws as the sheet writer places it: upright, its whole media box, at
// one point a unit, with no annotation that a reader would print on top (the sheet writer prints
// them by its own rule, a reader by its own).
bool PagePrintsAsItIs(fz_context* ctx, pdf_obj* page)
{
    if (pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate))) % 360 != 0)
        return false;
    pdf_obj* crop = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
    if (crop && !SameBox(pdf_to_rect(ctx, crop), pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)))))
        return false;
    pdf_obj* unit = pdf_dict_get(ctx, page, PDF_NAME(UserUnit));
    if (unit && pdf_to_real(ctx, unit) != 1.0f)
        return false;
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i)
        if (pdf_dict_get_int(ctx, pdf_array_get(ctx, annots, i), PDF_NAME(F)) & kPrintFlag)
            return false;
    return true;
}

bool DocumentPrintsAsItIs(fz_context* ctx, pdf_document* doc)
{
    if (doc->crypt || doc->repair_attempted || pdf_has_unsaved_changes(ctx, doc))
        return false;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    if (pdf_dict_get(ctx, root, PDF_NAME(OCProperties)))
        return false;
    for (int i = 0, n = pdf_count_pages(ctx, doc); i < n; ++i)
        if (!PagePrintsAsItIs(ctx, pdf_lookup_page_obj(ctx, doc, i)))
            return false;
    return true;
}

}  // namespace
}  // namespace orvend::engine

int PDSDK_OpenFileToPrintAsIs(IPD_Document* document, int what)
{
    using namespace orvend::engine;
    fz_context* ctx = ThreadContext();
    DocumentImpl* impl = DocumentImpl::From(document);
    pdf_document* doc = impl ? impl->PdfDocument() : nullptr;
    if (!ctx || !doc || what == PD_PRINT_FORM_FIELDS_ONLY || impl->Path().empty() || impl->FileInMemory())
        return -1;
    bool asItIs = false;
    fz_var(asItIs);
    fz_try(ctx)
    {
        asItIs = DocumentPrintsAsItIs(ctx, doc);
    }
    fz_catch(ctx)
    {
        asItIs = false;
    }
    if (!asItIs)
        return -1;
    // The descriptor the document reads: the file it was read from, even if its name now belongs
    // to another; a file that has grown or shrunk since is no longer what the document shows.
    const int fd = DuplicateFileWindowDescriptor(doc->file);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size == doc->file_size)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}
