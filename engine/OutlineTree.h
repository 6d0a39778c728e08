#pragma once
// Internal to the engine: the outline of one document as a tree of outline item objects, read
// once from the file and shared by every IPD_Outline and IPD_Bookmark of the document.
//
// The structure is the tree's: items are found through it, and after each edit the whole tree's
// links are written again from it (First, Last, Next, Prev, Parent, and Count from the open
// states), so the file's outline always matches it. Titles and destinations are read from and
// written to the item objects directly. Items are named by object number and looked up in the
// document's current MuPDF document on every use, so the tree stays right when the document
// takes its file up again after a save (saves keep object numbers). UI thread only.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvend::engine {

class DocumentImpl;

class OutlineTree {
public:
    struct Node {
        int object = 0;  // the item's object number; 0 for the top level
        Node* parent = nullptr;  // null for the top level
        std::vector<Node*> children;
        bool open = false;  // shown with its children (a positive /Count)
        bool removed = false;
    };

    // Items beyond this many are not read (a file cannot make the reader run away).
    static constexpr size_t kMaxItems = 100000;

    // Reads the document's outline (an empty tree when it has none).
    static std::shared_ptr<OutlineTree> Read(DocumentImpl* document);

    OutlineTree() = default;
    OutlineTree(const OutlineTree&) = delete;
    OutlineTree& operator=(const OutlineTree&) = delete;

    // The document was closed: every item answers as removed from now on.
    void Orphan() { m_document = nullptr; }
    DocumentImpl* Document() const { return m_document; }

    Node* TopLevel() { return &m_top; }
    // A node that names an item of the open document (or the top level).
    bool IsLive(const Node* node) const;

    // The item's dictionary as a new reference, or null when it is gone.
    pdf_obj* KeepItem(fz_context* ctx, const Node* node) const;

    // The edits; false (nothing changed) when refused or when MuPDF fails.
    Node* Insert(const char* title, Node* parent, Node* predecessor);
    bool Move(Node* node, Node* parent, Node* predecessor);
    bool Remove(Node* node);

private:
    bool IsWithin(const Node* node, const Node* ancestor) const;
    static void Place(Node* node, Node* parent, Node* predecessor);
    // Takes the node out of its parent's children; returns where it stood.
    static size_t Unlink(Node* node);
    // Writes the links after a change of the tree; when MuPDF fails, undo puts the tree back as
    // it was and the links are written from that. False when the change did not take.
    bool Commit(fz_context* ctx, const std::function<void()>& undo);
    pdf_obj* OutlineRoot(fz_context* ctx, pdf_document* doc, bool create);
    // Both false when MuPDF fails. root: the outline dictionary when node is the top level.
    bool WriteLinks(fz_context* ctx, pdf_document* doc);
    bool WriteNode(fz_context* ctx, pdf_document* doc, pdf_obj* root, const Node* node, int visible);

    DocumentImpl* m_document = nullptr;
    Node m_top;
    std::deque<Node> m_nodes;  // every item read or made; addresses stay put
};

}  // namespace orvend::engine
