#include "uikit/MessageBoxTitleFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

void CMessageBoxTitleFit::Install()
{
    QCoreApplication::instance()->installEventFilter(this);
}

int CMessageBoxTitleFit::WidthForTitle(const QMessageBox* box)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + kTitleBarReserve;
    const QScreen* screen = box->screen();
    return screen ? std::min(need, screen->availableGeometry().width()) : need;
}

bool CMessageBoxTitleFit::eventFilter(QObject* watched, QEvent* event)
{
    // Qt fixes the box's size as it is shown (and again when its texts change): each time, the
    // resize that follows is widened where the title needs it.
    if (event->type() == QEvent::Resize) {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && box->isWindow() && !box->windowTitle().isEmpty()) {
            const int need = WidthForTitle(box);
            if (box->width() < need)
                box->setFixedWidth(need);
        }
    }
    return QObject::eventFilter(watched, event);
}
