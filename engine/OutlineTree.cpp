#include "engine/OutlineTree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"

namespace orvend::engine {
namespace {

pdf_obj* Catalog(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
}

void PutLink(fz_context* ctx, pdf_document* doc, pdf_obj* dict, pdf_obj* key, const OutlineTree::Node* target)
{
    if (target)
        pdf_dict_put_drop(ctx, dict, key, pdf_new_indirect(ctx, doc, target->object, 0));
    else
        pdf_dict_del(ctx, dict, key);
}

// Every node below top, parents before their children.
std::vector<OutlineTree::Node*> PreOrder(OutlineTree::Node* top)
{
    std::vector<OutlineTree::Node*> order;
    std::vector<OutlineTree::Node*> stack(top->children.rbegin(), top->children.rend());
    while (!stack.empty()) {
        OutlineTree::Node* node = stack.back();
        stack.pop_back();
        order.push_back(node);
        stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
    }
    return order;
}

}  // namespace

std::shared_ptr<OutlineTree> OutlineTree::Read(DocumentImpl* document)
{
    auto tree = std::make_shared<OutlineTree>();
    tree->m_document = document;
    fz_context* ctx = ThreadContext();
    pdf_document* doc = document ? document->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return tree;
    // Items whose children are still to be read, with their dictionaries. Each level is followed
    // along /First and /Next; a level ends where it loops or meets an item twice. (Declared
    // outside fz_try, which leaves by longjmp.)
    std::vector<std::pair<Node*, pdf_obj*>> pending;
    std::unordered_set<int> seen;
    fz_try(ctx)
    {
        pdf_obj* outlines = pdf_dict_get(ctx, Catalog(ctx, doc), PDF_NAME(Outlines));
        if (pdf_is_indirect(ctx, outlines))
            seen.insert(pdf_to_num(ctx, outlines));
        pending.emplace_back(&tree->m_top, outlines);
        while (!pending.empty()) {
            auto [parent, dict] = pending.back();
            pending.pop_back();
            for (pdf_obj* item = pdf_dict_get(ctx, dict, PDF_NAME(First));
                 pdf_is_indirect(ctx, item) && pdf_is_dict(ctx, item); item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
                if (tree->m_nodes.size() >= kMaxItems || !seen.insert(pdf_to_num(ctx, item)).second)
                    break;
                Node& node = tree->m_nodes.emplace_back();
                node.object = pdf_to_num(ctx, item);
                node.parent = parent;
                node.open = pdf_dict_get_int(ctx, item, PDF_NAME(Count)) > 0;
                parent->children.push_back(&node);
                pending.emplace_back(&node, item);
            }
        }
    }
    fz_catch(ctx)
    {
        // What was read before the damage is the outline.
    }
    return tree;
}

bool OutlineTree::IsLive(const Node* node) const
{
    return node && !node->removed && m_document && m_document->PdfDocument();
}

pdf_obj* OutlineTree::KeepItem(fz_context* ctx, const Node* node) const
{
    if (!ctx || !IsLive(node) || node == &m_top)
        return nullptr;
    pdf_document* doc = m_document->PdfDocument();
    pdf_obj* item = nullptr;
    fz_var(item);
    fz_try(ctx)
    {
        if (node->object > 0 && node->object < pdf_xref_len(ctx, doc)) {
            item = pdf_new_indirect(ctx, doc, node->object, 0);
            if (!pdf_is_dict(ctx, item)) {
                pdf_drop_obj(ctx, item);
                item = nullptr;
            }
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, item);
        item = nullptr;
    }
    return item;
}

bool OutlineTree::IsWithin(const Node* node, const Node* ancestor) const
{
    for (; node; node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

void OutlineTree::Place(Node* node, Node* parent, Node* predecessor)
{
    std::vector<Node*>& siblings = parent->children;
    auto at = predecessor ? std::find(siblings.begin(), siblings.end(), predecessor) + 1 : siblings.end();
    siblings.insert(at, node);
    node->parent = parent;
}

size_t OutlineTree::Unlink(Node* node)
{
    std::vector<Node*>& siblings = node->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    const size_t index = static_cast<size_t>(at - siblings.begin());
    siblings.erase(at);
    node->parent = nullptr;
    return index;
}

bool OutlineTree::Commit(fz_context* ctx, const std::function<void()>& undo)
{
    pdf_document* doc = m_document->PdfDocument();
    if (WriteLinks(ctx, doc))
        return true;
    undo();
    WriteLinks(ctx, doc);
    return false;
}

OutlineTree::Node* OutlineTree::Insert(const char* title, Node* parent, Node* predecessor)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !title || !IsLive(parent) || (predecessor && (!IsLive(predecessor) || predecessor->parent != parent)))
        return nullptr;
    pdf_document* doc = m_document->PdfDocument();
    int object = 0;
    fz_var(object);
    fz_try(ctx)
    {
        pdf_obj* item = pdf_add_new_dict(ctx, doc, 6);
        object = pdf_to_num(ctx, item);
        fz_try(ctx)
        {
            pdf_dict_put_text_string(ctx, item, PDF_NAME(Title), title);
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, item);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
    }
    fz_catch(ctx)
    {
        return nullptr;
    }
    Node* made = &m_nodes.emplace_back();
    made->object = object;
    Place(made, parent, predecessor);
    const bool written = Commit(ctx, [&] {
        Unlink(made);
        made->removed = true;
    });
    return written ? made : nullptr;
}

bool OutlineTree::Move(Node* node, Node* parent, Node* predecessor)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !IsLive(node) || node == &m_top || !IsLive(parent) || IsWithin(parent, node))
        return false;  // a move into its own subtree would cut the subtree off the outline
    if (predecessor && (!IsLive(predecessor) || predecessor->parent != parent || predecessor == node))
        return false;
    Node* oldParent = node->parent;
    const size_t oldAt = Unlink(node);
    Place(node, parent, predecessor);
    return Commit(ctx, [&] {
        Unlink(node);
        oldParent->children.insert(oldParent->children.begin() + static_cast<std::ptrdiff_t>(oldAt), node);
        node->parent = oldParent;
    });
}

