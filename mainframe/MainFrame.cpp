#include "mainframe/MainFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "app/services/LangService.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"

CMainFrame::CMainFrame()
{
    // The name a second instance's hand-over and window searches know the frame by.
    setObjectName(QStringLiteral("OrvendPDFMainWnd"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    setCentralWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainFrame::OnCurrentTabChanged);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &CMainFrame::OnTabCloseRequested);
}

bool CMainFrame::LoadFrame()
{
    setWindowTitle(QStringLiteral("OrvendPDF"));
    setAcceptDrops(true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(1280, 800);
    resize(available.width() * 3 / 4, available.height() * 3 / 4);
    return true;
}

void CMainFrame::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

int CMainFrame::TabIndexOf(CChildFrame* frame) const
{
    return frame ? m_tabs->indexOf(frame) : -1;
}

void CMainFrame::AddDocumentTab(CChildFrame* frame)
{
    if (!frame || TabIndexOf(frame) >= 0)
        return;
    m_tabStates.insert(frame, 0);
    const int index = m_tabs->addTab(frame, MakeTabText(frame->GetDocumentTitle(), 0, 0));
    m_tabs->setCurrentIndex(index);
}

void CMainFrame::ActivateDocumentTab(CChildFrame* frame)
{
    const int index = TabIndexOf(frame);
    if (index >= 0 && m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
}

void CMainFrame::RemoveDocumentTab(CChildFrame* frame)
{
    const int index = TabIndexOf(frame);
    if (index >= 0)
        m_tabs->removeTab(index);
}

COrvendPDFView* CMainFrame::GetActiveDocView() const
{
    return static_cast<COrvendPDFView*>(m_activeDocView.data());
}

void CMainFrame::SetActiveDocView(COrvendPDFView* view)
{
    m_activeDocView = view;
}

CChildFrame* CMainFrame::GetActiveChildFrame() const
{
    return qobject_cast<CChildFrame*>(m_tabs->currentWidget());
}

QString CMainFrame::MakeTabText(const QString& title, int modified, int encrypted)
{
    QString text = title;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot >= 1 && text.right(3).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        text.truncate(dot);
    if (encrypted)
        text += QLatin1Char('[') + LoadLangString("OrvendPDF", 33978) + QLatin1Char(']');
    if (modified)
        text += QLatin1Char('*');
    return text;
}

void CMainFrame::UpdateTabTitle(const QString& title, int modified, int encrypted)
{
    UpdateTabTitleOf(GetActiveChildFrame(), title, modified, encrypted);
}

void CMainFrame::UpdateTabTitleOf(CChildFrame* frame, const QString& title, int modified, int encrypted)
{
    const int index = TabIndexOf(frame);
    if (index < 0)
        return;
    QString base = frame->GetDocumentTitle();
    if (base.isEmpty())
        base = title;
    m_tabs->setTabText(index, MakeTabText(base, modified, encrypted));
}

void CMainFrame::SetTabState(CChildFrame* frame, int state)
{
    if (TabIndexOf(frame) >= 0 || m_tabStates.contains(frame))
        m_tabStates.insert(frame, state);
}

int CMainFrame::GetTabState(CChildFrame* frame) const
{
    return m_tabStates.value(frame, -1);
}

void CMainFrame::OnCurrentTabChanged(int /*index*/)
{
    CChildFrame* activated = GetActiveChildFrame();
    auto* deactivated = static_cast<CChildFrame*>(m_activeFrame.data());
    if (activated == deactivated)
        return;
    m_activeFrame = activated;
    if (deactivated)
        deactivated->OnMDIActivate(false, activated, deactivated);
    if (activated)
        activated->OnMDIActivate(true, activated, deactivated);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    QList<CChildFrame*> frames;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto* frame = qobject_cast<CChildFrame*>(m_tabs->widget(i)))
            frames << frame;
    }
    // The find bar of the first tab closes before the save questions.
    if (!frames.isEmpty()) {
        if (COrvendPDFView* view = frames.front()->GetDocView())
            view->OnFindClose();
    }
    for (CChildFrame* frame : frames) {
        if (!frame->close()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::OnTabCloseRequested(int index)
{
    if (auto* frame = qobject_cast<CChildFrame*>(m_tabs->widget(index)))
        frame->close();
}

void CMainFrame::EnterFullScreen()
{
    if (m_fullScreen)
        return;
    m_wasMaximized = isMaximized();
    m_savedGeometry = geometry();
    m_fullScreen = 1;
    m_tabs->tabBar()->hide();
    showFullScreen();
}

void CMainFrame::ExitFullScreen()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = 0;
    setUpdatesEnabled(false);
    if (m_wasMaximized) {
        showMaximized();
    } else {
        showNormal();
        if (m_savedGeometry.isValid())
            setGeometry(m_savedGeometry);
    }
    m_tabs->tabBar()->show();
    setUpdatesEnabled(true);
    update();
}
