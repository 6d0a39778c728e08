#pragma once
// Fixtures of the annotation tests: a host with the program's tools and modules (the annotation
// module among them), documents opened into tabs of an offscreen main frame, real pointer and
// key events on the page view, PDFs with text and links, and answers for the modal dialogs.
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "app/Host.h"
#include "engine/EngineTypes.h"

class CAnnotPanes;
class CChildFrame;
class CMainFrame;
class COrvEdt_PDFView;
class COrvendPDFDoc;
class CViewPage;
class IPD_Annot;
class IPD_AnnotList;
class QDialog;
class QTimer;
class QWidget;

namespace annot_test {

// The test program's host: the application's registries with "Hand", "Base", "SelectText" and
// the annotation module; the open test document is the active one; documents asked to be opened
// are only recorded.
class CTestHost : public CHost {
public:
    IDocument* GetActiveDocument() override { return m_active; }
    IDocument* OpenDocumentFile(const QString& path) override
    {
        opened << path;
        return nullptr;
    }
    void SetActive(IDocument* document) { m_active = document; }
    // A tool's pane goes to the tool pane of the test's main window, as the application hands it.
    void SetCommandPopup(unsigned commandId, QWidget* popup) override;
    QStringList opened;
    CMainFrame* mainFrame = nullptr;

private:
    IDocument* m_active = nullptr;
};

CTestHost* Host();
// The annotation module's notes and panes.
CAnnotPanes* Panes();

// One line of text on a page: baseline at (x, y), Helvetica 12 pt.
struct TextLine {
    float x = 72;
    float y = 700;
    QString text;
};
// A PDF of 612 × 792 point pages (or the size given), each with its lines; extraObjects are added after the pages and
// each page's /Annots lists the annotation objects given for it (object numbers).
bool WriteTextPdf(const QString& path, const QList<QList<TextLine>>& pages, const QList<QByteArray>& extraObjects = {},
                  const QList<QList<int>>& annotsOfPages = {}, int pageWidth = 612, int pageHeight = 792);
// Object number of the first extra object of WriteTextPdf for that many pages.
int FirstExtraObject(int pageCount);

QString ScratchPath(const QString& name);

// A PDF of two pages: page 1 holds, in this order, a square, a line, a note, a polygon of three
// and one of five vertices and an ink of two strokes, and a line of text at the top; page 2 a
// square. Written to the scratch folder under name.
enum ShapesFixture { kSquare, kLine, kNote, kPolygon3, kPolygon5, kInk };
QString WriteShapesPdf(const QString& name);

// A document opened into a tab of an offscreen main frame, active in the host, its page view
// rendered.
class CAnnotTab {
public:
    explicit CAnnotTab(const QString& path, int width = 1000, int height = 900);
    ~CAnnotTab();
    bool IsOpen() const { return m_document != nullptr; }
    COrvendPDFDoc* Document() const { return m_document; }
    COrvEdt_PDFView* View() const;
    CViewPage* Page(int index) const;
    IPD_AnnotList* Annots(int pageIndex) const;
    int AnnotCount(int pageIndex) const;
    IPD_Annot* Annot(int pageIndex, int index) const;
    // The last annotation of the page that is not a popup.
    IPD_Annot* LastAnnot(int pageIndex) const;
    // The view point of a page-space point.
    QPoint At(int pageIndex, float x, float y) const;
    QString Path() const { return m_path; }
    CMainFrame* MainWindow() const { return m_mainFrame.get(); }
    // Closes the main window as the user does, answering the save question with answer (the
    // save prompt's result); false when the window stayed open.
    bool CloseMainWindow(int answer);

private:
    std::unique_ptr<CMainFrame> m_mainFrame;
    CChildFrame* m_frame = nullptr;
    COrvendPDFDoc* m_document = nullptr;
    QString m_path;
};

// Real input on the page view's viewport. Presses are far apart in time, so that no two of them
// make a double click, except in DoubleClick.
void Press(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton);
void Move(COrvEdt_PDFView* view, QPoint point, bool leftDown, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Release(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton);
// A press, moves in steps along the way and a release.
void Drag(COrvEdt_PDFView* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          int steps = 6);
void Click(COrvEdt_PDFView* view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClick(COrvEdt_PDFView* view, QPoint point);
void RightClick(COrvEdt_PDFView* view, QPoint point);
// Real input on any widget (a note, a pane): a click, and a drag with the left button.
void ClickOn(QWidget* widget, QPoint point);
void DragOn(QWidget* widget, QPoint from, QPoint to, int steps = 5);
void Key(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key typed into the page view as the window system delivers it: the main window's shortcuts
// (Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Y...) see it first, then the focused view. The main window is
// made the active one, as shortcuts of an inactive window do not fire.
void TypeKey(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Lets queued events and the viewer's rendering run.
void Settle(COrvEdt_PDFView* view);

// Answers modal dialogs as they come up, one step each, while it lives.
class CModalAnswers {
public:
    using Step = std::function<void(QWidget*)>;
    explicit CModalAnswers(std::vector<Step> steps);
    ~CModalAnswers();
    QStringList Seen() const { return m_seen; }
    int Remaining() const { return int(m_steps.size() - m_next); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QStringList m_seen;
    QWidget* m_last = nullptr;
    std::unique_ptr<QTimer> m_timer;
};
// Closes a dialog with done(result) (1 OK, 2 cancel), or a message box with its first button.
CModalAnswers::Step Answer(int result, std::function<void(QDialog*)> before = {});

// The engine's view of a saved file: how many annotations of a kind page pageIndex holds.
int AnnotsOfKindInFile(const QString& path, int pageIndex, int kind);
bool QpdfAccepts(const QString& path);

}  // namespace annot_test
