#pragma once
// Internal to the engine: the electronic seals of an OFD document. OFD.xml names the document's
// signature list; each signature's SignedInfo places its seal on pages (StampAnnot: PageRef, the
// Boundary in page millimetres, an optional Clip within it) and holds the seal, a DER structure
// (the seal file named by Seal/BaseLoc, else the signed value, which carries the seal too) whose
// picture information is a type ("ofd", "png", "jpg", "bmp", "gif" …) followed by the picture's
// bytes. Signatures are not verified: only where the seal is drawn is read.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvend::engine::ofd {

class OfdPackage;

struct OfdSealPicture {
    std::string type;  // lower case: "ofd" is a package of its own, the others pictures
    std::string bytes;
};

struct OfdStamp {
    std::vector<double> boundary;  // x, y, width, height on the page
    std::vector<double> clip;  // x, y, width, height within the boundary; empty: all of it
    std::shared_ptr<const OfdSealPicture> picture;  // shared by the stamps of one signature
};

// The stamps of the document, by the ID of the page they are on. signatures: the location of the
// signature list as OFD.xml names it ("" for none). Missing or malformed parts are left out; an
// unsafe location throws OfdError.
std::map<std::string, std::vector<OfdStamp>> ReadStamps(OfdPackage& package, const std::string& signatures);

// The picture information of a seal in DER bytes; false when it holds none.
bool FindSealPicture(const std::string& der, OfdSealPicture* picture);

}  // namespace orvend::engine::ofd
