#include "common/MainFrameTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "program/OrvendPDFApp.h"
#include "uikit/UiButton.h"
#include "uikit/UiTabElement.h"

namespace mainframe_test {

namespace {

std::string PdfString(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    bytes.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    return "(" + bytes.toStdString() + ")";
}

QAction* FindAction(QMenu* menu, unsigned command)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (FindAction(action->menu(), command))
                return action;
        } else if (action->data().toUInt() == command) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

bool WriteTextPdf(const QString& path, const QList<QStringList>& pages, int height)
{
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        std::string content;
        int y = height - 92;
        for (const QString& line : pages[i]) {
            content += "BT /F1 12 Tf 72 " + std::to_string(y) + " Td " + PdfString(line) + " Tj ET\n";
            y -= 20;
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + std::to_string(height) + "] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " +
                          std::to_string(5 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    QFile file(path);
    const std::string pdf = orvend::test::BuildPdf(objects);
    return file.open(QIODevice::WriteOnly) && file.write(pdf.data(), qint64(pdf.size())) == qint64(pdf.size());
}

QString ScratchPath(const QString& name)
{
    static const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("mainframe"));
    return dir + QLatin1Char('/') + name;
}

void CRunningProgram::SetUp()
{
    m_waitingAnswers = std::make_unique<QObject>();
    m_app = std::make_unique<COrvendPDFApp>();
    ASSERT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    CMainFrameServices services = frame->Services();
    services.chooseFilesToOpen = [this](QWidget*) {
        ++m_chooserCalls;
        return m_filesToOpen;
    };
    services.openUrl = [this](const QUrl& url) { m_openedUrls << url; };
    frame->SetServices(services);
    frame->resize(1280, 900);
    frame->activateWindow();
    (void)QTest::qWaitForWindowActive(frame, 2000);
    ProcessEvents();
}

void CRunningProgram::TearDown()
{
    m_waitingAnswers.reset();
    if (CMainFrame* frame = Frame())
        frame->SetSavePrompt([](const QString&, QWidget*) { return 7; });
    if (m_app)
        m_app->ExitInstance();
    m_app.reset();
}

CMainFrame* CRunningProgram::Frame() const
{
    return m_app ? m_app->MainFrame() : nullptr;
}

void CRunningProgram::OpenWithKeys(const QString& path)
{
    m_filesToOpen = {path};
    Keys(Qt::Key_O, Qt::ControlModifier);
    ProcessEvents();
}

CChildFrame* CRunningProgram::ActiveChild() const
{
    return Frame() ? Frame()->GetActiveChildFrame() : nullptr;
}

COrvendPDFDoc* CRunningProgram::ActiveDocument() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->GetActiveDocument() : nullptr;
}

COrvEdt_PDFView* CRunningProgram::ActivePageView() const
{
    CChildFrame* child = ActiveChild();
    COrvendPDFView* view = child ? child->GetDocView() : nullptr;
    return view ? view->GetPDFView() : nullptr;
}

int CRunningProgram::TabCount() const
{
    return Frame() && Frame()->GetTabBar() ? Frame()->GetTabBar()->GetTabCount() : 0;
}

void CRunningProgram::Click(QWidget* widget, const QPoint& point, Qt::MouseButton button)
{
    QTest::mouseMove(widget, point);
    QTest::mousePress(widget, button, Qt::NoModifier, point);
    QTest::mouseRelease(widget, button, Qt::NoModifier, point);
}

void CRunningProgram::ClickToolPane(unsigned command)
{
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    Frame()->GetToolPane()->OnIdleUpdateCmdUI();
    CUiButton* element = pane->FindElement(command);
    ASSERT_NE(element, nullptr) << command;
    ASSERT_TRUE(element->IsVisible()) << command;
    Click(pane, element->GetRect().center());
    ProcessEvents();
}

void CRunningProgram::ClickTab(unsigned tabCommand)
{
    CUiTabElement* tab = Frame()->GetToolPane()->FindTab(tabCommand);
    ASSERT_NE(tab, nullptr);
    Click(Frame()->GetToolPane(), tab->GetRect().center());
    ProcessEvents();
}

void CRunningProgram::Keys(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != Frame())
        target = Frame();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    ProcessEvents();
}

void CRunningProgram::AnswerNextMenu(unsigned command)
{
    // Each tick looks at the topmost open menu: the item itself is chosen with Enter; an item
    // whose submenu holds it is entered with the Right key, and the next tick goes on there.
    auto* timer = new QTimer(m_waitingAnswers.get());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, command] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (!command) {
            finish();
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        QAction* action = FindAction(menu, command);
        if (!action || !action->isEnabled()) {
            finish();
            ADD_FAILURE() << "no enabled item " << command;
            menu->close();
            return;
        }
        if (menu->activeAction() == action && action->menu())
            return;  // its submenu is opening
        menu->setActiveAction(action);
        if (action->menu()) {
            QTest::keyClick(menu, Qt::Key_Right);
            return;
        }
        finish();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start();
}

void CRunningProgram::AnswerNextModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer(m_waitingAnswers.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [this, timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        m_seenModals << QString::fromLatin1(modal->metaObject()->className());
        answer(modal);
    });
    timer->start();
}

void CRunningProgram::ProcessEvents(int ms)
{
    QApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace mainframe_test
