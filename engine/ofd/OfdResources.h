#pragma once
// Internal to the engine: the resources of an OFD document and page (fonts, colour spaces,
// draw parameters, images, composite units), each found by its ID. A page's own resources are
// looked up before the document's.
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvend::engine::ofd {

class OfdPackage;

struct OfdFontResource {
    std::string fontName, familyName;
    std::string fileLocation;  // the embedded font program, "" when the font is not embedded
    bool bold = false, italic = false, serif = false, fixedWidth = false;
};

struct OfdMediaResource {
    std::string type;  // "Image", "Audio", "Video"
    std::string fileLocation;
};

class OfdResources {
public:
    // Reads a resource part (PublicRes, DocumentRes, PageRes) and adds what it declares.
    void Load(OfdPackage& package, const std::string& location);

    const OfdFontResource* Font(const std::string& id) const;
    const OfdMediaResource* Media(const std::string& id) const;
    // The number of components of a colour space; 0 when the ID is unknown.
    int ColorSpaceComponents(const std::string& id) const;
    pugi::xml_node DrawParam(const std::string& id) const;
    pugi::xml_node CompositeUnit(const std::string& id) const;

private:
    std::vector<std::shared_ptr<pugi::xml_document>> m_parts;
    std::map<std::string, OfdFontResource> m_fonts;
    std::map<std::string, OfdMediaResource> m_media;
    std::map<std::string, int> m_colorSpaces;
    std::map<std::string, pugi::xml_node> m_drawParams, m_composites;
};

}  // namespace orvend::engine::ofd
