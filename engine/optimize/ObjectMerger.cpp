#include "engine/optimize/ObjectMerger.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/content/MuCall.h"
#include "engine/optimize/References.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;

constexpr int kMergePasses = 4;
constexpr int kObjectsPerStopCheck = 256;

// The object's printed form, or empty for a stream, a free entry or what cannot be read: those
// are never merged here (streams have a pass of their own that compares their bytes).
std::string MergeableText(fz_context* ctx, pdf_document* doc, int number)
{
    pdf_obj* object = nullptr;
    std::string text;
    try {
        bool stream = false;
        MuCall(ctx, [&] {
            stream = pdf_obj_num_is_stream(ctx, doc, number);
            if (!stream)
                object = pdf_load_object(ctx, doc, number);
        });
        if (object && !pdf_is_null(ctx, object))
            text = PrintedObject(ctx, object);
    } catch (const content::MuPdfError&) {
        text.clear();
    }
    pdf_drop_obj(ctx, object);
    return text;
}

}  // namespace

ObjectMerger::ObjectMerger(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}

bool ObjectMerger::Run(const std::function<bool()>& stop)
{
    m_merged = 0;
    std::vector<int> keptFor;
    for (int pass = 0; pass < kMergePasses; ++pass) {
        const int before = m_merged;
        if (!FindDuplicates(keptFor, stop))
            return false;
        if (m_merged == before)
            break;
        if (!RedirectReferences(m_ctx, m_doc, keptFor, stop))
            return false;
    }
    return true;
}

bool ObjectMerger::FindDuplicates(std::vector<int>& keptFor, const std::function<bool()>& stop)
{
    // Hashes first; the text of an earlier object with the same hash is printed again only to
    // confirm a match, so the pass holds numbers, not texts.
    std::unordered_map<size_t, std::vector<int>> byHash;
    const int count = pdf_xref_len(m_ctx, m_doc);
    keptFor.resize(static_cast<size_t>(count), 0);
    for (int number = 1; number < count; ++number) {
        if (number % kObjectsPerStopCheck == 0 && stop())
            return false;
        if (keptFor[static_cast<size_t>(number)] != 0)
            continue;  // merged by an earlier pass: nothing names it any more
        const std::string text = MergeableText(m_ctx, m_doc, number);
        if (text.empty())
            continue;
        std::vector<int>& same = byHash[std::hash<std::string_view>()(text)];
        int found = 0;
        for (int earlier : same) {
            if (MergeableText(m_ctx, m_doc, earlier) == text) {
                found = earlier;
                break;
            }
        }
        if (found) {
            keptFor[static_cast<size_t>(number)] = found;
            ++m_merged;
        } else {
            same.push_back(number);
        }
    }
    return true;
}

}  // namespace orvend::engine::optimize
