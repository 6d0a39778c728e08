/*
 * Makes small PDF files whose pages can be told apart by colour, and gives the tests their engine
 * and skin folder. WriteIconPdf paints page i in IconPageColor(i), and IsColour later recognises
 * that colour in a rendered image.
 */
#include "TestIconFiles.h"

#include "common/PdfBuilder.h"
#include "engine/PDSDK.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <vector>

namespace orvend::test {

QColor IconPageColor(int pageIndex)
{
    static const QColor colours[] = {Qt::red,     Qt::green, Qt::blue,    Qt::yellow,
                                     Qt::magenta, Qt::cyan,  Qt::darkRed, Qt::darkGreen};
    // The colours repeat after eight pages, so page 8 is red like page 0. The index must not be
    // negative.
    return colours[pageIndex % 8];
}

bool IsColour(const QImage& image, QColor colour)
{
    // Only the centre pixel counts, with a difference of up to 7 allowed per channel for
    // rendering. The image must not be empty.
    const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return std::abs(qRed(pixel) - colour.red()) < 8 && std::abs(qGreen(pixel) - colour.green()) < 8 &&
        std::abs(qBlue(pixel) - colour.blue()) < 8;
}

namespace {

QByteArray ColourOperator(const QColor& colour)
{
    // PDF takes colour parts from 0 to 1, so red becomes "1.000 0.000 0.000 rg ".
    return QByteArray::number(colour.redF(), 'f', 3) + ' ' + QByteArray::number(colour.greenF(), 'f', 3) + ' ' +
        QByteArray::number(colour.blueF(), 'f', 3) + " rg ";
}

}  // namespace

bool WriteIconPdf(const QString& path, int pageCount, bool fullPage)
{
    // Objects: 1 catalog, 2 page tree, then a page and its content stream for every page.
    std::vector<QByteArray> objects;
    QByteArray kids;
    // Page i is object 3 + 2i and its content 4 + 2i, so three pages give 3, 5 and 7 here. The
    // order of the push_back calls below must match these numbers.
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
    for (int i = 0; i < pageCount; ++i) {
        // Both shapes cover the middle of the 24-point page, so a check of the centre works for
        // either.
        const QByteArray content = ColourOperator(IconPageColor(i)) + (fullPage ? "0 0 24 24 re f" : "6 6 12 12 re f");
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 24 24] /Contents " +
                          QByteArray::number(4 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    std::vector<std::string> bodies;
    for (const QByteArray& object : objects)
        bodies.push_back(object.toStdString());
    return orvend::test::WritePdf(QFile::encodeName(path).toStdString(), bodies);
}

bool EncryptWithQpdf(const QString& input, const QString& output)
{
    QProcess qpdf;
    qpdf.start("qpdf", {"--encrypt", "user", "owner", "256", "--", input, output});
    // False also covers a qpdf that can't be started or needs over 30 seconds. Its exit code for
    // mere warnings isn't 0 and counts as failure too.
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

QString BuiltSkinDir()
{
    return QStringLiteral(ORVEND_BINARY_DIR "/share/orvendpdf/Skins/");
}

void LoadEngineOnce()
{
    // Suites can each call this without loading the engine twice.
    if (!PDF_IsSDKLoaded())
        PDF_LoadSDK(nullptr);
}

}  // namespace orvend::test
