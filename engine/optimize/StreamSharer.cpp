#include "engine/optimize/StreamSharer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/MuCall.h"
#include "engine/optimize/References.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;

// A merge can make the streams that refer to merged ones identical in turn (an image and its
// soft mask); a few passes reach them.
constexpr int kPasses = 4;
constexpr int kObjectsBetweenStopChecks = 256;

// The stream's dictionary without its length (which may be an object of its own) and its stored
// bytes, still filtered: what the saved file holds of it.
std::string Identity(fz_context* ctx, pdf_document* doc, int number)
{
    pdf_obj* copy = nullptr;
    fz_buffer* raw = nullptr;
    MuCall(ctx, [&] {
        fz_try(ctx)
        {
            pdf_obj* dict = pdf_load_object(ctx, doc, number);
            copy = pdf_copy_dict(ctx, dict);
            pdf_drop_obj(ctx, dict);
            pdf_dict_del(ctx, copy, PDF_NAME(Length));
            raw = pdf_load_raw_stream_number(ctx, doc, number);
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, copy);
            fz_rethrow(ctx);
        }
    });
    std::string identity;
    try {
        identity = PrintedObject(ctx, copy);
    } catch (...) {
        pdf_drop_obj(ctx, copy);
        fz_drop_buffer(ctx, raw);
        throw;
    }
    pdf_drop_obj(ctx, copy);
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(ctx, raw, &data);
    identity.push_back('\0');
    identity.append(reinterpret_cast<const char*>(data), length);
    fz_drop_buffer(ctx, raw);
    return identity;
}

}  // namespace

StreamSharer::StreamSharer(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}

bool StreamSharer::Run(const std::function<bool()>& stop)
{
    LiftResources();
    std::vector<int> keptFor;
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto merged = [&] { return std::count_if(keptFor.begin(), keptFor.end(), [](int kept) { return kept != 0; }); };
        const auto before = merged();
        if (!FindDuplicates(keptFor, stop))
            return false;
        if (merged() == before)
            break;
        if (!RedirectReferences(m_ctx, m_doc, keptFor, stop))
            return false;
    }
    return true;
}

// Identical lists become one object from the start, so that the streams holding them can
// still be found identical.
void StreamSharer::LiftResources()
{
    std::unordered_map<std::string, int> lifted;
    const int count = pdf_xref_len(m_ctx, m_doc);
    for (int number = 1; number < count; ++number) {
        pdf_obj* dict = nullptr;
        try {
            MuCall(m_ctx, [&] {
                if (pdf_obj_num_is_stream(m_ctx, m_doc, number))
                    dict = pdf_load_object(m_ctx, m_doc, number);
            });
            pdf_obj* resources = pdf_dict_get(m_ctx, dict, PDF_NAME(Resources));
            if (pdf_is_dict(m_ctx, resources) && !pdf_is_indirect(m_ctx, resources) && pdf_dict_len(m_ctx, resources) > 0) {
                int& shared = lifted[PrintedObject(m_ctx, resources)];
                MuCall(m_ctx, [&] {
                    if (shared == 0) {
                        pdf_obj* ref = pdf_add_object(m_ctx, m_doc, resources);
                        shared = pdf_to_num(m_ctx, ref);
                        pdf_drop_obj(m_ctx, ref);
                    }
                    pdf_dict_put_drop(m_ctx, dict, PDF_NAME(Resources), pdf_new_indirect(m_ctx, m_doc, shared, 0));
                });
            }
        } catch (const content::MuPdfError&) {
            // A stream that cannot be read is left as it is.
        }
        pdf_drop_obj(m_ctx, dict);
    }
}

bool StreamSharer::FindDuplicates(std::vector<int>& keptFor, const std::function<bool()>& stop)
{
    // Hashes first; the bytes of the first stream with a hash are read again only on a match.
    std::unordered_map<size_t, std::vector<int>> byHash;
    const int count = pdf_xref_len(m_ctx, m_doc);
    keptFor.resize(static_cast<size_t>(count), 0);
    for (int number = 1; number < count; ++number) {
        if (number % kObjectsBetweenStopChecks == 0 && stop())
            return false;
        if (keptFor[static_cast<size_t>(number)] != 0)
            continue;  // merged by an earlier pass: nothing names it any more
        bool stream = false;
        std::string identity;
        try {
            MuCall(m_ctx, [&] { stream = pdf_obj_num_is_stream(m_ctx, m_doc, number); });
            if (stream)
                identity = Identity(m_ctx, m_doc, number);
        } catch (const content::MuPdfError&) {
            stream = false;  // a stream that cannot be read is kept apart
        }
        if (!stream)
            continue;
        std::vector<int>& same = byHash[std::hash<std::string_view>()(identity)];
        bool found = false;
        for (int earlier : same) {
            if (Identity(m_ctx, m_doc, earlier) == identity) {
                keptFor[static_cast<size_t>(number)] = earlier;
                found = true;
                break;
            }
        }
        if (!found)
            same.push_back(number);
    }
    return true;
}

}  // namespace orvend::engine::optimize
