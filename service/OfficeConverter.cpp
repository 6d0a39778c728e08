#include "service/OfficeConverter.h"

#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Document.h"
#include "engine/PDSDK.h"
#include "service/ChildProgram.h"
#include "service/PptxFinish.h"
#include "service/WorkFolder.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace OfficeConverter {

namespace {

struct Route {
    const char* key;
    std::set<std::string> inputs; // extensions taken, lower case
    const char* filter;           // LibreOffice's import filter, or nullptr for its own choice
    const char* result;           // --convert-to target and result extension
};

const Route kRoutes[] = {
    {"word-to-pdf", {"doc", "docx", "odt", "rtf", "wps"}, nullptr, "pdf"},
    {"excel-to-pdf", {"xls", "xlsx", "ods", "csv", "et"}, nullptr, "pdf"},
    {"ppt-to-pdf", {"ppt", "pptx", "odp", "dps"}, nullptr, "pdf"},
    {"pdf-to-ppt", {"pdf"}, "impress_pdf_import", "pptx"},
};

// A file URL for LibreOffice's -env option: the path percent-encoded.
std::string FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// Whether the file's first bytes are those of the format its extension names, where that format
// has a signature: LibreOffice reads a damaged document as plain text and would hand back a PDF
// of its bytes.
bool LooksLike(const std::string& path, const std::string& extension) {
    static const std::set<std::string> zipped = {"docx", "xlsx", "pptx", "odt", "ods", "odp"};
    static const std::set<std::string> compound = {"doc", "xls", "ppt", "wps", "et", "dps"};
    std::ifstream in(path, std::ios::binary);
    char head[1024] = {};
    in.read(head, sizeof head);
    std::string start(head, static_cast<size_t>(in.gcount()));
    if (zipped.count(extension)) return start.rfind("PK\x03\x04", 0) == 0;
    if (compound.count(extension)) return start.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0;
    if (extension == "rtf") return start.rfind("{\\rtf", 0) == 0;
    if (extension == "pdf") return start.find("%PDF-") != std::string::npos;
    return true;
}

// Writes the PDF at input to source for LibreOffice: an encrypted one (opened without a password,
// as its readers open it) written again without encryption, as LibreOffice's import opens none.
// Returns 0 when written, 1 when the file is to be copied as it is, or the exit status of a
// failure (2 or 3) with error set.
int WriteReadablePdf(const std::string& input, const std::string& source, std::string& error) {
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document) return error = "the PDF engine could not start", 3;
    const int status = document->Load(input.c_str(), 0);
    if (status == PD_LOAD_PASSWORD) return error = "the PDF is protected by a password", 2;
    if (status != PD_LOAD_OK) return error = "the file is no readable PDF", 2;
    if (!document->IsEncrypted()) return 1;
    IPD_Creator* creator = PDSDK_NewCreator();
    bool written = creator && creator->Attach(document.get(), 0) == 0;
    if (written) creator->ClearSecurity();
    written = written && creator->Save(source.c_str(), nullptr, nullptr) == PD_SAVE_OK;
    if (creator) creator->Release();
    return written ? 0 : (error = "the PDF could not be prepared for the office converter", 3);
}

const Route* Find(const std::string& operateType) {
    for (const auto& route : kRoutes)
        if (operateType == route.key) return &route;
    return nullptr;
}

} // namespace

bool Handles(const std::string& operateType, std::string* resultExtension) {
    const Route* route = Find(operateType);
    if (route && resultExtension) *resultExtension = route->result;
    return route != nullptr;
}

bool Installed() { return !ChildProgram::Find("soffice").empty(); }

int Run(const std::string& operateType, const std::string& input, const std::string& extension,
        const std::string& output, bool isolate, std::string& error) {
    const Route* route = Find(operateType);
    if (!route) return error = "this service cannot convert " + operateType, 2;
    if (!route->inputs.count(extension))
        return error = operateType + " does not take ." + (extension.empty() ? std::string("(none)") : extension) + " files", 2;
    if (!LooksLike(input, extension)) return error = "the file is no readable ." + extension + " document", 2;
    std::string soffice = ChildProgram::Find("soffice");
    if (soffice.empty()) return error = "this service has no office converter (LibreOffice is not installed)", 2;
    WorkFolder work(output);
    if (!work.Made()) return error = "no working folder for the conversion", 3;
    // The file goes under a name of ours: the stored name has no extension, and LibreOffice
    // picks its reader by it.
    std::string source = work.Path() + "/document." + extension;
    std::error_code failed;
    const int prepared = extension == "pdf" ? WriteReadablePdf(input, source, error) : 1;
    if (prepared > 1) return prepared;
    if (prepared == 1) std::filesystem::copy_file(input, source, failed);
    if (failed) return error = "the upload could not be read", 3;
    std::vector<std::string> argv = {soffice, "-env:UserInstallation=" + FileUrl(work.Path() + "/profile"), "--headless",
                                     "--norestore", "--nologo", "--nolockcheck"};
    if (route->filter) argv.push_back(std::string("--infilter=") + route->filter);
    argv.insert(argv.end(), {"--convert-to", route->result, "--outdir", work.Path() + "/out", source});
    if (!ChildProgram::Run(argv, work.Path(), isolate, error)) return 4;
    std::string result = work.Path() + "/out/document." + route->result;
    if (!std::filesystem::is_regular_file(result, failed) || std::filesystem::file_size(result, failed) == 0)
        return error = "LibreOffice could not convert the file", 4;
    // Impress's import names the PDF's faces and drops soft masks; the presentation is mended here.
    if (std::string(route->key) == "pdf-to-ppt" && !PptxFinish::Run(source, result, work.Path() + "/pictures", error))
        return 3;
    std::filesystem::rename(result, output, failed);
    if (failed) return error = "the result could not be written", 3;
    return 0;
}

} // namespace OfficeConverter
