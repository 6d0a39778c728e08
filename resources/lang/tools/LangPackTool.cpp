// Build tool: enciphers a plain language file (XML) into the form the program reads.
//   orvend-langpack <source.xml> <output.xml>
// The source must parse as XML; the output is its bytes under RC4 with the program's default
// language-file key. The output is written through a temporary file and a rename.
#include "services/LangFileKey.h"
#include "engine/EngineRef.h"
#include "engine/IPD_XmlElement.h"
#include "engine/PDSDK_Crypto.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool ReadAll(const char* path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool ParsesAsXml(const std::vector<unsigned char>& bytes)
{
    return EngineRef<IPD_XmlElement>(PDSDK_ParseXmlFromBuf(bytes.data(), static_cast<int>(bytes.size()))) != nullptr;
}

bool WriteAtomically(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.xml> <output.xml>\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> bytes;
    if (!ReadAll(argv[1], bytes) || bytes.empty()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!ParsesAsXml(bytes)) {
        std::fprintf(stderr, "%s: %s is not well-formed XML\n", argv[0], argv[1]);
        return 1;
    }
    if (PDSDK_ArcFourCryptBlock(bytes.data(), static_cast<int>(bytes.size()), kDefaultLangFileKey,
                                kDefaultLangFileKeyLength) != 0) {
        std::fprintf(stderr, "%s: enciphering failed\n", argv[0]);
        return 1;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ignored);
    if (!WriteAtomically(argv[2], bytes)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
