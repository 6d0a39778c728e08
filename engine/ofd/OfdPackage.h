#pragma once
// Internal to the engine: an OFD package, a zip archive read in place. Parts are named by their
// location in the package; the archive is checked once when it is opened (no entry may leave the
// package or claim more than the limits) and every read is bounded again while it inflates.
#include <cstdint>
#include <stdexcept>
#include <string>

struct zip;

namespace orvend::engine::ofd {

// A failure that ends the conversion with a result code and a short account.
class OfdError : public std::runtime_error {
public:
    OfdError(int code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

class OfdPackage {
public:
    // Limits of what one package may make us inflate.
    static constexpr uint64_t kMaxEntryBytes = 256ull << 20;
    static constexpr uint64_t kMaxTotalBytes = 1ull << 30;
    static constexpr int64_t kMaxEntries = 100000;

    // Throws OfdError (PD_OFD_CANNOT_OPEN, PD_OFD_UNSAFE).
    explicit OfdPackage(const std::string& path);
    // A package held in memory, as an electronic seal carries its picture; the bytes are kept.
    struct InMemory {
        std::string bytes;
    };
    explicit OfdPackage(InMemory package);
    ~OfdPackage();
    OfdPackage(const OfdPackage&) = delete;
    OfdPackage& operator=(const OfdPackage&) = delete;

    // A part is found by its exact name, or else by the same name in another letter case:
    // packages made on Windows name "TPLS/Tpl_0.xml" what the archive holds as "Tpls/Tpl_0.xml".
    bool Has(const std::string& location) const;
    // The bytes of a part; throws OfdError (PD_OFD_DAMAGED when missing, PD_OFD_UNSAFE when too big).
    std::string Read(const std::string& location);

    // A location as the package names it: "/Doc_0/Pages/Page_0/Content.xml" and
    // "Pages/Page_0/Content.xml" from the folder "Doc_0" both give "Doc_0/Pages/Page_0/Content.xml".
    // Throws OfdError (PD_OFD_UNSAFE) for a location that climbs out of the package.
    static std::string Resolve(const std::string& folder, const std::string& location);
    // The folder of a part ("Doc_0/Document.xml" gives "Doc_0").
    static std::string FolderOf(const std::string& location);

private:
    void CheckEntries();
    // The archive index of a part, or -1.
    int64_t Locate(const std::string& location) const;

    void Checked();

    std::string m_bytes;  // an in-memory package's archive, which libzip reads in place
    zip* m_archive = nullptr;
    uint64_t m_inflated = 0;
};

}  // namespace orvend::engine::ofd
