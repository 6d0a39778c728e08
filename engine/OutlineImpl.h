#pragma once
// Internal to the engine: the IPD_Outline of a document, over the document's shared outline tree.
#include <memory>

#include "engine/IPD_Outline.h"
#include "engine/OutlineTree.h"

namespace orvend::engine {

class OutlineImpl final : public IPD_Outline {
public:
    explicit OutlineImpl(std::shared_ptr<OutlineTree> tree) : m_tree(std::move(tree)) {}

    void Release() override;
    IPD_Bookmark* GetFirstChild(IPD_Bookmark* parent) override;
    IPD_Bookmark* GetNextSibling(IPD_Bookmark* bookmark) override;
    IPD_Bookmark* InsertBookmark(const char* title, IPD_Bookmark* parent, IPD_Bookmark* predecessor) override;
    int MoveBookmark(IPD_Bookmark* bookmark, IPD_Bookmark* parent, IPD_Bookmark* predecessor) override;
    int DeleteBookmark(IPD_Bookmark* bookmark) override;

private:
    // The node a bookmark of this tree names; null for null and for bookmarks of other trees.
    OutlineTree::Node* NodeOf(IPD_Bookmark* bookmark) const;
    // As NodeOf, with null standing for the top level.
    OutlineTree::Node* ParentOf(IPD_Bookmark* parent) const;
    IPD_Bookmark* NewBookmark(OutlineTree::Node* node) const;

    std::shared_ptr<OutlineTree> m_tree;
};

}  // namespace orvend::engine
