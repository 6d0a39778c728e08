#include "engine/content/ResourceNamer.h"

#include <string>

#include "engine/PdfObjectCopier.h"
#include "engine/content/MuCall.h"

namespace orvend::engine::content {
namespace {

const char* CategoryName(ResKind kind)
{
    switch (kind) {
    case ResKind::Font: return "Font";
    case ResKind::XObject: return "XObject";
    case ResKind::ExtGState: return "ExtGState";
    case ResKind::ColorSpace: return "ColorSpace";
    case ResKind::Pattern: return "Pattern";
    case ResKind::Shading: return "Shading";
    case ResKind::Properties: return "Properties";
    }
    return "";
}

const char* NamePrefix(ResKind kind)
{
    switch (kind) {
    case ResKind::Font: return "F";
    case ResKind::XObject: return "Im";
    case ResKind::ExtGState: return "GS";
    case ResKind::ColorSpace: return "CS";
    case ResKind::Pattern: return "P";
    case ResKind::Shading: return "Sh";
    case ResKind::Properties: return "MC";
    }
    return "R";
}

// The same object: equal numbers for references, the same or equal values for direct objects.
bool Same(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const bool indirectA = pdf_is_indirect(ctx, a);
    if (indirectA != (pdf_is_indirect(ctx, b) != 0))
        return false;
    if (indirectA)
        return pdf_to_num(ctx, a) == pdf_to_num(ctx, b) && pdf_to_gen(ctx, a) == pdf_to_gen(ctx, b);
    return pdf_objcmp(ctx, a, b) == 0;
}

std::string KeyOf(fz_context* ctx, pdf_obj* obj)
{
    if (pdf_is_indirect(ctx, obj))
        return std::to_string(pdf_to_num(ctx, obj)) + ' ' + std::to_string(pdf_to_gen(ctx, obj));
    return "direct " + std::to_string(reinterpret_cast<uintptr_t>(obj));
}

}  // namespace

ResourceNamer::ResourceNamer(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
    : m_ctx(ctx), m_doc(doc), m_page(pageObj)
{
    m_resources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
}

ResourceNamer::~ResourceNamer()
{
    for (pdf_obj* obj : m_keep)
        pdf_drop_obj(m_ctx, obj);
}

pdf_obj* ResourceNamer::Category(ResKind kind) const
{
    return pdf_dict_gets(m_ctx, m_resources, CategoryName(kind));
}

pdf_obj* ResourceNamer::OwnCategory(ResKind kind)
{
    auto found = m_ownCategories.find(kind);
    if (found != m_ownCategories.end())
        return found->second;
    const char* name = CategoryName(kind);
    pdf_obj* category = nullptr;
    MuCall(m_ctx, [&] {
        if (!m_ownResources) {
            pdf_obj* old = pdf_resolve_indirect(m_ctx, m_resources);
            pdf_obj* fresh = pdf_is_dict(m_ctx, old) ? pdf_deep_copy_obj(m_ctx, old) : pdf_new_dict(m_ctx, m_doc, 8);
            pdf_dict_put_drop(m_ctx, m_page, PDF_NAME(Resources), fresh);
            m_resources = fresh;
            m_ownResources = true;
        }
        pdf_obj* existing = pdf_resolve_indirect(m_ctx, pdf_dict_gets(m_ctx, m_resources, name));
        category = pdf_is_dict(m_ctx, existing) ? pdf_deep_copy_obj(m_ctx, existing) : pdf_new_dict(m_ctx, m_doc, 8);
        pdf_dict_puts_drop(m_ctx, m_resources, name, category);
    });
    m_ownCategories[kind] = category;
    return category;
}

std::string ResourceNamer::FreeName(ResKind kind, const std::string& wanted)
{
    pdf_obj* category = Category(kind);
    if (!wanted.empty() && !pdf_dict_gets(m_ctx, category, wanted.c_str()))
        return wanted;
    const std::string prefix = NamePrefix(kind);
    for (int n = 1;; ++n) {
        std::string name = prefix + std::to_string(n);
        if (!pdf_dict_gets(m_ctx, category, name.c_str()))
            return name;
    }
}

pdf_obj* ResourceNamer::Local(pdf_document* doc, pdf_obj* obj)
{
    if (!doc || doc == m_doc || !obj)
        return obj;
    auto& copier = m_copiers[doc];
    if (!copier)
        copier = std::make_unique<PdfObjectCopier>(m_ctx, doc, m_doc, [](int) -> pdf_obj* { return nullptr; });
    m_keep.reserve(m_keep.size() + 1);
    pdf_obj* copy = nullptr;
    PdfObjectCopier* raw = copier.get();
    MuCall(m_ctx, [&] { copy = raw->Copy(obj); });
    m_keep.push_back(copy);
    return copy;
}

void ResourceNamer::Localise(PdfRef& ref)
{
    if (ref && ref.Doc() != m_doc)
        ref = PdfRef(m_doc, Local(ref.Doc(), ref.Obj()));
}

std::string ResourceNamer::NameFor(ResKind kind, const NamedRes& res)
{
    if (!res.ref)
        return res.name;
    pdf_obj* obj = res.ref.Doc() == m_doc ? res.ref.Obj() : Local(res.ref.Doc(), res.ref.Obj());
    pdf_obj* category = Category(kind);
    if (!res.name.empty() && Same(m_ctx, pdf_dict_gets(m_ctx, category, res.name.c_str()), obj))
        return res.name;
    const auto objectKey = std::make_pair(kind, KeyOf(m_ctx, obj));
    auto found = m_found.find(objectKey);
    if (found != m_found.end())
        return found->second;
    const int count = pdf_dict_len(m_ctx, category);
    for (int i = 0; i < count; ++i) {
        if (Same(m_ctx, pdf_dict_get_val(m_ctx, category, i), obj)) {
            std::string name = pdf_to_name(m_ctx, pdf_dict_get_key(m_ctx, category, i));
            m_found[objectKey] = name;
            return name;
        }
    }
    std::string name = FreeName(kind, res.name);
    pdf_obj* own = OwnCategory(kind);
    const char* key = name.c_str();
    MuCall(m_ctx, [&] { pdf_dict_puts(m_ctx, own, key, obj); });
    m_found[objectKey] = name;
    m_changed = true;
    return name;
}

}  // namespace orvend::engine::content
