/*
 * Builds small PDFs object by object, loads them into engine documents, and drives a page view
 * with synthetic input. The two writers differ in the page tree they describe, and both hand their
 * object lists to BuildPdf, where position in the list fixes the object number. CTestDocument
 * loads the engine before it creates its document. The Send helpers deliver their events
 * synchronously, so the view's handlers have run on return, while rendering started by them goes
 * on in the event loop until WaitForRendering has pumped it.
 */
#include "PageViewTestSupport.h"

#include "common/PdfBuilder.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "engine/PDSDK.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QWheelEvent>

namespace pageview_test {

QByteArray BuildPdf(const QList<QByteArray>& objects)
{
    // Sizes are passed explicitly in both conversions, so a zero byte inside an object or in the
    // finished file does not cut it short. The returned array is a deep copy and outlives the
    // local string.
    std::vector<std::string> parts;
    for (const QByteArray& object : objects)
        parts.emplace_back(object.constData(), size_t(object.size()));
    const std::string pdf = orvend::test::BuildPdf(parts);
    return QByteArray(pdf.data(), qsizetype(pdf.size()));
}

bool WriteSquaresPdf(const QString& path, int pageCount, int width, int height)
{
    // 1 catalogue, 2 page tree, 3 shared content, then one object per page.
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Page i becomes object 4 + i because three objects come before the pages. With pageCount 2
    // the kids are "4 0 R 5 0 R ". Another object put in front of the pages would have to shift
    // this base too.
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    objects.append("<< /Type /Pages /Count " + QByteArray::number(pageCount) + " /Kids [" + kids + "] >>");
    const QByteArray content = "0 0 1 rg 50 50 100 100 re f";
    // Length counts the 27 content bytes alone; the line break before endstream is not part of the
    // stream.
    objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (int i = 0; i < pageCount; ++i)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " +
                       QByteArray::number(height) + "] /Contents 3 0 R >>");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(BuildPdf(objects)) > 0;
}

bool WriteSharedTreePdf(const QString& path, int branches, int leaves)
{
    // 1 catalogue, 2 root, 3 the shared branch, 4 the shared page, 5 its content.
    QByteArray branchKids, pageKids;
    // Repeating one reference multiplies pages without adding objects: 3 branches and 4 leaves
    // give 12 pages out of five objects.
    for (int i = 0; i < branches; ++i)
        branchKids += "3 0 R ";
    for (int i = 0; i < leaves; ++i)
        pageKids += "4 0 R ";
    const QByteArray content = "0 0 1 rg 50 50 100 100 re f";
    // The product is formed in 64 bits, since 100000 branches of 100000 leaves are 10000000000
    // pages, more than an int holds. The inner node counts just its own leaves.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count " + QByteArray::number(qint64(branches) * leaves) + " /Kids [" + branchKids + "] >>",
        "<< /Type /Pages /Parent 2 0 R /Count " + QByteArray::number(leaves) + " /Kids [" + pageKids + "] >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(BuildPdf(objects)) > 0;
}

CTestDocument::CTestDocument(const QString& path) : CEngineDocumentStub(nullptr, path)
{
    EnsureEngineLoaded();
    IPD_Document* document = PDSDK_NewDocument();
    // The member is set after a successful load and not before, so IsLoaded also tells whether the
    // file could be read. A document that failed to load is released here, as the destructor sees
    // m_engine alone.
    if (document && document->Load(path.toUtf8().constData(), 0) == PD_LOAD_OK)
        m_engine = document;
    else
        PDSDK_ReleaseDocument(document);
}

CTestDocument::~CTestDocument()
{
    PDSDK_ReleaseDocument(m_engine);
}

void EnsureEngineLoaded()
{
    // Repeated calls skip the load, so each fixture can ask for the engine without knowing who
    // came first.
    if (!PDF_IsSDKLoaded())
        PDF_LoadSDK(nullptr);
}

bool WaitForRendering(COrvEdt_PDFView* view, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The deadline is tested at the end of a pass, so events are pumped at least once even with a
    // timeout of 0. A timeout of -1 never expires.
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!view->ReadAhead().IsRenderTimerRunning()) {
            // What the last piece posted (a repaint, the next pages' jobs) may start the timer
            // again: done only when it stays stopped after that too.
            QApplication::processEvents();
            if (!view->ReadAhead().IsRenderTimerRunning())
                return true;
        }
        if (deadline.hasExpired())
            return false;
    }
}

void SendWheel(COrvEdt_PDFView* view, QPoint point, int delta, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = view->viewport();
    // The movement is given as a vertical angle with an empty pixel delta, as a plain mouse wheel
    // reports it; 120 is one notch in Qt's units.
    QWheelEvent event(QPointF(point), QPointF(target->mapToGlobal(point)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void SendPress(COrvEdt_PDFView* view, QPoint point, Qt::MouseButton button, ulong timestamp)
{
    QWidget* target = view->viewport();
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(point), QPointF(target->mapToGlobal(point)), button, button,
                      Qt::NoModifier);
    // The caller chooses the time, so a test can place two presses close together or far apart
    // without sleeping.
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

void SendRelease(COrvEdt_PDFView* view, QPoint point, Qt::MouseButton button, ulong timestamp)
{
    QWidget* target = view->viewport();
    // The held buttons are empty here because Qt reports the state after the event, when the
    // released button is already up.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(point), QPointF(target->mapToGlobal(point)), button,
                      Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

void SendKey(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the view itself and not to its viewport. The events carry no text, so a handler
    // has to go by the key code.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(view, &release);
}

}  // namespace pageview_test
