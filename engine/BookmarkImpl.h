#pragma once
// Internal to the engine: an IPD_Bookmark, naming one node of a document's outline tree.
#include <memory>
#include <string>

#include "engine/IPD_Bookmark.h"
#include "engine/OutlineTree.h"

namespace orvend::engine {

class BookmarkImpl final : public IPD_Bookmark {
public:
    BookmarkImpl(std::shared_ptr<OutlineTree> tree, OutlineTree::Node* node) : m_tree(std::move(tree)), m_node(node) {}

    // The implementation behind an interface pointer of this engine (null stays null).
    static BookmarkImpl* From(IPD_Bookmark* bookmark) { return static_cast<BookmarkImpl*>(bookmark); }

    const OutlineTree* Tree() const { return m_tree.get(); }
    OutlineTree::Node* Node() const { return m_node; }

    void Release() override;
    const char* GetTitle() override;
    int SetTitle(const char* title) override;
    int GetDestination(PD_Destination* out, IPD_Document* document) override;
    int SetDestination(const PD_Destination& destination, IPD_Document* document) override;
    int IsOpen() override;

private:
    bool IsOwnDocument(IPD_Document* document) const;

    std::shared_ptr<OutlineTree> m_tree;
    OutlineTree::Node* m_node;
    std::string m_title;
};

}  // namespace orvend::engine
