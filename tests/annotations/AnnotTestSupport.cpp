/*
 * Lets tests work the real page view: it writes small PDFs, opens them in tabs of a main window,
 * sends input events and answers modal dialogs. A test usually writes a file, opens it with
 * CAnnotTab, turns page coordinates into view points with At() and passes those to the pointer
 * functions. The tabs share the one host, whose current tool, active document and main window are
 * set when a tab opens and reset when it goes. Pointer events share a simulated clock, which
 * decides whether two presses are near in time. Rendering runs from the event loop, so Settle()
 * comes before anything that reads pixels.
 */
#include "AnnotTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "annotations/AnnotModule.h"
#include "services/ViewHistoryList.h"
#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/SelectTextModule.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/ViewPage.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "mainframe/MainFrame.h"
#include "program/ProgramWiring.h"

namespace annot_test {

// Built on the first call and shared from then on. The engine is loaded first, and "Hand" is
// chosen last, once the default tool and the modules have been set up.
CTestHost* Host()
{
    static CTestHost* host = [] {
        if (!PDF_IsSDKLoaded())
            PDF_LoadSDK(nullptr);
        // Never deleted: it lives as long as the test program, as the application's does.
        auto* made = new CTestHost;
        made->Initialize();
        ProgramWiring::CreateDefaultTool(made);
        for (ModuleFactory factory : {CreateSelectTextModule, CreateAnnotModule}) {
            IModule* module = factory(made);
            module->Init();
            made->AddModule(module);
        }
        made->SetCurrentTool("Hand", 1);
        return made;
    }();
    return host;
}

namespace {

const CDocumentServices& Services()
{
    // The services are given the address of the history. Being declared first, it is destroyed
    // after them.
    static CViewHistoryList history;
    static const CDocumentServices services =
        ProgramWiring::MakeDocumentServices(Host(), &history, nullptr, [] { return nullptr; });
    return services;
}

QByteArray PdfString(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    // Backslashes are doubled first; done last, this would also double those put before the
    // parentheses. The text a(b) becomes (a\(b\)).
    bytes.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    return "(" + bytes + ")";
}

// Timestamp in milliseconds for the pointer events sent here. It moves on by 5000 before a press,
// far more than a double click's interval; moves and releases keep the time of their press.
ulong g_clock = 100000;

// The point is in the target's own coordinates. button is the one that changed and buttons those
// held after the event: a left release has LeftButton and NoButton, a move the reverse.
// sendEvent() returns after the handlers have run, so the event can live on the stack.
void SendMouseTo(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button, buttons, modifiers);
    event.setTimestamp(g_clock);
    QApplication::sendEvent(target, &event);
}

void SendMouse(COrvEdt_PDFView* view, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    SendMouseTo(view->viewport(), type, point, button, buttons, modifiers);
}

}  // namespace

void CTestHost::SetCommandPopup(unsigned commandId, QWidget* popup)
{
    // Without a tab there is no main window, and the popup is left untouched.
    if (mainFrame)
        mainFrame->SetCommandPopup(commandId, popup);
}

CAnnotPanes* Panes()
{
    for (int i = 0; i < Host()->GetModuleCount(); ++i)
        if (auto* module = dynamic_cast<CAnnotModule*>(Host()->GetModule(i)))
            return module->Panes();
    return nullptr;
}

