#pragma once
// Fixtures of the navigation tests: the real application (main window, tabs, page views) with a
// document opened through it, the tab's navigation panel and panes, and PDF files made through
// the engine.
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

#include "common/EventPump.h"
#include "common/PageTexts.h"

class CChildFrame;
class COrvEdt_NavPageThumbnView;
class QImage;
class COrvEdt_NavPanelView;
class COrvEdt_PDFView;
class COrvEdt_ShowView;
class COrvendPDFApp;
class COrvendPDFDoc;
class COrvendPDFView;
class IDocument;

namespace navtest {

// A PDF of blank pages of the given widths (points; 792 high): the widths tell pages apart.
QString MakePdf(const QString& path, const QList<float>& widths);
// A PDF with a text line per page (the texts, one page each).
QString MakeTextPdf(const QString& path, const QStringList& pageTexts);
// A PDF of US Letter pages with the given content streams, Helvetica as /F1.
QString MakeContentPdf(const QString& path, const QList<QByteArray>& contents);
// The text of every page (common/PageTexts.h).
using orvend::test::PageTexts;
// The benchmark book of that many pages (bench/make_bench_pdfs.py), made once per test program.
QString BenchBook(int pages);
QString ScratchDir(const char* prefix);
bool QpdfAccepts(const QString& path);
// Page widths of a file, rounded.
QList<int> PageWidths(const QString& path);
using ::Pump;
using ::PumpUntil;
// The thumbnail strip of the tab's navigation panel, shown with its strip button when another
// pane is up; null when there is none.
COrvEdt_NavPageThumbnView* ShowThumbnailStrip(CChildFrame* tab);
// Pixels of two pictures of one size that differ by more than a rounding.
int DifferingPixels(const QImage& a, const QImage& b);

class AppFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the file through the application: its tab, container and page view.
    IDocument* Open(const QString& path);
    CChildFrame* Frame(IDocument* document) const;
    COrvendPDFView* DocView(IDocument* document) const;
    COrvEdt_ShowView* ShowView(IDocument* document) const;
    COrvEdt_PDFView* PageView(IDocument* document) const;
    COrvEdt_NavPanelView* Panel(IDocument* document) const;

    std::unique_ptr<COrvendPDFApp> app;
};

}  // namespace navtest
