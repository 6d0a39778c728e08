// Printing a book through the print dialog to a queue of a CUPS server of our own (cupsd on
// loopback) that keeps each job as the PDF it received: the time from the dialog's OK to the job
// finished and the size of the job; then the same for lp of the same file on the same queue.
// Prints figures; never fails a build.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <cups/cups.h>

#include "engine/PDSDK.h"
#include "printing/PrintDialog.h"
#include "uikit/IconButton.h"
#include "printing/PrintManager.h"
#include "tests/common/CupsServer.h"

namespace {

// PAGES-PER-SHEET "own": one page a sheet at actual size, each on the paper of its own size.
constexpr int kOwnPaper = 0;

// Waits until the queue has had count jobs and finished them all; the milliseconds of timer then.
// Asked every millisecond or two, both for our job and lp's, so that the wait itself adds
// nothing one of them does not pay too.
qint64 UntilFinished(const CupsServer& server, const QString& queue, int count, const QElapsedTimer& timer)
{
    while (server.JobCount(queue) < count)
        QThread::msleep(1);
    const QByteArray name = queue.toUtf8();
    for (;;) {
        cups_job_t* jobs = nullptr;
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(std::max(active, 0), jobs);
        if (active <= 0)
            return timer.elapsed();
        QThread::msleep(1);
    }
}

struct Figures {
    qint64 ms = 0;
    qint64 bytes = 0;
};

// One print through the dialog's OK: the queue, perSheet pages a sheet, then Print.
Figures PrintThroughDialog(IPD_Document* document, const QString& book, const CupsServer& server,
                           const QString& queue, int perSheet)
{
    const int before = server.JobCount(queue);
    QElapsedTimer sinceOk;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || sinceOk.isValid())
            return;
        dialog->PrinterBox()->setCurrentIndex(dialog->PrinterBox()->findText(queue));
        if (perSheet > 1) {
            dialog->ModeButton(PrintOptionPage::MultiplePerSheet)->click();
            dialog->PagesPerSheetBox()->setCurrentIndex(dialog->PagesPerSheetBox()->findData(perSheet));
        } else if (perSheet == kOwnPaper) {
            dialog->ModeButton(PrintOptionPage::Size)->click();
            dialog->SizeRadio(PrintSizeMode::ActualSize)->click();
            dialog->PaperBySizeCheck()->setChecked(true);
        }
        sinceOk.start();
        dialog->PrintButton()->click();
    });
    driver.start(10);
    CPrintManager manager(document, 0, QFileInfo(book).fileName(), nullptr);
    if (manager.Run() != CPrintManager::Printed)
        std::fprintf(stderr, "the print did not complete\n");
    driver.stop();
    Figures figures;
    figures.ms = UntilFinished(server, queue, before + 1, sinceOk);
    figures.bytes = QFileInfo(server.OutputPath(queue)).size();
    return figures;
}

Figures PrintWithLp(const QString& book, const CupsServer& server, const QString& queue)
{
    const int before = server.JobCount(queue);
    QElapsedTimer sinceLp;
    sinceLp.start();
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue, book});
    lp.waitForFinished(-1);
    Figures figures;
    figures.ms = UntilFinished(server, queue, before + 1, sinceLp);
    figures.bytes = QFileInfo(server.OutputPath(queue)).size();
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The print dialog remembers the printer chosen: in a folder of the run's own, not the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BOOK.pdf [PAGES-PER-SHEET|own] [RUNS]\n", argv[0]);
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    const int perSheet = argc > 2 ? (qstrcmp(argv[2], "own") == 0 ? kOwnPaper : std::max(1, std::atoi(argv[2]))) : 1;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    PDF_LoadSDK(nullptr);
    IPD_Document* document = PDSDK_NewDocument();
    if (!document || document->Load(argv[1], 0) != PD_LOAD_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // BENCH_QUEUE=raster: a raster printer's queue whose cups-filters draw every page with
    // Ghostscript; otherwise the queue that passes the PDF through.
    const bool raster = qgetenv("BENCH_QUEUE") == "raster";
    const QString queue = raster ? QStringLiteral("BenchRaster") : QStringLiteral("BenchPdf");
    CupsServer server;
    if (!server.Start() || !(raster ? server.AddRasterQueue(queue) : server.AddFileQueue(queue))) {
        std::fprintf(stderr, "no CUPS server: %s\n", qPrintable(server.Error()));
        return 1;
    }
    std::printf("%s: %d pages, %lld bytes, %s\n", qPrintable(book), document->CountPages(),
                static_cast<long long>(QFileInfo(book).size()),
                perSheet == kOwnPaper ? "one a sheet at actual size on its own paper"
                                      : qPrintable(QStringLiteral("%1 a sheet, fitted to the queue's paper").arg(perSheet)));
    // Each run prints through the dialog and then with lp, so both meet the same load.
    for (int run = 1; run <= runs; ++run) {
        const Figures dialog = PrintThroughDialog(document, book, server, queue, perSheet);
        const Figures lp = PrintWithLp(book, server, queue);
        std::printf("%-16s run %d  dialog OK to job finished %6lld ms, queue wrote %9lld bytes | "
                    "lp to job finished %6lld ms, queue wrote %9lld bytes\n",
                    qPrintable(queue), run, static_cast<long long>(dialog.ms), static_cast<long long>(dialog.bytes),
                    static_cast<long long>(lp.ms), static_cast<long long>(lp.bytes));
        std::fflush(stdout);
    }
    document->Close(0);
    PDSDK_ReleaseDocument(document);
    PDF_UnLoadSDK();
    return 0;
}
