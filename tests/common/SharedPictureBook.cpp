#include "common/SharedPictureBook.h"

#include <cstdint>

#include "common/PdfBuilder.h"

namespace orvend::test {

std::string SharedPictureBook()
{
    std::string picture;
    uint32_t seed = 12345;
    for (int i = 0; i < 100 * 100 * 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        picture += static_cast<char>(seed >> 24);
    }
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    auto page = [](int contents, const std::string& extra) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources 6 0 R /Contents " +
               std::to_string(contents) + " 0 R" + extra + " >>";
    };
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                     page(8, " /Annots [11 0 R]"), page(9, ""), page(10, ""), "<< /XObject << /Im 7 0 R >> >>",
                     stream("/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8",
                            picture),
                     stream("", "q 100 0 0 50 10 10 cm /Im Do Q 0 0 1 rg 10 70 20 20 re f"),
                     stream("", "q 100 0 0 50 20 10 cm /Im Do Q 0 1 0 rg 10 70 20 20 re f"),
                     stream("", "q 100 0 0 50 30 10 cm /Im Do Q 1 0 0 rg 10 70 20 20 re f"),
                     "<< /Type /Annot /Subtype /Square /Rect [150 100 250 150] /C [1 0 0] /P 3 0 R "
                     "/AP << /N 12 0 R >> >>",
                     stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "1 0 0 RG 4 w 2 2 96 46 re S")});
}

}  // namespace orvend::test
