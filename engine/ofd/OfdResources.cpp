#include "engine/ofd/OfdResources.h"

#include "engine/ofd/OfdPackage.h"
#include "engine/ofd/OfdXml.h"

namespace orvend::engine::ofd {
namespace {

template <typename T>
const T* Find(const std::map<std::string, T>& map, const std::string& id)
{
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

int ComponentsOf(const std::string& type)
{
    if (type == "GRAY" || type == "Gray")
        return 1;
    if (type == "CMYK")
        return 4;
    return 3;
}

}  // namespace

void OfdResources::Load(OfdPackage& package, const std::string& location)
{
    // A resource part named but not in the package is left out; what it would have named is
    // drawn with stand-ins (installed faces, default colours) or not at all.
    std::shared_ptr<pugi::xml_document> part = LoadOptionalXml(package, location);
    if (!part)
        return;
    m_parts.push_back(part);
    const pugi::xml_node res = part->first_child();
    // Files of the resources lie in BaseLoc, relative to the resource part's folder.
    const std::string base = OfdPackage::Resolve(OfdPackage::FolderOf(location), res.attribute("BaseLoc").value());
    auto fileOf = [&](const pugi::xml_node& node, const char* name) {
        const std::string file = Text(Child(node, name));
        return file.empty() ? std::string() : OfdPackage::Resolve(base, file);
    };
    for (const pugi::xml_node& fonts : Children(res, "Fonts")) {
        for (const pugi::xml_node& font : Children(fonts, "Font")) {
            OfdFontResource entry;
            entry.fontName = font.attribute("FontName").value();
            entry.familyName = font.attribute("FamilyName").value();
            entry.bold = BoolAttribute(font, "Bold", false);
            entry.italic = BoolAttribute(font, "Italic", false);
            entry.serif = BoolAttribute(font, "Serif", false);
            entry.fixedWidth = BoolAttribute(font, "FixedWidth", false);
            entry.fileLocation = fileOf(font, "FontFile");
            m_fonts[font.attribute("ID").value()] = entry;
        }
    }
    for (const pugi::xml_node& group : Children(res, "MultiMedias")) {
        for (const pugi::xml_node& media : Children(group, "MultiMedia"))
            m_media[media.attribute("ID").value()] = {media.attribute("Type").value(), fileOf(media, "MediaFile")};
    }
    for (const pugi::xml_node& group : Children(res, "ColorSpaces")) {
        for (const pugi::xml_node& space : Children(group, "ColorSpace"))
            m_colorSpaces[space.attribute("ID").value()] = ComponentsOf(space.attribute("Type").value());
    }
    for (const pugi::xml_node& group : Children(res, "DrawParams")) {
        for (const pugi::xml_node& param : Children(group, "DrawParam"))
            m_drawParams[param.attribute("ID").value()] = param;
    }
    for (const pugi::xml_node& group : Children(res, "CompositeGraphicUnits")) {
        for (const pugi::xml_node& unit : Children(group, "CompositeGraphicUnit"))
            m_composites[unit.attribute("ID").value()] = unit;
    }
}

const OfdFontResource* OfdResources::Font(const std::string& id) const
{
    return Find(m_fonts, id);
}

const OfdMediaResource* OfdResources::Media(const std::string& id) const
{
    return Find(m_media, id);
}

int OfdResources::ColorSpaceComponents(const std::string& id) const
{
    const int* found = Find(m_colorSpaces, id);
    return found ? *found : 0;
}

pugi::xml_node OfdResources::DrawParam(const std::string& id) const
{
    const pugi::xml_node* found = Find(m_drawParams, id);
    return found ? *found : pugi::xml_node();
}

pugi::xml_node OfdResources::CompositeUnit(const std::string& id) const
{
    const pugi::xml_node* found = Find(m_composites, id);
    return found ? *found : pugi::xml_node();
}

}  // namespace orvend::engine::ofd
