#include "uikit/FindEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "uikit/UiButton.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiFindBoxElement.h"

CFindEdit::CFindEdit(CUiFindBoxElement* element, int commandId, QWidget* parent)
    : QLineEdit(parent), m_element(element), m_commandId(commandId), m_background(QColor::fromRgb(kUnfocused))
{
    setFrame(false);
    // Focus comes by a click only: the window's keys stay with the document until then.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateClearButton(); });
}

void CFindEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!m_element)
        return;
    m_element->SetText(text(), false);
    QWidget* target = m_element->GetCommandTarget();
    if (!target)
        target = GetCommandMainWindow();
    if (target) {
        CUiCommandEvent command(m_commandId);
        QCoreApplication::sendEvent(target, &command);
    }
}

void CFindEdit::UpdateClearButton()
{
    if (!m_clearButton)
        return;
    m_clearButton->SetVisible(text().isEmpty() ? 0 : 1);
    if (QWidget* window = m_clearButton->GetParentWindow())
        window->update(m_clearButton->GetRect().adjusted(-4, -4, 4, 4));
}

void CFindEdit::focusInEvent(QFocusEvent* event)
{
    m_background = Qt::white;
    update();
    QLineEdit::focusInEvent(event);
}

void CFindEdit::focusOutEvent(QFocusEvent* event)
{
    m_background = QColor::fromRgb(kUnfocused);
    update();
    QLineEdit::focusOutEvent(event);
}

void CFindEdit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, m_background);
    if (palette != this->palette())
        setPalette(palette);
    QLineEdit::paintEvent(event);
}
