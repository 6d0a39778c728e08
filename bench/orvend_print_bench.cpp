// Printing a book through the print dialog, two pages a sheet, to a PDF queue of a CUPS server of
// our own (cupsd on loopback, a queue that writes each job into a file): the time from the
// dialog's OK to the job standing in the queue, and the job's size; then the same for lp of the
// same file. Prints figures; never fails a build.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "engine/PDSDK.h"
#include "printing/PrintDialog.h"
#include "printing/PrintManager.h"
#include "tests/printing/CupsServer.h"

namespace {

const QString kQueue = QStringLiteral("Bench");

// Waits until the queue has had count jobs; the milliseconds of timer when it has.
qint64 UntilJobs(const CupsServer& server, int count, const QElapsedTimer& timer)
{
    while (server.JobCount(kQueue) < count)
        QThread::msleep(1);
    return timer.elapsed();
}

qint64 OutputBytes(const CupsServer& server)
{
    server.WaitUntilIdle(kQueue);
    return QFileInfo(server.OutputPath(kQueue)).size();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BOOK.pdf [PAGES-PER-SHEET]\n", argv[0]);
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    const int perSheet = argc > 2 ? std::atoi(argv[2]) : 2;
    PDF_LoadSDK(nullptr);
    IPD_Document* document = PDSDK_NewDocument();
    if (!document || document->Load(argv[1], 0) != PD_LOAD_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    CupsServer server;
    if (!server.Start() || !server.AddFileQueue(kQueue)) {
        std::fprintf(stderr, "no CUPS server: %s\n", qPrintable(server.Error()));
        return 1;
    }

    // The dialog as a user leaves it: the queue, several pages a sheet, then OK.
    QElapsedTimer sinceOk;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || sinceOk.isValid())
            return;
        dialog->PrinterBox()->setCurrentIndex(dialog->PrinterBox()->findText(kQueue));
        dialog->SizeButton(PrintSizeMode::MultiplePerSheet)->click();
        dialog->PagesPerSheetBox()->setCurrentIndex(dialog->PagesPerSheetBox()->findData(perSheet));
        sinceOk.start();
        dialog->PrintButton()->click();
    });
    driver.start(10);
    CPrintManager manager(document, 0, QFileInfo(book).fileName(), nullptr);
    const CPrintManager::Result result = manager.Run();
    const qint64 okToQueue = UntilJobs(server, 1, sinceOk);
    driver.stop();
    const qint64 printedBytes = OutputBytes(server);

    QElapsedTimer sinceLp;
    sinceLp.start();
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), kQueue, book});
    lp.waitForFinished(-1);
    const qint64 lpToQueue = UntilJobs(server, 2, sinceLp);
    const qint64 lpBytes = OutputBytes(server);

    std::printf("%s: %d pages, %d a sheet, result %d\n", qPrintable(book), document->CountPages(), perSheet,
                static_cast<int>(result));
    std::printf("print dialog  OK to job in queue %lld ms  job %lld bytes\n", static_cast<long long>(okToQueue),
                static_cast<long long>(printedBytes));
    std::printf("lp            start to job in queue %lld ms  job %lld bytes (the file as it is)\n",
                static_cast<long long>(lpToQueue), static_cast<long long>(lpBytes));
    document->Close(0);
    PDSDK_ReleaseDocument(document);
    PDF_UnLoadSDK();
    return 0;
}
