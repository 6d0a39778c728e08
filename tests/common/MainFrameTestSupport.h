#pragma once
// The running program in this process (the application object's whole start-up, the real main
// window), and real mouse and key input for it. The facilities that would open other programs'
// windows (file dialog, browser, restart) are answered by the fixture.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "program/OrvendPDFApp.h"

class CChildFrame;
class CMainFrame;
class COrvEdt_PDFView;
class COrvendPDFApp;
class COrvendPDFDoc;
class QWidget;

namespace mainframe_test {

// Writes a PDF of pages 612 wide and height high, each a list of lines of Helvetica 12 at
// (72, height − 92 − 20 × line).
bool WriteTextPdf(const QString& path, const QList<QStringList>& pages, int height = 792);
// A fresh path in the test's scratch folder.
QString ScratchPath(const QString& name);

class CRunningProgram : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CMainFrame* Frame() const;
    COrvendPDFApp* App() const { return m_app.get(); }
    // Opens a file through the file menu's Open as the user would (the dialog answered with path).
    void OpenWithKeys(const QString& path);
    CChildFrame* ActiveChild() const;
    COrvendPDFDoc* ActiveDocument() const;
    COrvEdt_PDFView* ActivePageView() const;
    int TabCount() const;

    // Real input: a click on a widget at a point of it; a click on a tool-pane element.
    static void Click(QWidget* widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton);
    void ClickToolPane(unsigned command);
    void ClickTab(unsigned tabCommand);
    // Keys to the window (shortcuts included).
    void Keys(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The next menu that opens gets command chosen by keyboard (0: closed with Esc); submenus are
    // searched too. Records the commands of the menu's enabled items.
    void AnswerNextMenu(unsigned command);
    // The next modal window gets answer(window) (runs from the event loop).
    void AnswerNextModal(std::function<void(QWidget*)> answer);
    void ProcessEvents(int ms = 0);

    QStringList m_filesToOpen;
    int m_chooserCalls = 0;
    QList<QUrl> m_openedUrls;
    QStringList m_seenModals;

private:
    std::unique_ptr<COrvendPDFApp> m_app;
    // The answers still waiting for a menu or modal window end with the test that set them: one
    // that nothing met must not answer the next test's windows into this test's freed fixture.
    std::unique_ptr<QObject> m_waitingAnswers;
};

}  // namespace mainframe_test
