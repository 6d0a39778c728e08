/*
 * Hides a pane in response to input seen by an application-wide event filter. Start() installs the
 * filter and Stop() removes it; in between, eventFilter() sends pointer moves to OnPointer(),
 * handles presses and keys itself, and lets view repaints trigger a delayed check of the pane's
 * subject. Each of these ends in HidePane() when its rule is met. The pane is the parent of this
 * object and so outlives it.
 */
#include "annotations/panes/PaneHideRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "annotations/panes/PaneCard.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewCommands.h"

CPaneHideRules::CPaneHideRules(QWidget* pane) : QObject(pane), m_pane(pane)
{
}

CPaneHideRules::~CPaneHideRules()
{
    Stop();
}

void CPaneHideRules::SetView(COrvEdt_PDFView* view, bool keysToView)
{
    m_view = view;
    m_keysToView = keysToView;
}

void CPaneHideRules::Start()
{
    // A pane may open away from the pointer; leaving counts only after the pointer has been inside
    // since this start.
    m_inside = false;
    if (!m_started && qApp) {
        qApp->installEventFilter(this);
        m_started = true;
    }
}

void CPaneHideRules::Stop()
{
    m_inside = false;
    // qApp is null once the application object is destroyed.
    if (m_started && qApp)
        qApp->removeEventFilter(this);
    m_started = false;
}

IDocumentFrameHost* CPaneHideRules::FrameHost() const
{
    return m_view ? m_view->Commands().FrameHost() : nullptr;
}

bool CPaneHideRules::IsOwnButton(const QPoint& screenPoint) const
{
    IDocumentFrameHost* frame = FrameHost();
    // Without the test for a command, a hit test answering -1 would match the -1 that means no
    // button.
    return frame && m_commandId >= 0 && frame->ToolPaneHitTest(screenPoint, nullptr) == m_commandId;
}

void CPaneHideRules::ResetOwnTool() const
{
    if (IDocumentFrameHost* frame = FrameHost(); frame && m_commandId >= 0)
        frame->ResetToolButton(unsigned(m_commandId));
}

bool CPaneHideRules::BelongsToPane(QObject* object) const
{
    // Events arrive at child widgets such as sliders, so the parents are walked up to the pane.
    for (QObject* o = object; o; o = o->parent())
        if (o == m_pane)
            return true;
    return false;
}

void CPaneHideRules::HidePane()
{
    m_inside = false;
    m_pane->hide();
}

void CPaneHideRules::OnPointer(const QPoint& screenPoint)
{
    if (!m_pane->isVisible())
        return;
    if (IDocumentFrameHost* frame = FrameHost()) {
        // Tested before the buttons, so with this rule on even the pane's own button hides it.
        if (m_hideOverToolPane && frame->IsPointInWindow(screenPoint)) {
            HidePane();
            return;
        }
        const int command = frame->ToolPaneHitTest(screenPoint, nullptr);
        if (command >= 0 && command != m_commandId) {
            HidePane();
            return;
        }
    }
    if (!m_hideOnLeave)
        return;
    // The outer six pixels are the shadow, not the pane.
    const QRect body = QRect(m_pane->mapToGlobal(QPoint(0, 0)), m_pane->size())
                           .adjusted(PaneCard::kShadow, PaneCard::kShadow, -PaneCard::kShadow, -PaneCard::kShadow);
    // A 200 × 100 pane has a 188 × 88 body, so moving into the shadow already counts as leaving.
    // The pane's own button is exempt, and the pointer can go back to it.
    if (body.contains(screenPoint))
        m_inside = true;
    else if (m_inside && !IsOwnButton(screenPoint))
        HidePane();
}

void CPaneHideRules::CheckSubjectSoon()
{
    // Several repaints before the event loop runs again share one check.
    if (m_subjectCheckPending)
        return;
    // Hidden after the paint, not inside it.
    m_subjectCheckPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_subjectCheckPending = false;
            // The pane may have been hidden between the paint and this call, so visibility is
            // tested again.
            if (m_pane->isVisible() && m_subjectAlive && !m_subjectAlive())
                HidePane();
        },
        Qt::QueuedConnection);
}

bool CPaneHideRules::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_pane->isVisible())
        return false;
    // Handled before the popup test, so the subject is still checked while a list or dialog is
    // open.
    if (event->type() == QEvent::Paint) {
        if (m_subjectAlive && m_view && watched == m_view->viewport())
            CheckSubjectSoon();
        return false;
    }
    // The pane's own list, picker or colour dialog is in front: the pane stays meanwhile.
    QWidget* popup = QApplication::activePopupWidget();
    // A pane that is itself a popup window must not suspend its own rules.
    if ((popup && popup != m_pane) || QApplication::activeModalWidget())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: OnPointer(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()); return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!m_watchPresses)
            return false;
        // Uses the full rectangle, shadow included: a press on the shadow does not count as
        // outside.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The press goes on to whatever it landed on: a click on the page still reaches the view.
        if (!QRect(m_pane->mapToGlobal(QPoint(0, 0)), m_pane->size()).contains(at))
            HidePane();
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Comes before the ownership test, so Esc works whichever widget has the focus.
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress)
                HidePane();
            return true;
        }
        if (!BelongsToPane(watched))
            return false;
        // Keys meant for the pane go to the page view (the selected annotation's keys), or
        // nowhere for a pane that has no view to hand them to.
        if (m_keysToView && m_view) {
            // The copy passes through this filter again with the view as its target; as the view
            // is not inside the pane, it is let through. Returning true below then keeps the
            // original from the pane's widget.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(m_view.data(), &copy);
        }
        return true;
    }
    default: return false;
    }
}
