// Pictures of pages through the program's own export (CPdfToImageExport, what "PDF to images" and
// the batch dialog run), to be timed against `mutool draw -r DPI -o OUT/%d.png FILE` by
// bench/compare_pictures_with_mutool.sh.
//
//   orvend-picture-bench [--dpi N] [--format png|jpg|bmp|tiff|gif] OUTDIR FILE
//
// Writes every page of FILE as OUTDIR/<name>_Page<n>.<ext> (96 dpi and PNG unless told) and prints
// one line: pages, pictures written, pages failed, milliseconds. Exit status 0 when every page was
// written, 1 when not, 2 for a wrong command line.
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "conversion/tools/PageImageWriter.h"
#include "conversion/tools/PdfToImageExport.h"
#include "engine/PDSDK.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: orvend-picture-bench [--dpi N] [--format png|jpg|bmp|tiff|gif] OUTDIR FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, int> formats = {{"png", CPageImageWriter::Png}, {"jpg", CPageImageWriter::Jpeg},
                                                {"bmp", CPageImageWriter::Bmp}, {"tiff", CPageImageWriter::Tiff},
                                                {"gif", CPageImageWriter::Gif}};
    CPdfToImageJob job;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        if (std::strcmp(argv[arg], "--dpi") == 0 && (job.dpi = std::atoi(argv[arg + 1])) > 0)
            continue;
        auto format = formats.find(argv[arg + 1]);
        if (std::strcmp(argv[arg], "--format") != 0 || format == formats.end())
            return Usage();
        job.format = format->second;
    }
    if (argc - arg != 2)
        return Usage();
    // Qt's image plug-ins (TIFF) are found through the application object.
    QCoreApplication app(argc, argv);
    if (PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "orvend-picture-bench: the engine did not load\n");
        return 1;
    }
    job.folder = QString::fromLocal8Bit(argv[arg]);
    job.source = QString::fromLocal8Bit(argv[arg + 1]);
    job.base = QFileInfo(job.source).completeBaseName();
    const std::atomic<bool> cancel{false};
    const auto start = std::chrono::steady_clock::now();
    const CPdfToImageResult result = CPdfToImageExport::Run(job, cancel, nullptr);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s  pages %d  written %d  failed %d  %.1f ms\n", argv[arg + 1], result.pageCount, result.written,
                result.failed, ms);
    PDF_UnLoadSDK();
    return result.loaded && result.written == result.pageCount ? 0 : 1;
}
