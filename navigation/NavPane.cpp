/*
 * Turns each Qt show event into a call of the pane's OnShown hook, and hands Esc, F11 and Ctrl+P
 * to the page view; without a page view it answers false, so the caller handles the key itself.
 */
#include "navigation/NavPane.h"

#include "document/view/OrvEdt_PDFView.h"

CNavPane::CNavPane(const CNavContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
}

void CNavPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    OnShown();
}

bool CNavPane::ForwardViewKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool viewKey =
        key == Qt::Key_Escape || key == Qt::Key_F11 || (key == Qt::Key_P && (modifiers & Qt::ControlModifier));
    if (!viewKey || !m_context.pageView)
        return false;
    m_context.pageView->OnKeyDown(key, modifiers, false);
    return true;
}
