/*
 * Holds a document's embedded files name tree as a flat list that can be looked up and edited,
 * then put back. Read walks the tree and hands each pair to Append, which Add also uses, so both
 * share one duplicate check. Add and Remove change only the list in memory; the document keeps its
 * old tree until Write replaces it. The set of key bytes must match the list at all times, and
 * each entry owns a reference to its key and value.
 */
#include "engine/EmbeddedFileTree.h"

#include <algorithm>

namespace orvend::engine {
namespace {

pdf_obj* NamesDictionary(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Names));
}

}  // namespace

EmbeddedFileTree::~EmbeddedFileTree()
{
    for (Entry& entry : m_entries)
        Drop(entry);
}

void EmbeddedFileTree::Drop(Entry& entry)
{
    pdf_drop_obj(m_ctx, entry.key);
    pdf_drop_obj(m_ctx, entry.value);
    // Nulling both makes a second Drop of the same entry harmless, since MuPDF ignores a null
    // object.
    entry.key = entry.value = nullptr;
}

bool EmbeddedFileTree::Append(pdf_obj* key, pdf_obj* value)
{
    // Called inside fz_try, which leaves by longjmp: the MuPDF calls that may throw come before
    // any C++ object is made.
    const char* bytes = pdf_to_str_buf(m_ctx, key);
    const size_t length = pdf_to_str_len(m_ctx, key);
    const char* text = pdf_to_text_string(m_ctx, key);
    // The raw bytes decide what is a duplicate and the first one wins: a second pair with the same
    // key is refused and the stored value stays.
    if (!m_keys.emplace(bytes, length).second)
        return false;
    Entry entry;
    entry.bytes.assign(bytes, length);
    entry.text = text;
    entry.key = pdf_keep_obj(m_ctx, key);
    entry.value = pdf_keep_obj(m_ctx, value);
    m_entries.push_back(std::move(entry));
    return true;
}

bool EmbeddedFileTree::Read()
{
    // Declared outside fz_try, which leaves by longjmp.
    std::vector<pdf_obj*> pending;
    std::unordered_set<int> seen;
    size_t visits = 0;
    fz_try(m_ctx)
    {
        pdf_obj* root = pdf_dict_get(m_ctx, NamesDictionary(m_ctx, m_doc), PDF_NAME(EmbeddedFiles));
        if (root)
            pending.push_back(root);
        while (!pending.empty() && ++visits <= kMaxNodes) {
            pdf_obj* node = pending.back();
            pending.pop_back();
            // An indirect node is read once, so a Kids array that points back to an ancestor
            // cannot loop.
            if (pdf_is_indirect(m_ctx, node) && !seen.insert(pdf_to_num(m_ctx, node)).second)
                continue;
            pdf_obj* names = pdf_dict_get(m_ctx, node, PDF_NAME(Names));
            // A trailing key without a value is ignored: with 5 items the pairs at 0 and 2 are
            // read and item 4 is skipped.
            for (int i = 0; i + 1 < pdf_array_len(m_ctx, names); i += 2) {
                pdf_obj* key = pdf_array_get(m_ctx, names, i);
                if (pdf_is_string(m_ctx, key))
                    Append(key, pdf_array_get(m_ctx, names, i + 1));
            }
            // Kids in order: the last is taken first from the stack, so push them backwards.
            pdf_obj* kids = pdf_dict_get(m_ctx, node, PDF_NAME(Kids));
            for (int i = pdf_array_len(m_ctx, kids) - 1; i >= 0; --i)
                pending.push_back(pdf_array_get(m_ctx, kids, i));
        }
    }
    fz_catch(m_ctx)
    {
        return false;
    }
    return true;
}

// The result points into the list, so don't keep it across Add or Remove.
const EmbeddedFileTree::Entry* EmbeddedFileTree::Find(const std::string& bytes) const
{
    for (const Entry& entry : m_entries)
        if (entry.bytes == bytes)
            return &entry;
    return nullptr;
}

// Compares decoded text, which can match where Find does not: the same name may be stored in two
// encodings with different bytes.
bool EmbeddedFileTree::HasText(const std::string& text) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.text == text; });
}

// False means either that the key bytes are already present or that MuPDF threw.
bool EmbeddedFileTree::Add(const std::string& text, pdf_obj* value)
{
    pdf_obj* key = nullptr;
    fz_var(key);
    bool added = false;
    fz_var(added);
    fz_try(m_ctx)
    {
        key = pdf_new_text_string(m_ctx, text.c_str());
        added = Append(key, value);
    }
    fz_always(m_ctx)
    {
        pdf_drop_obj(m_ctx, key);
    }
    fz_catch(m_ctx)
    {
        added = false;
    }
    return added;
}

bool EmbeddedFileTree::Remove(const std::string& bytes)
{
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.bytes == bytes; });
    if (at == m_entries.end())
        return false;
    // Must come before the entry is erased, as it reads its bytes; a key left behind would make a
    // later Add of that name fail.
    m_keys.erase(at->bytes);
    Drop(*at);
    m_entries.erase(at);
    return true;
}

bool EmbeddedFileTree::Write()
{
    std::vector<const Entry*> sorted;
    for (const Entry& entry : m_entries)
        sorted.push_back(&entry);
    // Name trees are searched by key order, so keys go out in byte order: "B" (0x42) before "a"
    // (0x61).
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->bytes < b->bytes; });
    pdf_obj* node = nullptr;
    fz_var(node);
    fz_try(m_ctx)
    {
        pdf_obj* catalog = pdf_dict_get(m_ctx, pdf_trailer(m_ctx, m_doc), PDF_NAME(Root));
        pdf_obj* names = pdf_dict_get(m_ctx, catalog, PDF_NAME(Names));
        if (!pdf_is_dict(m_ctx, names))
            names = pdf_dict_put_dict(m_ctx, catalog, PDF_NAME(Names), 1);
        if (sorted.empty()) {
            pdf_dict_del(m_ctx, names, PDF_NAME(EmbeddedFiles));
        } else {
            node = pdf_add_new_dict(m_ctx, m_doc, 1);
            pdf_obj* array = pdf_dict_put_array(m_ctx, node, PDF_NAME(Names), 2 * static_cast<int>(sorted.size()));
            for (const Entry* entry : sorted) {
                pdf_array_push(m_ctx, array, entry->key);
                pdf_array_push(m_ctx, array, entry->value);
            }
            // Linked in only once filled, so an error while filling leaves the old tree in place.
            pdf_dict_put(m_ctx, names, PDF_NAME(EmbeddedFiles), node);
        }
    }
    fz_always(m_ctx)
    {
        pdf_drop_obj(m_ctx, node);
    }
    fz_catch(m_ctx)
    {
        return false;
    }
    return true;
}

}  // namespace orvend::engine
