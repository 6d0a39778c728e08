/*
 * Writes PDFs with text at chosen places, opens them in a real tab, and plays mouse gestures on
 * the page view. COpenTab first makes sure through ToolHost that the engine and the tools are
 * there, then builds main frame, document and child frame and waits for the first rendering. Its
 * accessors return null when opening failed, so a test checks PageView before it goes on. The
 * gesture functions share one artificial clock, which decides whether two presses count as a
 * double click.
 */
#include "SelectTextTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>

#include "app/Host.h"
#include "common/TestEnvironment.h"
#include "document/DocumentTestSupport.h"
#include "document/PageViewTestSupport.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/HandTool.h"
#include "document/tools/SelectTextModule.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Matrix.h"
#include "mainframe/MainFrame.h"

namespace viewb_test {

namespace {

QByteArray PdfString(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    // Backslashes are doubled first; done last, that step would also double the ones added for the
    // parentheses. The text a(b becomes (a\(b).
    bytes.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    return "(" + bytes + ")";
}

}  // namespace

bool WriteTextPdf(const QString& path, const QList<QList<TextLine>>& pages, int pageHeight)
{
    // 1 catalogue, 2 page tree, 3 font, then a page and its content per page.
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Each page takes two object numbers, the page at 4 + 2i and its content at 5 + 2i. Two pages
    // use 4 and 5, then 6 and 7, so the loop below must append them in that order.
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Pages /Count " + QByteArray::number(pages.size()) + " /Kids [" + kids + "] >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QByteArray content;
        // Every line has its own BT and ET pair, which resets the text position. Inside a shared
        // pair, Td would move relative to the line before and the coordinates would add up.
        for (const TextLine& line : pages[i])
            content += "BT /F1 12 Tf " + QByteArray::number(line.x) + " " + QByteArray::number(line.y) + " Td " +
                PdfString(line.text) + " Tj ET\n";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + QByteArray::number(pageHeight) +
                       "] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " +
                       QByteArray::number(5 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pageview_test::BuildPdf(objects)) > 0;
}

IHost* ToolHost()
{
    // The static runs the setup on the first call; later calls just return the pointer. The
    // lookups by name keep a tool from being added twice if something else registered it before.
    static IHost* host = [] {
        IHost* app = doctest::App();
        pageview_test::EnsureEngineLoaded();
        if (!app->FindTool("Hand")) {
            auto* hand = new CHandTool;
            hand->SetHost(app);
            app->AddTool(hand);
        }
        if (!app->FindTool("SelectText")) {
            IModule* module = CreateSelectTextModule(app);
            module->Init();
            app->AddModule(module);
        }
        // A tool that is already current is left alone.
        if (!app->GetCurrentTool())
            app->SetCurrentTool("Hand", 1);
        return static_cast<IHost*>(app);
    }();
    return host;
}

QString ScratchPath(const QString& name)
{
    // One directory serves the whole test program, so the same name gives the same path again, and
    // the writer above replaces the earlier content.
    static const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("viewb"));
    return dir + QLatin1Char('/') + name;
}

COpenTab::COpenTab(const QString& path, int width, int height)
{
    ToolHost();
    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->resize(width, height);
    m_mainFrame->show();
    auto document = new COrvendPDFDoc;
    document->SetServices(doctest::Services());
    // On failure the document is still owned here and is deleted. Both m_document and m_frame stay
    // null, which the accessors turn into null results.
    if (!document->OnOpenDocument(path)) {
        delete document;
        return;
    }
    m_document = document;
    // From here the document is deleted through the function handed to the frame, so the
    // destructor does not delete it.
    m_frame = CChildFrame::CreateForDocument(document, m_mainFrame.get(), [](COrvendPDFDoc* doc) { delete doc; });
    // Lets the events posted while the frame was created run before the view is looked up and its
    // rendering awaited.
    QApplication::processEvents();
    if (COrvEdt_PDFView* view = PageView())
        pageview_test::WaitForRendering(view);
}

COpenTab::~COpenTab()
{
    if (m_frame) {
        // Answers the save question with 7, the result of Don't Save, so that closing a modified
        // document does not wait for a user.
        m_frame->SetSavePrompt([](const QString&, QWidget*) { return 7; });
        m_frame->close();
    }
    // Carries out pending deleteLater requests now, while the main frame still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mainFrame.reset();
}

COrvEdt_PDFView* COpenTab::PageView() const
{
    return (m_frame && m_frame->GetDocView()) ? m_frame->GetDocView()->GetPDFView() : nullptr;
}

CViewPage* COpenTab::Page(int index) const
{
    COrvEdt_PDFView* view = PageView();
    return view ? static_cast<CViewPage*>(view->GetPage(index)) : nullptr;
}

QPoint COpenTab::ViewPointOf(int pageIndex, float x, float y) const
{
    QPoint point;
    // Needs a tab that opened and a valid page index, as the page is used without a check.
    Page(pageIndex)->PageToDevicePoint(PointF{x, y}, &point);
    return point;
}

namespace {

// Event time in milliseconds, shared by the gestures below and only ever moved forward.
ulong g_clock = 100000;

void SendMouse(COrvEdt_PDFView* view, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, ulong timestamp)
{
    QWidget* target = view->viewport();
    QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button, buttons, modifiers);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void Press(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers)
{
    // Presses far apart in time, so that no two make a double click.
    g_clock += 5000;
    SendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers, g_clock);
}

void Move(COrvEdt_PDFView* view, QPoint point, bool leftDown)
{
    // A move has no causing button; a drag is recognised by the held one. The time stays that of
    // the latest press.
    SendMouse(view, QEvent::MouseMove, point, Qt::NoButton, leftDown ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
              g_clock);
}

void Release(COrvEdt_PDFView* view, QPoint point)
{
    SendMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, g_clock);
}

// Sends two full clicks as ordinary presses, not as Qt's double-click event, so the view has to
// recognise the pair from the times. Starting at 100000, the presses come at 105000 and 105100,
// each released 20 ms later.
void DoubleClick(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers)
{
    // Keeps the first press clear of an earlier gesture, which could otherwise pair with it.
    g_clock += 5000;
    SendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers, g_clock);
    SendMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers, g_clock + 20);
    g_clock += 100;
    SendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers, g_clock);
    SendMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers, g_clock + 20);
}

}  // namespace viewb_test
