#include "engine/CopiedObjectMatcher.h"

#include <cstring>

namespace orvend::engine {
namespace {

// As deep as the copier goes: a deeper chain is a hostile file, and is simply copied.
constexpr int kMaxDepth = 256;

// Stream entries that describe how the data is stored rather than what it is: a copy holds its
// length directly, and a save may have compressed what was stored plain.
bool IsStorageKey(fz_context* ctx, pdf_obj* key)
{
    return pdf_name_eq(ctx, key, PDF_NAME(Length)) || pdf_name_eq(ctx, key, PDF_NAME(Filter)) ||
           pdf_name_eq(ctx, key, PDF_NAME(DecodeParms)) || pdf_name_eq(ctx, key, PDF_NAME(DL));
}

bool SameBytes(fz_context* ctx, fz_buffer* a, fz_buffer* b)
{
    unsigned char* dataA = nullptr;
    unsigned char* dataB = nullptr;
    const size_t lengthA = fz_buffer_storage(ctx, a, &dataA);
    const size_t lengthB = fz_buffer_storage(ctx, b, &dataB);
    return lengthA == lengthB && (lengthA == 0 || std::memcmp(dataA, dataB, lengthA) == 0);
}

// Compares stream number numberA of a with numberB of b, raw or decoded; throws on MuPDF errors.
bool SameStreamBytes(fz_context* ctx, pdf_document* a, int numberA, pdf_document* b, int numberB, bool decoded)
{
    fz_buffer* bytesA = nullptr;
    fz_buffer* bytesB = nullptr;
    bool same = false;
    fz_var(same);
    fz_var(bytesA);
    fz_var(bytesB);
    fz_try(ctx)
    {
        bytesA = decoded ? pdf_load_stream_number(ctx, a, numberA) : pdf_load_raw_stream_number(ctx, a, numberA);
        bytesB = decoded ? pdf_load_stream_number(ctx, b, numberB) : pdf_load_raw_stream_number(ctx, b, numberB);
        same = SameBytes(ctx, bytesA, bytesB);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, bytesA);
        fz_drop_buffer(ctx, bytesB);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return same;
}

}  // namespace

CopiedObjectMatcher::CopiedObjectMatcher(fz_context* ctx, pdf_document* copy, pdf_document* document,
                                         const std::unordered_map<int, int>& origin,
                                         const std::unordered_map<int, int>& fixed)
    : m_ctx(ctx), m_copy(copy), m_document(document), m_origin(origin), m_fixed(fixed)
{
}

bool CopiedObjectMatcher::Matches(int copyNumber)
{
    const auto origin = m_origin.find(copyNumber);
    if (origin == m_origin.end())
        return false;
    const Pair pair{copyNumber, origin->second};
    if (m_equal.count(pair))
        return true;
    if (m_different.count(pair))
        return false;
    m_assumed.clear();
    bool same = false;
    fz_var(same);
    fz_try(m_ctx)
    {
        same = SameObject(pair.first, pair.second, 0);
    }
    fz_catch(m_ctx)
    {
        same = false;
    }
    // Every pair taken as equal on the way was compared and held, so all of them are equal. A
    // failure proves nothing about them, only about the pairs that failed (already noted).
    if (same)
        m_equal.insert(m_assumed.begin(), m_assumed.end());
    else
        m_different.insert(pair);
    m_assumed.clear();
    return same;
}

bool CopiedObjectMatcher::SameObject(int copyNumber, int documentNumber, int depth)
{
    const Pair pair{copyNumber, documentNumber};
    if (m_equal.count(pair) || m_assumed.count(pair))
        return true;
    if (m_different.count(pair))
        return false;
    if (depth > kMaxDepth || documentNumber <= 0 || documentNumber >= pdf_xref_len(m_ctx, m_document))
        return false;
    m_assumed.insert(pair);

    pdf_obj* copyRef = pdf_new_indirect(m_ctx, m_copy, copyNumber, 0);
    pdf_obj* originalRef = nullptr;
    bool same = false;
    fz_var(same);
    fz_var(originalRef);
    fz_try(m_ctx)
    {
        originalRef = pdf_new_indirect(m_ctx, m_document, documentNumber, 0);
        const bool stream = pdf_is_stream(m_ctx, copyRef);
        pdf_obj* copy = pdf_resolve_indirect(m_ctx, copyRef);
        pdf_obj* original = pdf_resolve_indirect(m_ctx, originalRef);
        if (stream != (pdf_is_stream(m_ctx, originalRef) != 0))
            same = false;
        else if (stream)
            same = pdf_is_dict(m_ctx, copy) && pdf_is_dict(m_ctx, original) &&
                   SameDict(copy, original, depth, true) &&
                   SameStreamData(copyNumber, documentNumber, copy, original, depth);
        else
            same = SameValue(copy, original, depth);
    }
    fz_always(m_ctx)
    {
        pdf_drop_obj(m_ctx, originalRef);
        pdf_drop_obj(m_ctx, copyRef);
    }
    fz_catch(m_ctx)
    {
        fz_rethrow(m_ctx);
    }
    if (!same)
        m_different.insert(pair);
    return same;
}

bool CopiedObjectMatcher::SameValue(pdf_obj* copy, pdf_obj* original, int depth)
{
    if (pdf_is_indirect(m_ctx, copy) || pdf_is_indirect(m_ctx, original))
        return SameReference(copy, original, depth);
    if (pdf_is_dict(m_ctx, copy))
        return pdf_is_dict(m_ctx, original) && SameDict(copy, original, depth, false);
    if (pdf_is_array(m_ctx, copy))
        return pdf_is_array(m_ctx, original) && SameArray(copy, original, depth);
    if (pdf_is_dict(m_ctx, original) || pdf_is_array(m_ctx, original))
        return false;
    return pdf_objcmp(m_ctx, copy, original) == 0;
}

bool CopiedObjectMatcher::SameReference(pdf_obj* copy, pdf_obj* original, int depth)
{
    if (!pdf_is_indirect(m_ctx, copy) || !pdf_is_indirect(m_ctx, original))
        return false;
    const int copyNumber = pdf_to_num(m_ctx, copy);
    const int documentNumber = pdf_to_num(m_ctx, original);
    if (const auto fixed = m_fixed.find(copyNumber); fixed != m_fixed.end())
        return fixed->second == documentNumber;
    // Only the object the copy was made from will do: the page keeps the numbers it had.
    const auto origin = m_origin.find(copyNumber);
    return origin != m_origin.end() && origin->second == documentNumber &&
           SameObject(copyNumber, documentNumber, depth + 1);
}

bool CopiedObjectMatcher::SameDict(pdf_obj* copy, pdf_obj* original, int depth, bool stream)
{
    const int length = pdf_dict_len(m_ctx, copy);
    int compared = 0;
    for (int i = 0; i < length; ++i) {
        pdf_obj* key = pdf_dict_get_key(m_ctx, copy, i);
        if (stream && IsStorageKey(m_ctx, key))
            continue;
        pdf_obj* value = pdf_dict_get_val(m_ctx, copy, i);
        pdf_obj* other = pdf_dict_get(m_ctx, original, key);
        // The copier writes null for a value it was not to copy; a missing entry reads as null.
        if (!other)
            other = PDF_NULL;
        if (!SameValue(value, other, depth + 1))
            return false;
        ++compared;
    }
    int originalEntries = 0;
    for (int i = 0; i < pdf_dict_len(m_ctx, original); ++i)
        if (!stream || !IsStorageKey(m_ctx, pdf_dict_get_key(m_ctx, original, i)))
            ++originalEntries;
    return originalEntries == compared;
}

bool CopiedObjectMatcher::SameArray(pdf_obj* copy, pdf_obj* original, int depth)
{
    const int length = pdf_array_len(m_ctx, copy);
    if (length != pdf_array_len(m_ctx, original))
        return false;
    for (int i = 0; i < length; ++i)
        if (!SameValue(pdf_array_get(m_ctx, copy, i), pdf_array_get(m_ctx, original, i), depth + 1))
            return false;
    return true;
}

bool CopiedObjectMatcher::SameStreamData(int copyNumber, int documentNumber, pdf_obj* copyDict, pdf_obj* originalDict,
                                         int depth)
{
    // The same filters over the same bytes are the same stream; other filters (a save compressed
    // it) are compared by what they decode to.
    const bool sameFilters =
        SameValue(pdf_dict_get(m_ctx, copyDict, PDF_NAME(Filter)), pdf_dict_get(m_ctx, originalDict, PDF_NAME(Filter)),
                  depth + 1) &&
        SameValue(pdf_dict_get(m_ctx, copyDict, PDF_NAME(DecodeParms)),
                  pdf_dict_get(m_ctx, originalDict, PDF_NAME(DecodeParms)), depth + 1);
    if (sameFilters && SameStreamBytes(m_ctx, m_copy, copyNumber, m_document, documentNumber, false))
        return true;
    return SameStreamBytes(m_ctx, m_copy, copyNumber, m_document, documentNumber, true);
}

}  // namespace orvend::engine
