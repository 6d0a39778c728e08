#include "conversion/tools/PageImageWriter.h"

#include <gif_lib.h>

#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>
#include <vector>

#include "engine/PDSDK_ImageFiles.h"
#include "services/NewFileMode.h"

QString CPageImageWriter::Extension(int format)
{
    switch (format) {
    case Bmp: return QStringLiteral(".bmp");
    case Jpeg: return QStringLiteral(".jpg");
    case Tiff: return QStringLiteral(".tiff");
    case Gif: return QStringLiteral(".gif");
    default: return QStringLiteral(".png");
    }
}

bool CPageImageWriter::Write(const uint8_t* rgb, int width, int height, int dpi, const QString& path, int format)
{
    if (!rgb || width < 1 || height < 1)
        return false;
    // MuPDF's writer encodes as mutool does, band by band from the rows: no converted copy of the
    // page and no second pass over it, which Qt's writer took.
    if (format == Png || format < Bmp || format > Gif) {
        return WriteThroughPartFile(path, [&](const QString& partial) {
            return PDSDK_SaveRgbAsPng(rgb, width, height, dpi, QFile::encodeName(partial).constData()) == 0;
        });
    }
    // The rows are Qt's RGB888 byte for byte: wrapped, not copied.
    const QImage image(rgb, width, height, qsizetype(width) * 3, QImage::Format_RGB888);
    return format == Gif ? WriteGif(image, path) : WriteWithQt(image, path, format);
}

bool CPageImageWriter::WriteWithQt(const QImage& image, const QString& path, int format)
{
    static const char* const kQtFormats[] = {"bmp", "jpeg", "png", "tiff"};
    const char* qtFormat = kQtFormats[format];
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, qtFormat);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CPageImageWriter::WriteGif(const QImage& image, const QString& path)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    const QList<QRgb> table = indexed.colorTable();
    if (indexed.isNull() || table.isEmpty())
        return false;
    int size = 2;
    while (size < table.size())
        size *= 2;
    std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colours[size_t(i)] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};

    return WriteThroughPartFile(path, [&](const QString& partial) {
        int error = 0;
        GifFileType* gif = EGifOpenFileName(QFile::encodeName(partial).constData(), false, &error);
        if (!gif)
            return false;
        ColorMapObject* map = GifMakeMapObject(size, colours.data());
        bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < indexed.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
        GifFreeMapObject(map);
        return EGifCloseFile(gif, &error) == GIF_OK && ok;
    });
}

bool CPageImageWriter::WriteThroughPartFile(const QString& path, const std::function<bool(const QString&)>& write)
{
    const QString partial = path + QStringLiteral(".part");
    // giflib makes its file for the owner alone; the picture gets the mode of the file it
    // replaces, or a new file's. rename replaces an earlier file of that name in one step.
    const bool ok = write(partial) && GiveNewFileMode(partial, path) &&
        std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        QFile::remove(partial);
    return ok;
}
