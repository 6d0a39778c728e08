#pragma once
// Fixtures of the tab, tool and find-bar tests: PDFs with known text at known places, and a
// document opened through the real document class into a real child frame of an offscreen main
// frame, with the "Hand" and "SelectText" tools registered with the application's host.
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "document/frame/ChildFrame.h"

class CMainFrame;
class COrvEdt_PDFView;
class COrvendPDFDoc;
class CViewPage;
class IHost;

namespace viewb_test {

// One line of text: its baseline starts at (x, y) in page space; Helvetica 12 pt.
struct TextLine {
    float x = 72;
    float y = 700;
    QString text;
};

// Writes a PDF with one page per entry (612 points wide), each holding its lines.
bool WriteTextPdf(const QString& path, const QList<QList<TextLine>>& pages, int pageHeight = 792);

// The application's host, with "Hand" and "SelectText" registered once per test program.
IHost* ToolHost();

// A document opened into a tab of an offscreen main frame, page view bound and rendered.
class COpenTab {
public:
    explicit COpenTab(const QString& path, int width = 900, int height = 700);
    ~COpenTab();
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CChildFrame* Frame() const { return m_frame; }
    COrvendPDFDoc* Document() const { return m_document; }
    COrvEdt_PDFView* PageView() const;
    CViewPage* Page(int index) const;
    // The view point of a page-space point on the page.
    QPoint ViewPointOf(int pageIndex, float x, float y) const;

private:
    std::unique_ptr<CMainFrame> m_mainFrame;
    QPointer<CChildFrame> m_frame;
    COrvendPDFDoc* m_document = nullptr;
};

QString ScratchPath(const QString& name);

// Real pointer input on the page view's viewport.
void Press(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Move(COrvEdt_PDFView* view, QPoint point, bool leftDown);
void Release(COrvEdt_PDFView* view, QPoint point);
void DoubleClick(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace viewb_test
