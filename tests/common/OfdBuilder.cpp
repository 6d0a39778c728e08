#include "common/OfdBuilder.h"

#include <zip.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

namespace orvend::test {
namespace {

const char* const kNamespace = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

std::string OfdXml(const OfdSpec& spec)
{
    const std::string signatures =
        spec.signatures.empty() ? std::string() : "<ofd:Signatures>" + spec.signatures + "</ofd:Signatures>";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + kNamespace +
        " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>test</ofd:DocID></ofd:DocInfo>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>" + signatures + "</ofd:DocBody></ofd:OFD>";
}

// A DER item: tag, definite length, contents.
std::string Der(unsigned char tag, const std::string& contents)
{
    std::string out(1, char(tag));
    const size_t size = contents.size();
    if (size < 0x80) {
        out += char(size);
    } else {
        std::string digits;
        for (size_t rest = size; rest > 0; rest >>= 8)
            digits.insert(digits.begin(), char(rest & 0xFF));
        out += char(0x80 | digits.size());
        out += digits;
    }
    return out + contents;
}

std::string DocumentXml(const OfdSpec& spec)
{
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document ") + kNamespace +
        "><ofd:CommonData><ofd:MaxUnitID>1000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>" + spec.box +
        "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData><ofd:Pages>";
    for (size_t i = 0; i < spec.pages.size(); ++i)
        xml += "<ofd:Page ID=\"" + std::to_string(100 + i) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) + "/Content.xml\"/>";
    xml += "</ofd:Pages><ofd:Annotations>Annots/Annotations.xml</ofd:Annotations></ofd:Document>";
    return xml;
}

std::string PageXml(const OfdPageSpec& page)
{
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + kNamespace + ">";
    if (!page.box.empty())
        xml += "<ofd:Area><ofd:PhysicalBox>" + page.box + "</ofd:PhysicalBox></ofd:Area>";
    return xml + "<ofd:Content><ofd:Layer ID=\"1\">" + page.layer + "</ofd:Layer></ofd:Content></ofd:Page>";
}

std::string AnnotationsXml(const OfdSpec& spec)
{
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") + kNamespace + ">";
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        if (!spec.pages[i].annotations.empty())
            xml += "<ofd:Page PageID=\"" + std::to_string(100 + i) + "\"><ofd:FileLoc>Page_" + std::to_string(i) +
                "/Annotation.xml</ofd:FileLoc></ofd:Page>";
    }
    return xml + "</ofd:Annotations>";
}

void PutUint32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

void PngChunk(std::string& out, const char* type, const std::string& data)
{
    PutUint32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutUint32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        zip_source_begin_write(source);
        zip_source_write(source, bytes.data(), bytes.size());
        zip_source_commit_write(source);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

bool WriteOfd(const std::string& path, const OfdSpec& spec)
{
    std::vector<std::pair<std::string, std::string>> entries = {
        {"OFD.xml", OfdXml(spec)},
        {"Doc_0/Document.xml", DocumentXml(spec)},
        {"Doc_0/PublicRes.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") + kNamespace +
             " BaseLoc=\"Res\">" + spec.resources + "</ofd:Res>"},
        {"Doc_0/Annots/Annotations.xml", AnnotationsXml(spec)},
    };
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        entries.emplace_back("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", PageXml(spec.pages[i]));
        if (!spec.pages[i].annotations.empty())
            entries.emplace_back("Doc_0/Annots/Page_" + std::to_string(i) + "/Annotation.xml",
                                 std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot ") + kNamespace +
                                     ">" + spec.pages[i].annotations + "</ofd:PageAnnot>");
    }
    for (const auto& [location, bytes] : spec.files)
        entries.emplace_back(location, bytes);
    return WriteZip(path, entries);
}

std::string SealDer(const std::string& type, const std::string& picture)
{
    const std::string header = Der(0x30, Der(0x16, "ES") + Der(0x02, std::string(1, '\x04')) + Der(0x16, "test"));
    const std::string info = Der(0x30, Der(0x16, type) + Der(0x04, picture) + Der(0x02, "\x28") + Der(0x02, "\x28"));
    return Der(0x30, Der(0x30, header + Der(0x16, "seal-1") + info));
}

std::string TwoBandPng(int width, int height, unsigned top, unsigned bottom)
{
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        const unsigned colour = y < height / 2 ? top : bottom;
        for (int x = 0; x < width; ++x) {
            raw += char((colour >> 16) & 0xFF);
            raw += char((colour >> 8) & 0xFF);
            raw += char(colour & 0xFF);
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutUint32(header, uint32_t(width));
    PutUint32(header, uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", "");
    return png;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace orvend::test
