#include "annotations/panes/PopupNoteEdit.h"

#include <QWheelEvent>

#include "annotations/panes/PopupFrame.h"

CPopupNoteEdit::CPopupNoteEdit(CPopupFrame* frame, QWidget* parent) : QPlainTextEdit(parent), m_frame(frame)
{
    // The note draws the frame around the box itself.
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_Hover);
}

void CPopupNoteEdit::SetBackgroundColor(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
}

void CPopupNoteEdit::focusInEvent(QFocusEvent* event)
{
    m_frame->OnEditFocusIn();
    QPlainTextEdit::focusInEvent(event);
    m_focused = true;
    m_frame->update();
}

void CPopupNoteEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_focused = false;
    m_frame->update();
    m_frame->OnEditFocusOut();
}

void CPopupNoteEdit::enterEvent(QEnterEvent* event)
{
    QPlainTextEdit::enterEvent(event);
    m_hovered = true;
    m_frame->update();
}

void CPopupNoteEdit::leaveEvent(QEvent* event)
{
    QPlainTextEdit::leaveEvent(event);
    m_hovered = false;
    m_frame->update();
}

void CPopupNoteEdit::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
