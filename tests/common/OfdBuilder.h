#pragma once
// Writes OFD packages for the tests: the package parts (OFD.xml, Document.xml, resources, pages,
// annotations) from a small description, plus raw zip archives for hostile cases.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvend::test {

struct OfdPageSpec {
    std::string layer;  // the graphic units of the page's one layer (XML, prefix "ofd:")
    std::string box;  // the page's own PhysicalBox, "" for the document's
    std::string annotations;  // <ofd:Annot> elements of the page, "" for none
};

struct OfdSpec {
    std::string box = "0 0 210 297";  // the document's PhysicalBox (millimetres)
    std::string resources;  // children of the public <ofd:Res> (BaseLoc "Res")
    std::map<std::string, std::string> files;  // more parts: location in the package -> bytes
    std::vector<OfdPageSpec> pages;
    std::string signatures;  // the signature list OFD.xml names ("" for none); its parts go in files
};

// Writes the package; false when the archive cannot be written.
bool WriteOfd(const std::string& path, const OfdSpec& spec);

// Writes a zip archive of the given entries as they are (names unchecked).
bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// A PNG of width × height pixels whose top half is `top` and bottom half `bottom` (0xRRGGBB).
std::string TwoBandPng(int width, int height, unsigned top, unsigned bottom);

// A seal as DER, the way an electronic seal holds its picture: the picture information (type,
// bytes, width and height in millimetres) inside the seal's SEQUENCE, after its header.
std::string SealDer(const std::string& type, const std::string& picture);

// The bytes of a file ("" when unreadable).
std::string ReadBytes(const std::string& path);

}  // namespace orvend::test
