#include "common/NavTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cstdlib>

#include "services/AppSettings.h"
#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageOrganizer.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"
#include "mainframe/MainFrame.h"
#include "contracts/CommandIds.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

namespace navtest {

namespace {

bool Save(IPD_Document* document, const QString& path)
{
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    return creator && creator->Attach(document, 12) == 0 &&
        creator->Save(QFile::encodeName(path).constData(), nullptr, nullptr) == 0;
}

}  // namespace

QString ScratchDir(const char* prefix)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(prefix));
}

QString MakePdf(const QString& path, const QList<float>& widths)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->CreateNew(widths.value(0, 612), 792, 0) != 0)
        return QString();
    for (float width : widths) {
        EngineRef<IPD_Document> page(PDSDK_NewDocument());
        page->CreateNew(width, 792, 1);
        EngineRef<IPD_PageOrganizer> organizer(document->GetPageOrganizer());
        const int first = 0;
        organizer->InsertPages(document->CountPages(), page.get(), &first, 1);
    }
    return Save(document.get(), path) ? path : QString();
}

QString MakeTextPdf(const QString& path, const QStringList& pageTexts)
{
    // One page per text, Helvetica 14 at the top left.
    QList<QByteArray> contents;
    for (const QString& text : pageTexts)
        contents.append("BT /F1 14 Tf 72 720 Td (" + text.toLatin1() + ") Tj ET");
    return MakeContentPdf(path, contents);
}

QString MakeContentPdf(const QString& path, const QList<QByteArray>& contents)
{
    // Written by hand, so that the content is exactly what the test says.
    const int pages = int(contents.size());
    std::vector<std::string> objects;
    auto object = [&](const QByteArray& text) { objects.push_back(text.toStdString()); };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " +
               QByteArray::number(5 + 2 * i) + " 0 R >>");
        const QByteArray& content = contents[i];
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    if (!orvend::test::WritePdf(QFile::encodeName(path).toStdString(), objects))
        return QString();
    return path;
}

QString BenchBook(int pages)
{
    static QMap<int, QString> made;
    if (made.contains(pages))
        return made[pages];
    const QString folder = ScratchDir("bench-books");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(ORVEND_SOURCE_DIR "/bench/make_bench_pdfs.py"), folder, QString::number(pages)});
    python.waitForFinished(120000);
    const QString path = QDir(folder).filePath(QStringLiteral("book-%1.pdf").arg(pages));
    made[pages] = QFile::exists(path) ? path : QString();
    return made[pages];
}

bool QpdfAccepts(const QString& path)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    qpdf.waitForFinished(60000);
    return qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

QList<int> PageWidths(const QString& path)
{
    QList<int> widths;
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (document->Load(QFile::encodeName(path).constData(), 0) != 0)
        return widths;
    for (int i = 0; i < document->CountPages(); ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        widths.append(page ? qRound(page->GetWidth()) : -1);
    }
    return widths;
}

COrvEdt_NavPageThumbnView* ShowThumbnailStrip(CChildFrame* tab)
{
    COrvendPDFView* view = tab ? tab->GetDocView() : nullptr;
    COrvEdt_ShowView* show = view ? view->GetShowView() : nullptr;
    auto* panel = show ? qobject_cast<COrvEdt_NavPanelView*>(show->GetNavPanel()) : nullptr;
    if (!panel)
        return nullptr;
    auto* thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(panel->Pane(cmd::kNavThumbnails));
    if (!thumbs || !thumbs->isVisible())
        QTest::mouseClick(panel->Button(cmd::kNavThumbnails), Qt::LeftButton);
    Pump(20);
    thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(panel->Pane(cmd::kNavThumbnails));
    return thumbs && thumbs->isVisible() ? thumbs : nullptr;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                std::abs(qBlue(p) - qBlue(q)) > 24)
                ++count;
        }
    return count;
}

void AppFixture::SetUp()
{
    // Every test starts as a first start: no panel state of an earlier test.
    CAppSettings().DeleteSection(QStringLiteral("NavPanel"));
    app = std::make_unique<COrvendPDFApp>();
    ASSERT_TRUE(app->InitInstance({}));
    app->MainFrame()->resize(1200, 800);
    Pump(50);
}

void AppFixture::TearDown()
{
    if (!app)
        return;
    // Nothing asks to save: the tests' documents are thrown away.
    for (IDocument* document : app->GetOpenDocuments())
        document->SetModified(0);
    app->ExitInstance();
    app.reset();
}

IDocument* AppFixture::Open(const QString& path)
{
    IDocument* document = app->OpenDocumentFile(path);
    Pump(100);
    return document;
}

CChildFrame* AppFixture::Frame(IDocument* document) const
{
    for (CChildFrame* frame : app->MainFrame()->ChildFrames()) {
        if (frame && frame->GetDocView() && frame->GetDocView()->GetDocument() == document)
            return frame;
    }
    return nullptr;
}

COrvendPDFView* AppFixture::DocView(IDocument* document) const
{
    CChildFrame* frame = Frame(document);
    return frame ? frame->GetDocView() : nullptr;
}

COrvEdt_ShowView* AppFixture::ShowView(IDocument* document) const
{
    COrvendPDFView* view = DocView(document);
    return view ? view->GetShowView() : nullptr;
}

COrvEdt_PDFView* AppFixture::PageView(IDocument* document) const
{
    COrvendPDFView* view = DocView(document);
    return view ? view->GetPDFView() : nullptr;
}

COrvEdt_NavPanelView* AppFixture::Panel(IDocument* document) const
{
    COrvEdt_ShowView* show = ShowView(document);
    return show ? qobject_cast<COrvEdt_NavPanelView*>(show->GetNavPanel()) : nullptr;
}

}  // namespace navtest
