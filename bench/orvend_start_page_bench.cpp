// The start page appearing at a second start with a full recent list: the time from making the
// page to the end of its first paint, in a fresh process whose settings already list 200 recent
// files, and then the first showing of each other panel (made when first shown) to the end of
// its paint (docs/benchmarks.md). Usage: orvend-start-page-bench [runs]
//
// The parent makes a scratch home with 200 small PDF files and their recent entries, runs one
// start to warm what a first start leaves behind (the picture store on disk), then starts itself
// runs times with --measure and prints each time and the median.
#include "home/StartPageWnd.h"
#include "home/FileListStore.h"
#include "home/lists/FileListWnd.h"
#include "uikit/SkinImageCache.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray SmallPdf(int number)
{
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (File " + QByteArray::number(number) + ") Tj ET";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

int Measure(int argc, char** argv)
{
    QApplication app(argc, argv);
    CSkinImageCache::GetInstance()->SetBaseDir(QStringLiteral(ORVEND_DATA_DIR "/Skins/"));
    QElapsedTimer timer;
    timer.start();
    CStartPageServices services;
    CStartPageWnd page(services);
    page.resize(1280, 900);
    FirstPaint watch;
    page.RecentList()->View()->installEventFilter(&watch);
    page.show();
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();  // the paint itself ends inside this turn of the loop
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %d", ms, page.RecentList()->View()->Count());
    // The other panels are made when first shown: each first showing, to the end of its paint.
    for (int panel : {CStartPageWnd::StarredPanel, CStartPageWnd::CloudPanel, CStartPageWnd::ClassifiedPanel}) {
        timer.restart();
        page.ShowPanel(panel);
        page.repaint();
        std::printf(" %.2f", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--measure")
        return Measure(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QCoreApplication core(argc, argv);
        QDir().mkpath(home.path() + "/files");
        CFileListStore store;
        for (int i = 0; i < 200; ++i) {
            const QString path = home.path() + QStringLiteral("/files/document-%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(SmallPdf(i)) < 0)
                return 1;
            file.close();
            store.AddRecentFile(path, 0);
        }
        std::printf("recent entries: %d\n", store.GetRecentFileCount());
    }
    QList<double> times;
    for (int run = 0; run <= runs; ++run) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--measure")});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return 1;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (run == 0)
            continue;  // the first start leaves the picture store behind
        times << fields.value(0).toDouble();
        std::printf("run %d: %.1f ms to the first paint, %s items; first showing of the starred, cloud and "
                    "classified panels %s, %s, %s ms\n",
                    run, times.back(), fields.value(1).constData(), fields.value(2).constData(),
                    fields.value(3).constData(), fields.value(4).constData());
    }
    std::sort(times.begin(), times.end());
    std::printf("start page with 200 recent files, second start: median %.1f ms (min %.1f, max %.1f, %d runs)\n",
                times[times.size() / 2], times.front(), times.back(), int(times.size()));
    return 0;
}
