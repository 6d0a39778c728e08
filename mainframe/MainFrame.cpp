#include "mainframe/MainFrame.h"

#include <QGuiApplication>
#include <QScreen>

CMainFrame::CMainFrame()
{
    // The name a second instance's hand-over and window searches know the frame by.
    setObjectName(QStringLiteral("OrvendPDFMainWnd"));
    setAttribute(Qt::WA_DeleteOnClose, false);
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
