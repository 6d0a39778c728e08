#pragma once
// Writes one page picture as an image file. BMP, JPEG, PNG and TIFF go through Qt's image
// writers (TIFF through the qtiff plugin of qt6-image-formats-plugins); GIF, which Qt only reads,
// through giflib, with the colours reduced to a palette of 256 by Qt.
#include <QImage>
#include <QString>

class CPageImageWriter {
public:
    enum Format { Bmp = 0, Jpeg = 1, Png = 2, Tiff = 3, Gif = 4 };

    // The file extension of a format, with its dot (".bmp", ".jpg", ".png", ".tiff", ".gif").
    static QString Extension(int format);
    // Writes the image to path through a temporary file beside it; false when it could not be written.
    static bool Write(const QImage& image, const QString& path, int format);

private:
    static bool WriteGif(const QImage& image, const QString& path);
};
