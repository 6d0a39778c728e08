#include "uikit/HoverAfterModal.h"

#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The leave Qt sends a control the pointer has left, with its hover leave where the control asks for one.
void SendLeave(QWidget* control, const QPoint& global)
{
    control->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);
    if (control->testAttribute(Qt::WA_Hover)) {
        QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(global), QPointF(control->mapFromGlobal(global)),
                               QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(control, &hoverLeave);
    }
    control->update();
}

}  // namespace

void FollowPointerLater(QWidget* widget)
{
    // Queued: called from a menu's action, the menu's own loop still holds the pointer until it returns.
    QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget->window())] {
        if (!window || QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return;
        const QPoint global = QCursor::pos();
        const QWidget* pointed = QApplication::widgetAt(global);
        QList<QWidget*> controls = window->findChildren<QWidget*>();
        controls.prepend(window);
        // Inner controls first, as Qt sends leaves.
        for (auto control = controls.rbegin(); control != controls.rend(); ++control)
            if ((*control)->testAttribute(Qt::WA_UnderMouse) && *control != pointed && !(*control)->isAncestorOf(pointed))
                SendLeave(*control, global);
    });
}
