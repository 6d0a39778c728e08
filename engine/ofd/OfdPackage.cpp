#include "engine/ofd/OfdPackage.h"

#include <zip.h>

#include <utility>
#include <vector>

#include "engine/IPD_OfdConverter.h"

namespace orvend::engine::ofd {
namespace {

// Splits at "/" (and "\", which some writers use), dropping empty and "." segments.
std::vector<std::string> Segments(const std::string& path)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : path + "/") {
        if (c == '/' || c == '\\') {
            if (!current.empty() && current != ".")
                out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

bool NameLeavesPackage(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return true;
    for (const std::string& segment : Segments(name)) {
        if (segment == "..")
            return true;
    }
    return false;
}

}  // namespace

OfdPackage::OfdPackage(const std::string& path)
{
    int error = 0;
    m_archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    Checked();
}

OfdPackage::OfdPackage(InMemory package) : m_bytes(std::move(package.bytes))
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    Checked();
}

void OfdPackage::Checked()
{
    if (!m_archive)
        throw OfdError(PD_OFD_CANNOT_OPEN, "cannot open the package as a zip archive");
    try {
        CheckEntries();
    } catch (...) {
        zip_discard(m_archive);
        m_archive = nullptr;
        throw;
    }
}

OfdPackage::~OfdPackage()
{
    if (m_archive)
        zip_discard(m_archive);
}

void OfdPackage::CheckEntries()
{
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    if (count < 0 || count > kMaxEntries)
        throw OfdError(PD_OFD_UNSAFE, "the package holds too many entries");
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || NameLeavesPackage(name))
            throw OfdError(PD_OFD_UNSAFE, std::string("entry name leaves the package: ") + (name ? name : "?"));
    }
}

int64_t OfdPackage::Locate(const std::string& location) const
{
    const zip_int64_t exact = zip_name_locate(m_archive, location.c_str(), 0);
    return exact >= 0 ? exact : zip_name_locate(m_archive, location.c_str(), ZIP_FL_NOCASE);
}

bool OfdPackage::Has(const std::string& location) const
{
    return Locate(location) >= 0;
}

std::string OfdPackage::Read(const std::string& location)
{
    const zip_int64_t index = Locate(location);
    if (index < 0)
        throw OfdError(PD_OFD_DAMAGED, "missing part: " + location);
    zip_stat_t stat;
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0)
        throw OfdError(PD_OFD_DAMAGED, "unreadable part: " + location);
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxEntryBytes)
        throw OfdError(PD_OFD_UNSAFE, "part too large: " + location);
    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        throw OfdError(PD_OFD_DAMAGED, "unreadable part: " + location);
    // The size in the directory may lie: the bound holds for what actually inflates.
    std::string bytes;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, size_t(got));
        m_inflated += uint64_t(got);
        if (bytes.size() > kMaxEntryBytes || m_inflated > kMaxTotalBytes) {
            zip_fclose(file);
            throw OfdError(PD_OFD_UNSAFE, "part inflates beyond the limits: " + location);
        }
    }
    zip_fclose(file);
    if (got < 0)
        throw OfdError(PD_OFD_DAMAGED, "damaged part: " + location);
    return bytes;
}

std::string OfdPackage::Resolve(const std::string& folder, const std::string& location)
{
    const bool absolute = !location.empty() && (location[0] == '/' || location[0] == '\\');
    std::vector<std::string> parts = absolute ? std::vector<std::string>{} : Segments(folder);
    for (const std::string& segment : Segments(location)) {
        if (segment == "..") {
            if (parts.empty())
                throw OfdError(PD_OFD_UNSAFE, "location leaves the package: " + location);
            parts.pop_back();
        } else {
            parts.push_back(segment);
        }
    }
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : "/") + part;
    return out;
}

std::string OfdPackage::FolderOf(const std::string& location)
{
    const size_t slash = location.find_last_of('/');
    return slash == std::string::npos ? std::string() : location.substr(0, slash);
}

}  // namespace orvend::engine::ofd
