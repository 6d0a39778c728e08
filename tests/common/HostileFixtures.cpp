#include "common/HostileFixtures.h"

#include <cstdint>
#include <cstdio>

#include "common/PdfBuilder.h"

namespace orvend::test {
namespace {

std::string Stream(const std::string& dictionary, const std::string& data)
{
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

void PutBigEndian(std::string& out, uint32_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// A JBIG2 segment: number, type, no referred-to segments, page 1, data length, data.
std::string Jbig2Segment(uint32_t number, int type, const std::string& data)
{
    std::string segment;
    PutBigEndian(segment, number, 4);
    segment += static_cast<char>(type);
    segment += '\0';
    segment += '\1';
    PutBigEndian(segment, static_cast<uint32_t>(data.size()), 4);
    return segment + data;
}

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const char* const kOnePageTree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

}  // namespace

std::string DeclaredCountPdf(long long declared)
{
    return BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count " + std::to_string(declared) + " >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
}

std::string FormsBombPdf(int levels, int copies, bool wholePage)
{
    std::vector<std::string> objects = {kCatalog, kOnePageTree,
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                                        "/Resources << /XObject << /F 5 0 R >> >> /Contents 4 0 R >>",
                                        Stream("", "/F Do")};
    for (int level = 0; level < levels; ++level) {
        const bool last = level == levels - 1;
        std::string body;
        for (int i = 0; i < copies && !last; ++i)
            body += "/F Do ";
        if (last)
            body = wholePage ? "0 0 612 792 re f" : "0 0 1 1 re f";
        const std::string resources =
            last ? "" : "/Resources << /XObject << /F " + std::to_string(6 + level) + " 0 R >> >>";
        objects.push_back(Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + resources, body));
    }
    return BuildPdf(objects);
}

std::string Jbig2BombPdf()
{
    return Jbig2SlowPdf(65535);
}

std::string LongPathPdf(int segments)
{
    // One zigzag of 200 segments, 3 points apart, drawn again and again in the same place: the
    // picture is that of one zigzag (the nonzero rule), the work that of every segment.
    constexpr int kZigzag = 200;
    std::string content = "0 g\n";
    char line[64];
    for (int done = 0; done < segments;) {
        content += "10 10 m\n";
        for (int i = 1; i <= kZigzag && done < segments; ++i, ++done) {
            std::snprintf(line, sizeof line, "%.2f %d l\n", 10 + 592.0 * i / kZigzag, i % 2 == 1 ? 782 : 10);
            content += line;
        }
    }
    content += "f\n";
    return BuildPdf({kCatalog, kOnePageTree,
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                     Stream("", content)});
}

std::string Jbig2SlowPdf(uint32_t side)
{
    std::string pageInfo;
    for (uint32_t value : {side, side, 0u, 0u})
        PutBigEndian(pageInfo, value, 4);
    pageInfo += std::string(3, '\0');  // flags, striping
    std::string region;
    for (uint32_t value : {side, side, 0u, 0u})
        PutBigEndian(region, value, 4);
    region += '\0';  // combination operator
    // Generic region: template 0 with typical prediction, the usual adaptive pixels, then a few
    // bytes of arithmetic-coded data.
    region += std::string("\x08\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 9) + std::string(8, '\0');
    const std::string data =
        Jbig2Segment(0, 48, pageInfo) + Jbig2Segment(1, 38, region) + Jbig2Segment(2, 49, std::string());
    return BuildPdf({kCatalog, kOnePageTree,
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                     "/Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
                     Stream("", "q 600 0 0 780 6 6 cm /Im0 Do Q"),
                     Stream("/Type /XObject /Subtype /Image /Width 1000 /Height 1000 /BitsPerComponent 1 "
                            "/ColorSpace /DeviceGray /Filter /JBIG2Decode",
                            data)});
}

ScopedWorkBounds::ScopedWorkBounds(int pageMilliseconds, int pageMegabytes, int openMilliseconds, int openMegabytes)
{
    const PD_WorkBounds bounds{pageMilliseconds, pageMegabytes, openMilliseconds, openMegabytes};
    PDSDK_SetWorkBounds(&bounds);
}

ScopedWorkBounds::~ScopedWorkBounds()
{
    PDSDK_SetWorkBounds(nullptr);
}

}  // namespace orvend::test
