#pragma once
// Internal to the engine: reading the XML parts of an OFD package. Element names are compared
// without their namespace prefix ("ofd:Page" is "Page").
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace orvend::engine::ofd {

class OfdPackage;

// The name of an element without its prefix.
std::string LocalName(const pugi::xml_node& node);
// The first child element of that local name; an empty node when none.
pugi::xml_node Child(const pugi::xml_node& node, const char* name);
// Every child element of that local name, in order.
std::vector<pugi::xml_node> Children(const pugi::xml_node& node, const char* name);
// The trimmed text of an element.
std::string Text(const pugi::xml_node& node);
// A boolean attribute ("true"/"false", "1"/"0"), or the fallback when absent.
bool BoolAttribute(const pugi::xml_node& node, const char* name, bool fallback);

// A parsed part, kept alive as long as nodes of it are used. Throws OfdError (PD_OFD_DAMAGED)
// when the part is missing or is not well-formed XML.
std::shared_ptr<pugi::xml_document> LoadXml(OfdPackage& package, const std::string& location);
// The same for a part the document can do without (resources, templates, annotations): null when
// the package does not hold it, as real packages often name parts they never include.
std::shared_ptr<pugi::xml_document> LoadOptionalXml(OfdPackage& package, const std::string& location);

}  // namespace orvend::engine::ofd
