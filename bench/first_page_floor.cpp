// The least a Qt Widgets program over our engine can do to show a PDF's first page: the floor
// under OrvendPDF's launch time on this stack, raced like any reader by bench/first_page_race.sh
// (--compare build/orvend-first-page-floor).
//
//   orvend-first-page-floor FILE
//
// One window of OrvendPDF's first size (1186 × 718) showing page 1 at 813 pixels wide (the
// program's fit width at that size) on a grey ground, nothing else: no menus, no settings, no
// panes. The page is opened and rendered on a thread started before QApplication is made, so
// Qt's start-up and the engine's work overlap; the window paints as soon as both are done. What
// this takes on a display is what Qt (loading its libraries, the platform plug-in, the X
// connection, fonts, the first backing store) costs before any of the program's own work.
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_RenderContext.h"
#include "engine/PDSDK.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <future>
#include <string>

namespace {

constexpr int kWindowWidth = 1186;
constexpr int kWindowHeight = 718;
constexpr int kPageWidth = 813;

QImage RenderFirstPage(const std::string& path)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(path.c_str(), 0) != PD_LOAD_OK)
        return QImage();
    EngineRef<IPD_Page> page(document->GetPage(0));
    if (!page || page->Parse() != PD_OK || page->GetWidth() <= 0)
        return QImage();
    const int height = int(kPageWidth * page->GetHeight() / page->GetWidth());
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, kPageWidth, height));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !bitmap || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, kPageWidth, height, 0) != PD_OK)
        return QImage();
    bitmap->Clear(0xFFFFFF);
    const PD_RenderOptions options{PD_COLOR_NORMAL, 0};
    if (context->AppendPage(page.get(), matrix.get()) != PD_OK || context->Render(bitmap.get(), &options) != PD_OK)
        return QImage();
    return QImage(bitmap->GetBuffer(), kPageWidth, height, bitmap->GetStride(), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

class PageWindow : public QWidget {
public:
    explicit PageWindow(QImage page) : m_page(std::move(page)) { resize(kWindowWidth, kWindowHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        painter.drawImage((width() - m_page.width()) / 2, 8, m_page);
    }

private:
    QImage m_page;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0)
        return 1;
    std::future<QImage> page = std::async(std::launch::async, RenderFirstPage, std::string(argv[1]));
    QApplication app(argc, argv);
    const QImage picture = page.get();
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: the first page could not be rendered\n", argv[1]);
        return 1;
    }
    PageWindow window(picture);
    window.show();
    const int status = app.exec();
    PDF_UnLoadSDK();
    return status;
}
