/*
 * Copies an object and what it refers to from the source document into the target. CopyAt sorts
 * objects by type; the indirect, dictionary and array cases call back into it for their contents,
 * one level deeper each time. References are renumbered through two tables that last as long as
 * the copier: objects the caller mapped and copies made so far, so an object shared by several
 * Copy calls is copied once. At page tree nodes and at /Parent references other than a popup's,
 * the caller's rule decides what to put instead.
 */
#include "engine/PdfObjectCopier.h"

namespace orvend::engine {
namespace {

// Far deeper than the object graph below any real page; a deeper chain is a hostile file.
constexpr int kMaxCopyDepth = 256;

}  // namespace

bool IsPageTreeNode(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    return pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages));
}

PdfObjectCopier::PdfObjectCopier(fz_context* ctx, pdf_document* source, pdf_document* target, OutsideRule rule)
    : m_ctx(ctx), m_source(source), m_target(target), m_rule(std::move(rule))
{
}

void PdfObjectCopier::MapObject(int sourceNumber, pdf_obj* value)
{
    m_mapped[sourceNumber] = value;
}

// The caller owns the result, which is null when a reference to a page tree node meets no rule. A
// page dictionary passed directly is copied entry by entry, since only references are tested for
// the page tree.
pdf_obj* PdfObjectCopier::Copy(pdf_obj* obj)
{
    return CopyAt(obj, 0, false);
}

pdf_obj* PdfObjectCopier::CopyAt(pdf_obj* obj, int depth, bool outside)
{
    // A dictionary reached by reference takes two levels, one for the reference and one for
    // itself, so a chain of 128 such dictionaries still fits and the next one throws.
    if (depth > kMaxCopyDepth)
        fz_throw(m_ctx, FZ_ERROR_GENERIC, "object nesting too deep to copy");
    if (pdf_is_indirect(m_ctx, obj))
        return CopyIndirect(obj, depth, outside);
    if (pdf_is_dict(m_ctx, obj))
        return CopyDict(obj, depth);
    if (pdf_is_array(m_ctx, obj))
        return CopyArray(obj, depth);
    // Names, numbers, strings and null belong to no document and can be shared.
    return pdf_keep_obj(m_ctx, obj);
}

pdf_obj* PdfObjectCopier::CopyIndirect(pdf_obj* ref, int depth, bool outside)
{
    const int number = pdf_to_num(m_ctx, ref);
    // A mapping comes before the page tree test, so references to a mapped page lead to the value
    // given for it.
    if (auto mapped = m_mapped.find(number); mapped != m_mapped.end())
        return pdf_keep_obj(m_ctx, mapped->second);
    if (auto done = m_copied.find(number); done != m_copied.end())
        return pdf_new_indirect(m_ctx, m_target, done->second, 0);

    pdf_obj* resolved = pdf_resolve_indirect(m_ctx, ref);
    // The rule has to return a reference of its own (or null), because CopyDict and CopyArray drop
    // the value once it is stored.
    if (outside || IsPageTreeNode(m_ctx, resolved))
        return m_rule ? m_rule(number) : nullptr;

    const int copyNumber = pdf_create_object(m_ctx, m_target);
    m_copied[number] = copyNumber;  // before recursing: cycles come back to this copy
    pdf_obj* copy = CopyAt(resolved, depth + 1, false);
    fz_try(m_ctx)
    {
        pdf_update_object(m_ctx, m_target, copyNumber, copy);
    }
    fz_always(m_ctx)
    {
        pdf_drop_obj(m_ctx, copy);
    }
    fz_catch(m_ctx)
    {
        fz_rethrow(m_ctx);
    }

    pdf_obj* result = pdf_new_indirect(m_ctx, m_target, copyNumber, 0);
    // Asked of the reference, not of the resolved dictionary: the stream is found by object
    // number.
    if (pdf_is_stream(m_ctx, ref)) {
        fz_buffer* bytes = nullptr;
        fz_var(bytes);
        fz_try(m_ctx)
        {
            // Decrypted but still encoded: the copy keeps its /Filter.
            bytes = pdf_load_raw_stream_number(m_ctx, m_source, number);
            pdf_update_stream(m_ctx, m_target, result, bytes, 1);
        }
        fz_always(m_ctx)
        {
            fz_drop_buffer(m_ctx, bytes);
        }
        fz_catch(m_ctx)
        {
            pdf_drop_obj(m_ctx, result);
            fz_rethrow(m_ctx);
        }
    }
    return result;
}

pdf_obj* PdfObjectCopier::CopyDict(pdf_obj* dict, int depth)
{
    const int length = pdf_dict_len(m_ctx, dict);
    pdf_obj* copy = pdf_new_dict(m_ctx, m_target, length);
    // A popup's /Parent is its markup annotation, which travels with the page; any other
    // /Parent (a form field, the page tree) belongs to the document and is not copied.
    const bool isPopup = pdf_name_eq(m_ctx, pdf_dict_get(m_ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Popup));
    fz_try(m_ctx)
    {
        for (int i = 0; i < length; ++i) {
            pdf_obj* key = pdf_dict_get_key(m_ctx, dict, i);
            const bool outside = pdf_name_eq(m_ctx, key, PDF_NAME(Parent)) && !isPopup;
            pdf_obj* value = CopyAt(pdf_dict_get_val(m_ctx, dict, i), depth + 1, outside);
            pdf_dict_put_drop(m_ctx, copy, key, value ? value : PDF_NULL);
        }
    }
    fz_catch(m_ctx)
    {
        pdf_drop_obj(m_ctx, copy);
        fz_rethrow(m_ctx);
    }
    return copy;
}

pdf_obj* PdfObjectCopier::CopyArray(pdf_obj* array, int depth)
{
    const int length = pdf_array_len(m_ctx, array);
    pdf_obj* copy = pdf_new_array(m_ctx, m_target, length);
    fz_try(m_ctx)
    {
        for (int i = 0; i < length; ++i) {
            pdf_obj* value = CopyAt(pdf_array_get(m_ctx, array, i), depth + 1, false);
            // Null keeps the place of what was not copied, so later entries keep their index: in
            // [page /XYZ 0 700 0] the type must stay second.
            pdf_array_push_drop(m_ctx, copy, value ? value : PDF_NULL);
        }
    }
    fz_catch(m_ctx)
    {
        pdf_drop_obj(m_ctx, copy);
        fz_rethrow(m_ctx);
    }
    return copy;
}

}  // namespace orvend::engine
