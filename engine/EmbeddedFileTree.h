#pragma once
// Internal to the engine: the document's EmbeddedFiles name tree (catalogue /Names
// /EmbeddedFiles), read into one list of entries and written back as a single flat node.
//
// MuPDF reads name trees but has no writer; a flat node (one /Names array, keys in byte order) is
// a valid name tree of any size and keeps each key's bytes as the file had them.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace orvend::engine {

class EmbeddedFileTree {
public:
    struct Entry {
        pdf_obj* key = nullptr;  // the key string, a reference of its own
        pdf_obj* value = nullptr;  // the file entry dictionary (or whatever the file put there)
        std::string bytes;  // the key's bytes, for ordering
        std::string text;  // the key as text (UTF-8), for comparing names
    };

    // At most this many nodes are read (a file cannot make the reader run away).
    static constexpr size_t kMaxNodes = 100000;

    EmbeddedFileTree(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}
    ~EmbeddedFileTree();
    EmbeddedFileTree(const EmbeddedFileTree&) = delete;
    EmbeddedFileTree& operator=(const EmbeddedFileTree&) = delete;

    // Reads every entry in tree order; a key met again is left out (its first entry counts), a
    // node met twice (a loop) is read once. False when MuPDF fails (what was read stays).
    bool Read();

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The entry with these key bytes, or null.
    const Entry* Find(const std::string& bytes) const;
    bool HasText(const std::string& text) const;

    // Adds an entry keyed by the text (encoded as MuPDF encodes text strings); keeps value.
    // False when MuPDF fails.
    bool Add(const std::string& text, pdf_obj* value);
    // Takes out the entry with these key bytes; false when there is none.
    bool Remove(const std::string& bytes);

    // Writes the entries, in byte order of their keys, as the tree's only node (none without
    // entries). False when MuPDF fails.
    bool Write();

private:
    bool Append(pdf_obj* key, pdf_obj* value);
    void Drop(Entry& entry);

    fz_context* m_ctx;
    pdf_document* m_doc;
    std::vector<Entry> m_entries;
    std::unordered_set<std::string> m_keys;  // the entries' key bytes
};

}  // namespace orvend::engine
