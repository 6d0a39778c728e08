#pragma once
// Fixtures of the page-view tests: generated PDFs, a document over a real engine document, a view
// bound to it in an offscreen window, and helpers that send real input events and wait for the
// viewer's background rendering.
#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <memory>

#include "common/EngineDocumentStub.h"
#include "contracts/IDocument.h"

class COrvEdt_PDFView;
class CViewHistoryList;

#include <QByteArray>
#include <QList>

namespace pageview_test {

// The bytes of a hand-written PDF (orvend::test::BuildPdf) from Qt byte arrays; object i + 1 is
// objects[i] and object 1 is the catalogue.
QByteArray BuildPdf(const QList<QByteArray>& objects);

// Writes a PDF of pageCount pages of width × height points; page i carries a filled blue square
// 100 points wide whose lower-left corner is at (50, 50). Returns false when it cannot be written.
bool WriteSquaresPdf(const QString& path, int pageCount, int width = 612, int height = 792);

// Writes a PDF of a few hundred bytes whose page tree truly holds branches × leaves pages: the
// root's kids are one node named `branches` times, whose kids are one page named `leaves` times
// (every page the same page object, a blue square on it).
bool WriteSharedTreePdf(const QString& path, int branches, int leaves);

// A document over an engine document loaded from path, released with it.
class CTestDocument : public CEngineDocumentStub {
public:
    explicit CTestDocument(const QString& path);
    ~CTestDocument() override;
    bool IsLoaded() const { return m_engine != nullptr; }
};

// Loads the engine once for the test program.
void EnsureEngineLoaded();

// Waits (pumping events) until the view's viewer has nothing left to render.
::testing::AssertionResult WaitForRendering(COrvEdt_PDFView* view);

// Real input through the view's viewport, at view pixels.
void SendWheel(COrvEdt_PDFView* view, QPoint point, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SendPress(COrvEdt_PDFView* view, QPoint point, Qt::MouseButton button, ulong timestamp);
void SendRelease(COrvEdt_PDFView* view, QPoint point, Qt::MouseButton button, ulong timestamp);
void SendKey(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace pageview_test
