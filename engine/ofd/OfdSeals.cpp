#include "engine/ofd/OfdSeals.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/IPD_OfdConverter.h"
#include "engine/ofd/OfdPackage.h"
#include "engine/ofd/OfdPathData.h"
#include "engine/ofd/OfdXml.h"

namespace orvend::engine::ofd {
namespace {

constexpr unsigned char kSequence = 0x30, kOctetString = 0x04, kIa5String = 0x16, kUtf8String = 0x0C;
// Seal structures nest a few levels; deeper nesting is no seal.
constexpr int kMaxDerDepth = 12;

struct DerItem {
    unsigned char tag = 0;
    size_t start = 0, length = 0;  // the contents
    size_t end() const { return start + length; }
};

// The item at offset, within limit; false when the bytes are no DER item (indefinite lengths too).
bool ReadItem(const std::string& der, size_t offset, size_t limit, DerItem* item)
{
    if (offset + 2 > limit)
        return false;
    item->tag = static_cast<unsigned char>(der[offset]);
    size_t length = static_cast<unsigned char>(der[offset + 1]);
    size_t at = offset + 2;
    if (length & 0x80) {
        const size_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || at + bytes > limit)
            return false;
        length = 0;
        for (size_t i = 0; i < bytes; ++i)
            length = (length << 8) | static_cast<unsigned char>(der[at + i]);
        at += bytes;
    }
    if (length > limit - at)
        return false;
    item->start = at;
    item->length = length;
    return true;
}

bool IsPictureType(const std::string& type)
{
    static const char* const kTypes[] = {"ofd", "png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff"};
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* known) { return type == known; });
}

// A SEQUENCE whose first two items are a short picture type and an OCTET STRING.
bool ReadPictureInfo(const std::string& der, const DerItem& sequence, OfdSealPicture* picture)
{
    DerItem type, data;
    if (!ReadItem(der, sequence.start, sequence.end(), &type) || (type.tag != kIa5String && type.tag != kUtf8String) ||
        type.length == 0 || type.length > 8 || !ReadItem(der, type.end(), sequence.end(), &data) ||
        data.tag != kOctetString || data.length == 0)
        return false;
    std::string name = der.substr(type.start, type.length);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (!IsPictureType(name))
        return false;
    picture->type = name;
    picture->bytes = der.substr(data.start, data.length);
    return true;
}

bool FindIn(const std::string& der, size_t start, size_t end, int depth, OfdSealPicture* picture)
{
    if (depth > kMaxDerDepth)
        return false;
    for (size_t at = start; at < end;) {
        DerItem item;
        if (!ReadItem(der, at, end, &item))
            return false;
        if (item.tag == kSequence && ReadPictureInfo(der, item, picture))
            return true;
        // Constructed items (SEQUENCE, SET, tagged) hold the seal deeper down.
        if ((item.tag & 0x20) && FindIn(der, item.start, item.end(), depth + 1, picture))
            return true;
        at = item.end();
    }
    return false;
}

std::string ReadOptional(OfdPackage& package, const std::string& location)
{
    if (location.empty() || !package.Has(location))
        return {};
    try {
        return package.Read(location);
    } catch (const OfdError& error) {
        if (error.Code() == PD_OFD_UNSAFE)
            throw;
        return {};
    }
}

// A signature part: null when missing or malformed, as the document is whole without its seals.
std::shared_ptr<pugi::xml_document> LoadSealPart(OfdPackage& package, const std::string& location)
{
    try {
        return LoadOptionalXml(package, location);
    } catch (const OfdError& error) {
        if (error.Code() == PD_OFD_UNSAFE)
            throw;
        return nullptr;
    }
}

// The seal of one signature: its seal file, else its signed value.
std::shared_ptr<const OfdSealPicture> SealOf(OfdPackage& package, const pugi::xml_node& signature,
                                             const std::string& folder)
{
    const pugi::xml_node info = Child(signature, "SignedInfo");
    for (const std::string& location : {Text(Child(Child(info, "Seal"), "BaseLoc")), Text(Child(signature, "SignedValue"))}) {
        if (location.empty())
            continue;
        auto picture = std::make_shared<OfdSealPicture>();
        if (FindSealPicture(ReadOptional(package, OfdPackage::Resolve(folder, location)), picture.get()))
            return picture;
    }
    return nullptr;
}

}  // namespace

bool FindSealPicture(const std::string& der, OfdSealPicture* picture)
{
    return FindIn(der, 0, der.size(), 0, picture);
}

std::map<std::string, std::vector<OfdStamp>> ReadStamps(OfdPackage& package, const std::string& signatures)
{
    std::map<std::string, std::vector<OfdStamp>> stamps;
    if (signatures.empty())
        return stamps;
    const std::string listLocation = OfdPackage::Resolve("", signatures);
    const std::shared_ptr<pugi::xml_document> list = LoadSealPart(package, listLocation);
    if (!list)
        return stamps;
    for (const pugi::xml_node& entry : Children(list->first_child(), "Signature")) {
        const std::string location =
            OfdPackage::Resolve(OfdPackage::FolderOf(listLocation), entry.attribute("BaseLoc").value());
        const std::shared_ptr<pugi::xml_document> part = LoadSealPart(package, location);
        if (!part)
            continue;
        const pugi::xml_node signature = part->first_child();
        const std::vector<pugi::xml_node> placed = Children(Child(signature, "SignedInfo"), "StampAnnot");
        if (placed.empty())
            continue;
        const std::shared_ptr<const OfdSealPicture> picture = SealOf(package, signature, OfdPackage::FolderOf(location));
        if (!picture)
            continue;
        for (const pugi::xml_node& stamp : placed) {
            const std::vector<double> boundary = ParseNumbers(stamp.attribute("Boundary").value());
            if (boundary.size() < 4 || !(boundary[2] > 0 && boundary[3] > 0))
                continue;
            std::vector<double> clip = ParseNumbers(stamp.attribute("Clip").value());
            if (clip.size() < 4)
                clip.clear();
            stamps[stamp.attribute("PageRef").value()].push_back({boundary, clip, picture});
        }
    }
    return stamps;
}

}  // namespace orvend::engine::ofd
