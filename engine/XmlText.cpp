/*
 * Converts between XML text and element trees, using pugixml for parsing and escaping. ReadXmlText
 * trims padding, parses, refuses unwanted documents and then copies elements and attributes into
 * XmlElementImpl nodes; text, comments and other node kinds are left out. WriteXmlText goes the
 * other way, building a pugixml document from the tree and saving it as a string. Both walk the
 * tree with an explicit stack instead of recursion.
 */
#include "engine/XmlText.h"

#include <pugixml.hpp>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/XmlElementImpl.h"

namespace orvend::engine {
namespace {

std::unique_ptr<XmlElementImpl> MakeElement(const pugi::xml_node& node)
{
    const char* name = node.name();
    // Split at the first colon: a:b:c gives prefix a and tag b:c, and a name without a colon gets
    // an empty prefix. Prefixes are not resolved to namespace names.
    const char* colon = std::strchr(name, ':');
    auto element = colon ? std::make_unique<XmlElementImpl>(std::string(name, colon), colon + 1)
                         : std::make_unique<XmlElementImpl>(std::string(), name);
    for (const pugi::xml_attribute& attribute : node.attributes())
        element->SetAttrString(attribute.name(), attribute.value());
    return element;
}

// Input from a clipboard block may carry the terminating zero and padding after the text.
size_t WithoutTrailingZeros(const unsigned char* bytes, size_t length)
{
    const bool utf16 = length >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF) ||
         (bytes[0] == '<' && bytes[1] == 0) || (bytes[0] == 0 && bytes[1] == '<'));
    // In little-endian UTF-16 a closing angle bracket is 3E 00, so trimming would cut the last
    // character in half.
    if (utf16)
        return length;  // zero bytes belong to the characters; pugixml stops at a zero unit
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    return length;
}

// Well-formed XML has exactly one root element; pugixml accepts more.
bool HasSecondRoot(const pugi::xml_node& root)
{
    // Starting after the first element is enough, since document_element returns the first one.
    // Comments and processing instructions may follow it.
    for (pugi::xml_node node = root.next_sibling(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element)
            return true;
    return false;
}

bool HasDoctype(const pugi::xml_document& document)
{
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_doctype)
            return true;
    return false;
}

class StringWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

}  // namespace

std::unique_ptr<XmlElementImpl> ReadXmlText(const void* bytes, size_t length)
{
    length = WithoutTrailingZeros(static_cast<const unsigned char*>(bytes), length);
    if (length == 0 || length > kMaxXmlBytes)
        return nullptr;
    pugi::xml_document document;
    // pugixml expands no entity of a DTD and reads no file, but the declaration is kept so that
    // a document carrying one can be refused outright.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes, length, pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    const pugi::xml_node rootNode = document.document_element();
    if (!parsed || !rootNode || HasSecondRoot(rootNode) || HasDoctype(document))
        return nullptr;

    // Walk without recursion, pairing every source node with the element made for it.
    std::unique_ptr<XmlElementImpl> root = MakeElement(rootNode);
    std::vector<std::pair<pugi::xml_node, XmlElementImpl*>> pending{{rootNode, root.get()}};
    // Runs parallel to pending, entry for entry; the root counts as depth 1, so 512 levels pass
    // and the 513th is refused.
    std::vector<int> depths{1};
    while (!pending.empty()) {
        auto [node, element] = pending.back();
        const int depth = depths.back();
        pending.pop_back();
        depths.pop_back();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (depth + 1 > kMaxXmlDepth)
                return nullptr;
            // AddChild runs in document order, so siblings keep their order even though the stack
            // visits the last one first. The raw element pointers stay valid as the vectors grow,
            // since each node has its own place on the heap.
            pending.emplace_back(child, element->AddChild(MakeElement(child)));
            depths.push_back(depth + 1);
        }
    }
    return root;
}

std::string WriteXmlText(const XmlElementImpl& root)
{
    pugi::xml_document document;
    std::vector<std::pair<const XmlElementImpl*, pugi::xml_node>> pending{
        {&root, document.append_child(root.QualifiedName().c_str())}};
    while (!pending.empty()) {
        // Copied out of the stack, because pop_back ends the life of the entry.
        auto [element, node] = pending.back();
        pending.pop_back();
        for (const auto& [name, value] : element->Attributes())
            node.append_attribute(name.c_str()).set_value(value.c_str());
        for (size_t i = 0; i < element->ChildCount(); ++i) {
            const XmlElementImpl* child = element->Child(i);
            pending.emplace_back(child, node.append_child(child->QualifiedName().c_str()));
        }
    }
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // A member is not moved from implicitly on return, so the move is spelled out.
    return std::move(writer.text);
}

}  // namespace orvend::engine