bool OutlineTree::Remove(Node* node)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !IsLive(node) || node == &m_top)
        return false;
    Node* oldParent = node->parent;
    const size_t oldAt = Unlink(node);
    std::vector<Node*> gone = PreOrder(node);
    gone.push_back(node);
    for (Node* removed : gone)
        removed->removed = true;
    const bool written = Commit(ctx, [&] {
        for (Node* removed : gone)
            removed->removed = false;
        oldParent->children.insert(oldParent->children.begin() + static_cast<std::ptrdiff_t>(oldAt), node);
        node->parent = oldParent;
    });
    if (!written)
        return false;
    // Nothing refers to the items any more: their objects go, so that no save carries them.
    pdf_document* doc = m_document->PdfDocument();
    fz_try(ctx)
    {
        for (const Node* removed : gone)
            if (removed->object > 0 && removed->object < pdf_xref_len(ctx, doc))
                pdf_delete_object(ctx, doc, removed->object);
    }
    fz_catch(ctx)
    {
        // Left behind unreferenced: harmless.
    }
    return true;
}

pdf_obj* OutlineTree::OutlineRoot(fz_context* ctx, pdf_document* doc, bool create)
{
    pdf_obj* catalog = Catalog(ctx, doc);
    pdf_obj* outlines = pdf_dict_get(ctx, catalog, PDF_NAME(Outlines));
    if (pdf_is_dict(ctx, outlines) && pdf_is_indirect(ctx, outlines))
        return outlines;
    if (!create)
        return pdf_is_dict(ctx, outlines) ? outlines : nullptr;
    // The items' /Parent must refer to the outline dictionary, so it must be an object.
    pdf_obj* root = pdf_is_dict(ctx, outlines) ? pdf_add_object(ctx, doc, outlines) : pdf_add_new_dict(ctx, doc, 4);
    pdf_dict_put(ctx, root, PDF_NAME(Type), PDF_NAME(Outlines));
    pdf_dict_put_drop(ctx, catalog, PDF_NAME(Outlines), root);
    return pdf_dict_get(ctx, catalog, PDF_NAME(Outlines));
}

bool OutlineTree::WriteLinks(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* root = nullptr;
    fz_var(root);
    fz_try(ctx)
    {
        root = OutlineRoot(ctx, doc, !m_top.children.empty());
    }
    fz_catch(ctx)
    {
        return false;
    }
    if (!root)
        return true;  // no outline and nothing to write
    std::vector<Node*> order = PreOrder(&m_top);
    order.insert(order.begin(), &m_top);
    // How many items show below each node when it is open: each child, and the children's
    // visible items when the child is open. Children come after their parent in the order.
    std::unordered_map<const Node*, int> visible;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        int count = 0;
        for (const Node* child : (*it)->children)
            count += 1 + (child->open ? visible[child] : 0);
        visible[*it] = count;
    }
    for (const Node* node : order)
        if (!WriteNode(ctx, doc, node == &m_top ? root : nullptr, node, visible[node]))
            return false;
    return true;
}

bool OutlineTree::WriteNode(fz_context* ctx, pdf_document* doc, pdf_obj* root, const Node* node, int visible)
{
    const std::vector<Node*>& children = node->children;
    pdf_obj* item = nullptr;
    pdf_obj* child = nullptr;
    fz_var(item);
    fz_var(child);
    fz_try(ctx)
    {
        item = root ? pdf_keep_obj(ctx, root) : pdf_new_indirect(ctx, doc, node->object, 0);
        PutLink(ctx, doc, item, PDF_NAME(First), children.empty() ? nullptr : children.front());
        PutLink(ctx, doc, item, PDF_NAME(Last), children.empty() ? nullptr : children.back());
        // The outline dictionary counts the visible items and has no count without any; an item
        // counts its visible descendants, negated while it is closed.
        if (children.empty())
            pdf_dict_del(ctx, item, PDF_NAME(Count));
        else
            pdf_dict_put_int(ctx, item, PDF_NAME(Count), root || node->open ? visible : -visible);
        for (size_t i = 0; i < children.size(); ++i) {
            child = pdf_new_indirect(ctx, doc, children[i]->object, 0);
            pdf_dict_put(ctx, child, PDF_NAME(Parent), item);
            PutLink(ctx, doc, child, PDF_NAME(Prev), i > 0 ? children[i - 1] : nullptr);
            PutLink(ctx, doc, child, PDF_NAME(Next), i + 1 < children.size() ? children[i + 1] : nullptr);
            pdf_drop_obj(ctx, child);
            child = nullptr;
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, child);
        pdf_drop_obj(ctx, item);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

}  // namespace orvend::engine
