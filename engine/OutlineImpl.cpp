#include "engine/OutlineImpl.h"

#include <algorithm>
#include <new>

#include "engine/BookmarkImpl.h"

namespace orvend::engine {

void OutlineImpl::Release()
{
    delete this;
}

OutlineTree::Node* OutlineImpl::NodeOf(IPD_Bookmark* bookmark) const
{
    const BookmarkImpl* impl = BookmarkImpl::From(bookmark);
    return impl && impl->Tree() == m_tree.get() ? impl->Node() : nullptr;
}

OutlineTree::Node* OutlineImpl::ParentOf(IPD_Bookmark* parent) const
{
    return parent ? NodeOf(parent) : m_tree->TopLevel();
}

IPD_Bookmark* OutlineImpl::NewBookmark(OutlineTree::Node* node) const
{
    return node ? new (std::nothrow) BookmarkImpl(m_tree, node) : nullptr;
}

IPD_Bookmark* OutlineImpl::GetFirstChild(IPD_Bookmark* parent)
{
    OutlineTree::Node* node = ParentOf(parent);
    if (!m_tree->IsLive(node) || node->children.empty())
        return nullptr;
    return NewBookmark(node->children.front());
}

IPD_Bookmark* OutlineImpl::GetNextSibling(IPD_Bookmark* bookmark)
{
    OutlineTree::Node* node = NodeOf(bookmark);
    if (!m_tree->IsLive(node) || !node->parent)
        return nullptr;
    const std::vector<OutlineTree::Node*>& siblings = node->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    return at != siblings.end() && at + 1 != siblings.end() ? NewBookmark(*(at + 1)) : nullptr;
}

IPD_Bookmark* OutlineImpl::InsertBookmark(const char* title, IPD_Bookmark* parent, IPD_Bookmark* predecessor)
{
    OutlineTree::Node* parentNode = ParentOf(parent);
    OutlineTree::Node* predecessorNode = NodeOf(predecessor);
    if (!parentNode || (predecessor && !predecessorNode))
        return nullptr;
    return NewBookmark(m_tree->Insert(title, parentNode, predecessorNode));
}

int OutlineImpl::MoveBookmark(IPD_Bookmark* bookmark, IPD_Bookmark* parent, IPD_Bookmark* predecessor)
{
    OutlineTree::Node* node = NodeOf(bookmark);
    OutlineTree::Node* parentNode = ParentOf(parent);
    OutlineTree::Node* predecessorNode = NodeOf(predecessor);
    if (!node || !parentNode || (predecessor && !predecessorNode))
        return PD_ERROR;
    return m_tree->Move(node, parentNode, predecessorNode) ? PD_OK : PD_ERROR;
}

int OutlineImpl::DeleteBookmark(IPD_Bookmark* bookmark)
{
    OutlineTree::Node* node = NodeOf(bookmark);
    return node && m_tree->Remove(node) ? PD_OK : PD_ERROR;
}

}  // namespace orvend::engine
