#include "FragmentTestSupport.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/UnicodeText.h"
#include "engine/fonts/ContentFragmentWriter.h"
#include "engine/fonts/FontRegistry.h"

namespace orvend::test {
namespace {

std::string Quoted(const std::string& argument)
{
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The page's own resource dictionary (inherited entries copied in), made when missing.
pdf_obj* OwnResources(fz_context* ctx, pdf_document* doc, pdf_obj* page)
{
    pdf_obj* own = pdf_dict_get(ctx, page, PDF_NAME(Resources));
    if (own)
        return own;
    pdf_obj* inherited = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    pdf_obj* copy = inherited ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, doc, 2);
    pdf_dict_put_drop(ctx, page, PDF_NAME(Resources), copy);
    return copy;
}

}  // namespace

bool AppendFragment(IPD_Document* document, int pageIndex, const engine::TextFragment& fragment)
{
    fz_context* ctx = engine::ThreadContext();
    engine::DocumentImpl* impl = engine::DocumentImpl::From(document);
    pdf_document* doc = impl->PdfDocument();
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, pageIndex);
    pdf_obj* resources = OwnResources(ctx, doc, page);
    const auto names = engine::ContentFragmentWriter::BindFonts(ctx, doc, impl->Fonts(), resources, fragment);
    if (names.empty() && !fragment.runs.empty())
        return false;
    const std::string content =
        engine::ContentFragmentWriter::Write(fragment, [&](const engine::FontImpl& font) { return names.at(&font); });
    fz_buffer* buffer =
        fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    pdf_obj* stream = pdf_add_stream(ctx, doc, buffer, nullptr, 0);
    fz_drop_buffer(ctx, buffer);
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    if (pdf_is_array(ctx, contents)) {
        pdf_array_push(ctx, contents, stream);
    } else {
        pdf_obj* array = pdf_new_array(ctx, doc, 2);
        if (contents)
            pdf_array_push(ctx, array, contents);
        pdf_array_push(ctx, array, stream);
        pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), array);
    }
    pdf_drop_obj(ctx, stream);
    return true;
}

bool SaveDocument(IPD_Document* document, const std::string& path)
{
    CreatorPtr creator(PDSDK_NewCreator());
    return creator && creator->Attach(document, 12) == 0 && creator->Save(path.c_str(), nullptr, nullptr) == PD_SAVE_OK;
}

std::string MutoolText(const std::string& path)
{
    const std::string command = "mutool draw -q -F txt -o - " + Quoted(path) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        text.append(buffer, n);
    return text;
}

int QpdfCheck(const std::string& path)
{
    return RunQpdf({"--check", path});
}

size_t FileSize(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

DocumentPtr NewBlankDocument()
{
    DocumentPtr document(PDSDK_NewDocument());
    if (document && document->CreateNew(612, 792, 1) != 0)
        document.reset();
    return document;
}

std::u32string Utf32(const std::string& utf8)
{
    std::u32string out;
    for (int c : engine::DecodeUtf8(utf8.c_str()))
        out += static_cast<char32_t>(c);
    return out;
}

}  // namespace orvend::test
