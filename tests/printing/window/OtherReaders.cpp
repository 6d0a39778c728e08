#include "tests/printing/window/OtherReaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace printtest {
namespace {

// Runs a program to its end (no time limit: the machine may be loaded); its standard output, or
// a null array when it could not run or failed.
QByteArray Run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return {};
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return output.isNull() ? QByteArray("") : output;
}

QImage Opaque(const QImage& image)
{
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QImage Blurred(const QImage& image, int width, int height)
{
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    const QRgb p = image.pixel(px, py);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++n;
                }
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    return out;
}

bool Dark(QRgb p)
{
    return qRed(p) < 160 || qGreen(p) < 160 || qBlue(p) < 160;
}

// A two-column paper in groff's ms macros: a title, an abstract with the characters that broke
// (braces, # $ % &), sections over two pages.
const char kPaper[] = R"MS(.TL
Measured Sheets of a Two Column Paper
.AU
A. Writer
.AB
The abstract holds braces {like these}, symbols # $ % & and plain words.
.AE
.2C
.NH
Introduction
.PP
The quick brown fox jumps over the lazy dog while seventeen zebras graze quietly.
Printers read every glyph of this paragraph exactly as the document draws it.
.PP
A second paragraph carries numbers 0123456789 and the words alpha beta gamma delta.
.NH
Method
.PP
Lanterns, copper kettles and woollen blankets were counted twice by careful clerks.
.bp
.NH
Results
.PP
On the second page the text continues with hexagons, meadows and silver spoons.
.PP
Every reader must find these words in this order on the printed sheet.
)MS";

// The same report in three faces, as an office user writes it: Liberation Serif (TrueType),
// Latin Modern Roman and Chinese in WenQuanYi Micro Hei.
const char kReport[] = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Latin Modern Roman" svg:font-family="'Latin Modern Roman'"/>
<style:font-face style:name="WenQuanYi Micro Hei" svg:font-family="'WenQuanYi Micro Hei'"/>
</office:font-face-decls>
<office:automatic-styles>
<style:style style:name="TT" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="14pt"/></style:style>
<style:style style:name="LM" style:family="paragraph"><style:text-properties style:font-name="Latin Modern Roman" fo:font-size="14pt"/></style:style>
<style:style style:name="ZH" style:family="paragraph"><style:text-properties style:font-name="WenQuanYi Micro Hei" style:font-name-asian="WenQuanYi Micro Hei" fo:font-size="14pt" style:font-size-asian="14pt"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="TT">Quarterly report with braces {and} symbols # $ % &amp; in a serif face.</text:p>
<text:p text:style-name="TT">Harvest figures rose sharply during autumn, and the mills ran late.</text:p>
<text:p text:style-name="LM">Latin Modern paragraph: orchards, rivers and quiet villages.</text:p>
<text:p text:style-name="ZH">中文段落：打印机应该正确显示这些汉字。</text:p>
</office:text></office:body></office:document>
)XML";

const char kCard[] = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="595" height="842" viewBox="0 0 595 842">
<text x="60" y="100" font-family="WenQuanYi Micro Hei" font-size="24">中文标题：打印测试</text>
<text x="60" y="160" font-family="WenQuanYi Micro Hei" font-size="16">Sans line with braces {x} and symbols # $ % &amp;</text>
<text x="60" y="200" font-family="WenQuanYi Micro Hei" font-size="16">Cairo draws orchards and rivers.</text>
</svg>
)SVG";

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString Written(const QString& path, const QByteArray& bytes)
{
    return !bytes.isNull() && WriteFile(path, bytes) ? path : QString();
}

}  // namespace

QImage GhostscriptPage(const QString& path, int index, int dpi)
{
    const QByteArray png = Run(QStringLiteral("gs"),
                               {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
                                QStringLiteral("-dTextAlphaBits=4"), QStringLiteral("-dGraphicsAlphaBits=4"),
                                QStringLiteral("-r%1").arg(dpi), QStringLiteral("-dFirstPage=%1").arg(index + 1),
                                QStringLiteral("-dLastPage=%1").arg(index + 1), QStringLiteral("-sOutputFile=-"),
                                path});
    return Opaque(QImage::fromData(png, "PNG"));
}

QImage PopplerPage(const QString& path, int index, int dpi)
{
    const QByteArray png = Run(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                QStringLiteral("-f"), QString::number(index + 1), QStringLiteral("-l"),
                                QString::number(index + 1), QStringLiteral("-singlefile"), path});
    return Opaque(QImage::fromData(png, "PNG"));
}

QStringList PopplerWords(const QString& path, int index)
{
    const QByteArray text =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(index + 1), QStringLiteral("-l"),
                                          QString::number(index + 1), path, QStringLiteral("-")});
    return QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

int PopplerPageCount(const QString& path)
{
    const QByteArray info = Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

double InkMismatch(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return 1;
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    const QImage p = Blurred(a, width, height);
    const QImage q = Blurred(b, width, height);
    int ink = 0;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb u = p.pixel(x, y), v = q.pixel(x, y);
            if (!Dark(u) && !Dark(v))
                continue;
            ++ink;
            if (std::abs(qRed(u) - qRed(v)) > 64 || std::abs(qGreen(u) - qGreen(v)) > 64 ||
                std::abs(qBlue(u) - qBlue(v)) > 64)
                ++differing;
        }
    return ink == 0 ? 0 : static_cast<double>(differing) / ink;
}

QString TypesetWithGroffPdf(const QString& folder)
{
    // -P-e: gropdf embeds the fonts, as a paper sent to others does.
    return Written(folder + QStringLiteral("/paper-type1.pdf"),
                   Run(QStringLiteral("groff"),
                       {QStringLiteral("-ms"), QStringLiteral("-Tpdf"), QStringLiteral("-P-e")}, kPaper));
}

QString TypesetWithPs2Pdf(const QString& folder)
{
    const QString ps = Written(folder + QStringLiteral("/paper.ps"),
                               Run(QStringLiteral("groff"), {QStringLiteral("-ms"), QStringLiteral("-Tps")}, kPaper));
    const QString pdf = folder + QStringLiteral("/paper-cff.pdf");
    if (ps.isEmpty() || Run(QStringLiteral("ps2pdf"), {ps, pdf}).isNull())
        return QString();
    return pdf;
}

QString TypesetWithLibreOffice(const QString& folder)
{
    const QString source = Written(folder + QStringLiteral("/report.fodt"), kReport);
    // A profile of its own, so that no other LibreOffice of the machine holds it.
    const QString profile = QUrl::fromLocalFile(folder + QStringLiteral("/lo-profile")).toString();
    if (source.isEmpty() ||
        Run(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                        folder, source})
            .isNull())
        return QString();
    const QString pdf = folder + QStringLiteral("/report.pdf");
    return QFile::exists(pdf) ? pdf : QString();
}

QString TypesetWithCairo(const QString& folder)
{
    const QString svg = Written(folder + QStringLiteral("/card.svg"), kCard);
    const QString pdf = folder + QStringLiteral("/card-cid.pdf");
    if (svg.isEmpty() ||
        Run(QStringLiteral("rsvg-convert"), {QStringLiteral("-f"), QStringLiteral("pdf"), QStringLiteral("-o"), pdf, svg})
            .isNull())
        return QString();
    return pdf;
}

}  // namespace printtest
