#include "engine/ofd/OfdXml.h"

#include <cstring>

#include "engine/IPD_OfdConverter.h"
#include "engine/ofd/OfdPackage.h"

namespace orvend::engine::ofd {

std::string LocalName(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == name)
            return child;
    }
    return {};
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& node, const char* name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == name)
            out.push_back(child);
    }
    return out;
}

std::string Text(const pugi::xml_node& node)
{
    std::string text = node.child_value();
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool BoolAttribute(const pugi::xml_node& node, const char* name, bool fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string value = attribute.value();
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return fallback;
}

std::shared_ptr<pugi::xml_document> LoadXml(OfdPackage& package, const std::string& location)
{
    const std::string bytes = package.Read(location);
    auto document = std::make_shared<pugi::xml_document>();
    // No entity or DOCTYPE expansion: pugixml reads neither external entities nor DTDs.
    const pugi::xml_parse_result result = document->load_buffer(bytes.data(), bytes.size());
    if (!result)
        throw OfdError(PD_OFD_DAMAGED, "malformed XML in " + location + ": " + result.description());
    return document;
}

std::shared_ptr<pugi::xml_document> LoadOptionalXml(OfdPackage& package, const std::string& location)
{
    return package.Has(location) ? LoadXml(package, location) : nullptr;
}

}  // namespace orvend::engine::ofd
