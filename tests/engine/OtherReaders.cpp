#include "tests/engine/OtherReaders.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace orvend::test {
namespace {

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The next number of a PGM header, past white space and comments (Ghostscript writes one).
int HeaderNumber(std::istream& in)
{
    for (int c = in.peek(); in && (std::isspace(c) || c == '#'); c = in.peek()) {
        if (c == '#')
            in.ignore(1 << 16, '\n');
        else
            in.get();
    }
    int value = -1;
    in >> value;
    return value;
}

// A binary PGM (P5, maximum 255) as the three tools write it.
GreyRaster ReadPgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    const int width = HeaderNumber(in);
    const int height = HeaderNumber(in);
    const int maximum = HeaderNumber(in);
    in.get();
    GreyRaster raster;
    if (!in || magic[0] != 'P' || magic[1] != '5' || maximum != 255 || width <= 0 || height <= 0)
        return raster;
    raster.pixels.resize(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(raster.pixels.data()), static_cast<std::streamsize>(raster.pixels.size()));
    if (!in)
        return GreyRaster{};
    raster.width = width;
    raster.height = height;
    return raster;
}

}  // namespace

const char* ReaderName(Reader reader)
{
    switch (reader) {
    case Reader::MuPdf: return "mutool";
    case Reader::Poppler: return "pdftoppm";
    case Reader::Ghostscript: return "gs";
    }
    return "?";
}

GreyRaster DrawFirstPage(Reader reader, const std::string& path, int dpi)
{
    const std::string out = path + "." + ReaderName(reader) + ".pgm";
    const std::string resolution = std::to_string(dpi);
    std::string command;
    switch (reader) {
    case Reader::MuPdf:
        command = "mutool draw -q -r " + resolution + " -c gray -o " + ShellQuoted(out) + " " + ShellQuoted(path) + " 1";
        break;
    case Reader::Poppler: {
        const std::string base = out.substr(0, out.size() - 4);
        command = "pdftoppm -r " + resolution + " -gray -f 1 -l 1 -singlefile " + ShellQuoted(path) + " " + ShellQuoted(base);
        break;
    }
    case Reader::Ghostscript:
        command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + resolution +
                  " -dFirstPage=1 -dLastPage=1 -sOutputFile=" + ShellQuoted(out) + " " + ShellQuoted(path);
        break;
    }
    std::remove(out.c_str());
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return GreyRaster{};
    return ReadPgm(out);
}

double DarkShare(const GreyRaster& raster, int left, int top, int right, int bottom)
{
    int dark = 0;
    int all = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, raster.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, raster.width); ++x) {
            ++all;
            dark += raster.pixels[static_cast<size_t>(y) * raster.width + x] < 128;
        }
    }
    return all ? static_cast<double>(dark) / all : 0.0;
}

}  // namespace orvend::test
