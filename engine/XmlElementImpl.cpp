/*
 * Holds one XML element: a prefix, a tag, ordered attributes, child elements and a back pointer to
 * the parent. The tree is owned from the root down through unique_ptr, so pointers handed out for
 * children are borrowed and Release frees a root only. Attributes are kept as text, and the
 * numeric getters and setters convert on each call. The two PDSDK functions at the end make a
 * root, either empty or from text, and OutputToBuffer turns a tree back into text.
 */
#include "engine/XmlElementImpl.h"

#include <charconv>
#include <cstring>

#include "engine/XmlText.h"

namespace orvend::engine {
namespace {

// Leading blanks are skipped; the longest number at the start counts ("12px" reads 12).
template <typename T>
T ParseNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r'))
        ++first;
    // from_chars rejects a leading plus, so it is stepped over here: +7 reads 7.
    if (first < last && *first == '+')
        ++first;
    T value{};
    // No digits, or a number outside the range of T, give zero: as an int, 99999999999 reads 0,
    // while 1.9 reads 1 because parsing stops at the point.
    if (std::from_chars(first, last, value).ec != std::errc())
        return T{};
    return value;
}

}  // namespace

XmlElementImpl::XmlElementImpl(std::string namespacePrefix, std::string tag)
    : m_prefix(std::move(namespacePrefix)), m_tag(std::move(tag))
{
}

XmlElementImpl::~XmlElementImpl()
{
    // Flatten the subtree before it goes, so that a very deep tree does not recurse deeply.
    std::vector<std::unique_ptr<XmlElementImpl>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<XmlElementImpl> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        // The moved-out slots are null by now. Left in place, the node's own destructor would
        // queue them and then dereference null.
        node->m_children.clear();
    }
}

std::string XmlElementImpl::QualifiedName() const
{
    return m_prefix.empty() ? m_tag : m_prefix + ":" + m_tag;
}

XmlElementImpl* XmlElementImpl::AddChild(std::unique_ptr<XmlElementImpl> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void XmlElementImpl::Release()
{
    if (!m_parent)  // a child belongs to its parent and goes with the root
        delete this;
}

const char* XmlElementImpl::GetTag()
{
    return m_tag.c_str();
}

const char* XmlElementImpl::GetNamespace()
{
    return m_prefix.c_str();
}

int XmlElementImpl::CountChildren()
{
    return static_cast<int>(m_children.size());
}

IPD_XmlElement* XmlElementImpl::GetChild(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_children.size())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

// Looks at direct children only and compares the tag without its prefix; the first match wins.
IPD_XmlElement* XmlElementImpl::FindChild(const char* tag)
{
    if (!tag)
        return nullptr;
    for (auto& child : m_children)
        if (child->m_tag == tag)
            return child.get();
    return nullptr;
}

bool XmlElementImpl::IsSelfOrAncestor(const XmlElementImpl* element) const
{
    for (const XmlElementImpl* node = this; node; node = node->m_parent)
        if (node == element)
            return true;
    return false;
}

int XmlElementImpl::AppendChild(IPD_XmlElement* child)
{
    auto* impl = static_cast<XmlElementImpl*>(child);
    // Refusing an element that has a parent keeps one owner per element, and refusing an ancestor
    // keeps the tree free of cycles. After -1 the caller still owns the child; after 0 the tree
    // does.
    if (!impl || impl->m_parent || IsSelfOrAncestor(impl))
        return -1;
    AddChild(std::unique_ptr<XmlElementImpl>(impl));
    return 0;
}

const std::string* XmlElementImpl::FindAttr(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return &value;
    return nullptr;
}

// A missing attribute and an empty one both read as an empty string; HasAttr tells them apart. The
// pointer may go stale once an attribute is set.
const char* XmlElementImpl::GetAttrString(const char* name)
{
    const std::string* value = FindAttr(name);
    return value ? value->c_str() : "";
}

int XmlElementImpl::GetAttrInt(const char* name)
{
    const std::string* value = FindAttr(name);
    return value ? ParseNumber<int>(*value) : 0;
}

float XmlElementImpl::GetAttrFloat(const char* name)
{
    const std::string* value = FindAttr(name);
    return value ? ParseNumber<float>(*value) : 0.0f;
}

int XmlElementImpl::HasAttr(const char* name)
{
    return FindAttr(name) ? 1 : 0;
}

void XmlElementImpl::SetAttrString(const char* name, const char* value)
{
    if (!name || !*name)
        return;
    // Copied first because value may point into this element's own attributes, as a result of
    // GetAttrString does, and the assignment or growth below would disturb it.
    const std::string text = value ? value : "";
    for (auto& [key, stored] : m_attributes) {
        if (key == name) {
            stored = text;
            return;
        }
    }
    m_attributes.emplace_back(name, text);
}

void XmlElementImpl::SetAttrInt(const char* name, int value)
{
    SetAttrString(name, std::to_string(value).c_str());
}

void XmlElementImpl::SetAttrFloat(const char* name, float value)
{
    // Shortest text that reads back as the same float, independent of the locale.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    SetAttrString(name, buffer);
}

// A null buffer or size -1 asks for the length. For a text of 4 bytes, size 3 gives -1 and size 4
// copies all 4 bytes, without a terminating zero.
int XmlElementImpl::OutputToBuffer(char* buffer, int size)
{
    const std::string text = WriteXmlText(*this);
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return -1;
    const int needed = static_cast<int>(text.size());
    if (!buffer || size == -1)
        return needed;
    if (size < needed)
        return -1;
    std::memcpy(buffer, text.data(), text.size());
    return needed;
}

}  // namespace orvend::engine

using orvend::engine::XmlElementImpl;

IPD_XmlElement* PDSDK_NewXmlElement(const char* namespacePrefix, const char* tag)
{
    if (!tag || !*tag)
        return nullptr;
    return new XmlElementImpl(namespacePrefix ? namespacePrefix : "", tag);
}

IPD_XmlElement* PDSDK_ParseXmlFromBuf(const void* bytes, int length)
{
    if (!bytes || length <= 0)
        return nullptr;
    return orvend::engine::ReadXmlText(bytes, static_cast<size_t>(length)).release();
}
