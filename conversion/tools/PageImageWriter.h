#pragma once
// Writes one page picture, drawn as R, G, B bytes (IPD_RenderContext::RenderRgb), as an image
// file. PNG goes through the engine (MuPDF's PNG writer, straight from the drawn rows); BMP, JPEG
// and TIFF through Qt's image writers (TIFF through the qtiff plugin of
// qt6-image-formats-plugins); GIF, which Qt only reads, through giflib, with the colours reduced
// to a palette of 256 by Qt.
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class CPageImageWriter {
public:
    enum Format { Bmp = 0, Jpeg = 1, Png = 2, Tiff = 3, Gif = 4 };

    // The file extension of a format, with its dot (".bmp", ".jpg", ".png", ".tiff", ".gif").
    static QString Extension(int format);
    // Writes the page's width × height pixels (rows of width × 3 bytes, drawn at dpi) to path in
    // the format through a temporary file beside it; false when it could not be written.
    static bool Write(const uint8_t* rgb, int width, int height, int dpi, const QString& path, int format);

private:
    static bool WriteWithQt(const QImage& image, const QString& path, int format);
    static bool WriteGif(const QImage& image, const QString& path);
    // Runs write on "<path>.part" and moves that file to path when it succeeded (with the mode a
    // new file at path gets); removes it when not.
    static bool WriteThroughPartFile(const QString& path, const std::function<bool(const QString& partial)>& write);
};