void ClickOn(QWidget* widget, QPoint point)
{
    g_clock += 5000;
    SendMouseTo(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SendMouseTo(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

void DragOn(QWidget* widget, QPoint from, QPoint to, int steps)
{
    g_clock += 5000;
    // The widget may move under the pointer: every point is taken on the screen where it began.
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    auto send = [&](QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint global = origin + point;
        // The local position is worked out anew for each event, while the global one follows the
        // planned path. If the widget has moved 10 pixels to the right, the point planned at x =
        // 25 arrives at x = 15, as with a real pointer.
        QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button, buttons,
                          Qt::NoModifier);
        event.setTimestamp(g_clock);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Multiplying before dividing makes the last move land exactly on to. steps must be at least 1
    // for there to be any move.
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Three fixed objects come first and two for each page, so with two pages the extras begin at 8.
// This has to change together with the order in WriteTextPdf.
int FirstExtraObject(int pageCount)
{
    return 4 + 2 * pageCount;
}

// An object's number is its place in the list, counted from 1, and the references are written with
// numbers worked out beforehand; pushing objects in another order would break them. Returns false
// when the file cannot be opened or not all bytes are taken.
bool WriteTextPdf(const QString& path, const QList<QList<TextLine>>& pages, const QList<QByteArray>& extraObjects,
                  const QList<QList<int>>& annotsOfPages, int pageWidth, int pageHeight)
{
    // 1 catalogue, 2 page tree, 3 font, then a page and its content per page, then the extras.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Page i is object 4 + 2i and its content 5 + 2i: the second page is 6, with content 7.
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.push_back(
        ("<< /Type /Pages /Count " + QByteArray::number(pages.size()) + " /Kids [" + kids + "] >>").toStdString());
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QByteArray content;
        // Td moves relative to the line before it within a text object. A BT and ET pair for each
        // line makes x and y count from the page's origin.
        for (const TextLine& line : pages[i])
            content += "BT /F1 12 Tf " + QByteArray::number(line.x) + " " + QByteArray::number(line.y) + " Td " +
                PdfString(line.text) + " Tj ET\n";
        QByteArray annots;
        // value() gives an empty list past the end, so annotsOfPages may be shorter than pages;
        // such a page gets no /Annots entry.
        for (int object : annotsOfPages.value(i))
            annots += QByteArray::number(object) + " 0 R ";
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(pageWidth) + " " +
            QByteArray::number(pageHeight) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            QByteArray::number(5 + 2 * i) + " 0 R";
        if (!annots.isEmpty())
            page += " /Annots [" + annots + "]";
        objects.push_back((page + " >>").toStdString());
        // /Length leaves out the line break before endstream, which is not part of the data.
        objects.push_back(
            ("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream")
                .toStdString());
    }
    for (const QByteArray& extra : extraObjects)
        objects.push_back(extra.toStdString());
    const std::string pdf = orvend::test::BuildPdf(objects);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf.data(), qint64(pdf.size())) == qint64(pdf.size());
}

// The folder is made on the first call and kept for the whole run, so the same name leads to the
// same file again.
QString ScratchPath(const QString& name)
{
    static const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("annots"));
    return dir + QLatin1Char('/') + name;
}

QString WriteShapesPdf(const QString& name)
{
    const QString path = ScratchPath(name);
    QFile::remove(path);
    const int first = FirstExtraObject(2);
    // The first six follow the order of ShapesFixture, whose values serve as indexes on page 1;
    // the seventh belongs to page 2. None has an /AP entry, so their look has to come from the
    // other entries.
    const QList<QByteArray> annots = {
        "<< /Type /Annot /Subtype /Square /F 4 /Rect [100 600 200 700] /C [1 0 0] /BS << /W 2 >> >>",
        "<< /Type /Annot /Subtype /Line /F 4 /L [100 500 250 550] /Rect [95 495 255 555] /C [0 0 1] /BS << /W 2 >> "
        "/CreationDate (D:20200101120000+01'00') /M (D:20200101120000+01'00') >>",
        "<< /Type /Annot /Subtype /Text /F 4 /Rect [300 700 320 720] /C [1 1 0] /Name /Comment >>",
        "<< /Type /Annot /Subtype /Polygon /F 4 /Vertices [300 500 400 500 350 560] /Rect [299 499 401 561] "
        "/C [0 0 1] >>",
        "<< /Type /Annot /Subtype /Polygon /F 4 /Vertices [300 300 400 300 420 380 350 430 280 380] "
        "/Rect [279 299 421 431] /C [0 0.5 0] >>",
        "<< /Type /Annot /Subtype /Ink /F 4 /InkList [[100 300 150 350 200 300] [100 250 200 250]] "
        "/Rect [98 248 202 352] /C [0.5 0 0.5] /BS << /W 2 >> >>",
        "<< /Type /Annot /Subtype /Square /F 4 /Rect [100 600 200 700] /C [1 0 0] >>",
    };
    // With two pages first is 8: page 1 refers to objects 8 to 13 and page 2, which has no text,
    // to 14.
    WriteTextPdf(path, {{{72, 760, QStringLiteral("Some words to select here")}}, {}}, annots,
                 {{first, first + 1, first + 2, first + 3, first + 4, first + 5}, {first + 6}});
    return path;
}

CAnnotTab::CAnnotTab(const QString& path, int width, int height) : m_path(path)
{
    CTestHost* host = Host();
    host->SetCurrentTool("Hand", 1);
    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->resize(width, height);
    m_mainFrame->show();
    // Set before the document opens, so that a tool's popup asked for meanwhile finds this window.
    host->mainFrame = m_mainFrame.get();
    auto* document = new COrvendPDFDoc;
    document->SetServices(Services());
    // No frame has the document yet, so it is deleted here. m_document stays null, which IsOpen()
    // reports, and View() returns null.
    if (!document->OnOpenDocument(path)) {
        delete document;
        return;
    }
    m_document = document;
    host->SetActive(document);
    // From here on the document is deleted through this callback, not by CAnnotTab.
    m_frame = CChildFrame::CreateForDocument(document, m_mainFrame.get(), [](COrvendPDFDoc* doc) { delete doc; });
    QApplication::processEvents();
    if (COrvEdt_PDFView* view = View()) {
        // The tests place their points at the zoom that fits the page's width: large enough to
        // hit, and the page scrolls.
        view->OnZoomFitWidth();
        view->GoToPage(0, 0);
        view->setFocus();
        Settle(view);
    }
}

CAnnotTab::~CAnnotTab()
{
    Host()->SetCurrentTool("Hand", 1);
    Host()->SetActive(nullptr);
    if (m_frame) {
        // A fixed answer to the save question keeps closing a changed document from waiting for a
        // user.
        m_frame->SetSavePrompt([](const QString&, QWidget*) { return 7; });
        m_frame->close();
    }
    // deleteLater() needs an event loop to take effect, and between tests none is running; this
    // carries out the pending deletions at once.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A tab opened later may have put its own window here, which must stay. The pointer is cleared
    // before the window is destroyed.
    if (Host()->mainFrame == m_mainFrame.get())
        Host()->mainFrame = nullptr;
    m_mainFrame.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CAnnotTab::CloseMainWindow(int answer)
{
    // When the window refuses to close, everything stays as it was and the tab remains usable.
    // After success IsOpen() is false and View() null, and the destructor has no frame left to
    // close.
    m_mainFrame->SetSavePrompt([answer](const QString&, QWidget*) { return answer; });
    if (!m_mainFrame->close())
        return false;
    // The tab and its document are gone with the window.
    m_frame = nullptr;
    m_document = nullptr;
    Host()->SetActive(nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Null when the file did not open, after CloseMainWindow() succeeded, or while the frame has no
// document view.
COrvEdt_PDFView* CAnnotTab::View() const
{
    return (m_frame && m_frame->GetDocView()) ? m_frame->GetDocView()->GetPDFView() : nullptr;
}

CViewPage* CAnnotTab::Page(int index) const
{
    COrvEdt_PDFView* view = View();
    return view ? static_cast<CViewPage*>(view->GetPage(index)) : nullptr;
}

IPD_AnnotList* CAnnotTab::Annots(int pageIndex) const
{
    CViewPage* page = Page(pageIndex);
    if (!page)
        return nullptr;
    // Called for its effect, the result is dropped: the engine's page is fetched before the
    // annotation list is asked for.
    page->GetEnginePage();
    return page->GetAnnotList();
}

// -1 means that there is no page or no list, 0 that the list is empty. Loops up to the count run
// zero times in both cases.
int CAnnotTab::AnnotCount(int pageIndex) const
{
    IPD_AnnotList* list = Annots(pageIndex);
    return list ? list->Count() : -1;
}

IPD_Annot* CAnnotTab::Annot(int pageIndex, int index) const
{
    IPD_AnnotList* list = Annots(pageIndex);
    return list ? list->GetAnnot(index) : nullptr;
}

IPD_Annot* CAnnotTab::LastAnnot(int pageIndex) const
{
    IPD_AnnotList* list = Annots(pageIndex);
    // Searches from the end and passes over popups: for a list of a note followed by its popup,
    // the note is returned. A missing list starts the loop at -1 and ends it at once.
    for (int i = list ? list->Count() - 1 : -1; i >= 0; --i)
        if (list->GetAnnot(i)->GetSubtype() != PD_ANNOT_POPUP)
            return list->GetAnnot(i);
    return nullptr;
}

// Needs an existing page. The result holds for the current zoom and scroll position only, so
// points are to be taken again after either changes.
QPoint CAnnotTab::At(int pageIndex, float x, float y) const
{
    QPoint point;
    CViewPage* page = Page(pageIndex);
    page->GetEnginePage();
    page->PageToDevicePoint(PointF{x, y}, &point);
    return point;
}

void Press(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    g_clock += 5000;
    SendMouse(view, QEvent::MouseButtonPress, point, button, button, modifiers);
}

void Move(COrvEdt_PDFView* view, QPoint point, bool leftDown, Qt::KeyboardModifiers modifiers)
{
    // A move has no button of its own; only the held buttons tell a drag from hovering.
    SendMouse(view, QEvent::MouseMove, point, Qt::NoButton, leftDown ? Qt::LeftButton : Qt::NoButton, modifiers);
}

void Release(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    SendMouse(view, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

void Drag(COrvEdt_PDFView* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers, int steps)
{
    Press(view, from, modifiers);
    // From x = 0 to 60 in six steps the moves are at 10, 20 and on to 60, so the pointer is
    // already at the end when the button is released.
    for (int i = 1; i <= steps; ++i)
        Move(view, from + (to - from) * i / steps, true, modifiers);
    Release(view, to, modifiers);
}

void Click(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers)
{
    Press(view, point, modifiers);
    Release(view, point, modifiers);
}

void DoubleClick(COrvEdt_PDFView* view, QPoint point)
{
    g_clock += 5000;
    SendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The second press comes 100 ms after the first. No MouseButtonDblClick event is sent, so the
    // pair can be told from two clicks only by its timestamps.
    g_clock += 100;
    SendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

void RightClick(COrvEdt_PDFView* view, QPoint point)
{
    Press(view, point, Qt::NoModifier, Qt::RightButton);
    Release(view, point, Qt::NoModifier, Qt::RightButton);
}

// Goes straight to the view and passes by the window's shortcuts; TypeKey() is for those.
void Key(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(view, &release);
}

void TypeKey(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* window = view->window();
    // Waits up to two seconds for the activation and then types in any case.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
    }
    view->setFocus();
    QTest::keyClick(view, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
}

void Settle(COrvEdt_PDFView* view)
{
    QDeadlineTimer deadline(5000);
    // Runs queued events first, as they may be what starts the render timer; the last call below
    // delivers what the rendering queued. After five seconds it returns without reporting a
    // failure. A null view only has its events run.
    QApplication::processEvents();
    while (view && view->ReadAhead().IsRenderTimerRunning() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
}

CModalAnswers::CModalAnswers(std::vector<Step> steps) : m_steps(std::move(steps)), m_timer(new QTimer)
{
    // A modal dialog runs its own event loop, in which this timer still fires; that is how a step
    // runs while the test is blocked. The lambda uses this, and the timer is owned by the object
    // and goes with it.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog may still be up at the next tick, so the one answered last is not answered
        // again. When the steps are used up, further dialogs stay open.
        if (!modal || modal == m_last || m_next >= m_steps.size())
            return;
        m_last = modal;
        // Noted before the step runs, since the step may close the dialog and destroy it.
        m_seen << QString::fromLatin1(modal->metaObject()->className());
        m_steps[m_next++](modal);
    });
    m_timer->start(20);
}

// Defined here because the header only declares QTimer, and unique_ptr needs the complete type to
// delete it.
CModalAnswers::~CModalAnswers() = default;

CModalAnswers::Step Answer(int result, std::function<void(QDialog*)> before)
{
    return [result, before](QWidget* widget) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        // A modal widget that is no dialog uses up the step without being closed.
        if (!dialog)
            return;
        if (before)
            before(dialog);
        // For a message box result is ignored: OK is clicked if it has that button, otherwise
        // Cancel, so it has to offer one of the two.
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            box->button(box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            return;
        }
        dialog->done(result);
    };
}

// Loads the file anew, apart from any open tab, so only what was saved counts. -1 means the file
// did not load; a missing page gives 0. The page is declared after the document and is released
// before it.
int AnnotsOfKindInFile(const QString& path, int pageIndex, int kind)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (document->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK)
        return -1;
    EngineRef<IPD_Page> page(document->GetPage(pageIndex));
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    int count = 0;
    for (int i = 0; list && i < list->Count(); ++i)
        count += list->GetAnnot(i)->GetSubtype() == kind ? 1 : 0;
    return count;
}

bool QpdfAccepts(const QString& path)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // Also false when qpdf cannot be started, so a test that asserts this fails without qpdf
    // rather than being skipped.
    if (!qpdf.waitForFinished(30000))
        return false;
    // 0: no errors; 3: warnings only.
    return qpdf.exitStatus() == QProcess::NormalExit && (qpdf.exitCode() == 0 || qpdf.exitCode() == 3);
}

}  // namespace annot_test
