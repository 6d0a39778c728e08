/*
 * Pairs a toolbar element with a real child edit widget. The element keeps the search text and the
 * clear button, and passes rectangle, font and visibility on to the edit. The edit is created by
 * the first Init that has a parent, so the methods here check m_edit before using it.
 */
#include "uikit/UiFindBoxElement.h"

#include <QFontMetrics>
#include <QWidget>

#include "uikit/FindEdit.h"

CUiFindBoxElement::~CUiFindBoxElement()
{
    // The QPointer turns null if the edit was destroyed earlier, for example with a parent widget,
    // and deleting null does nothing.
    delete m_edit.data();
}

void CUiFindBoxElement::Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent,
                             QWidget* owner, const QString& iconPath, int commandId)
{
    CUiEditElement::Init(text, tooltip, rect, parent, owner, iconPath, commandId);
    if (!parent || m_edit)
        return;
    m_edit = new CFindEdit(this, commandId, parent);
    // The button may have been set before the edit existed; this hands it over late.
    m_edit->SetClearButton(m_clearButton);
    if (GetFont())
        m_edit->setFont(*GetFont());
    m_edit->show();
}

CFindEdit* CUiFindBoxElement::GetEditWindow() const
{
    return m_edit.data();
}

void CUiFindBoxElement::Measure(int* cx, int* cy, int /*withText*/)
{
    const QFont font = GetFont() ? *GetFont() : (GetParentWindow() ? GetParentWindow()->font() : QFont());
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, QString::fromLatin1(kWidthSample));
    *cx = size.width();
    *cy = size.height();
    if (m_edit)
        m_edit->setFont(font);
}

void CUiFindBoxElement::SetRect(const QRect& rect)
{
    CUiEditElement::SetRect(rect);
    if (m_edit)
        m_edit->setGeometry(rect);
}

void CUiFindBoxElement::Paint(QPainter& /*painter*/)
{
    // The group paints the box's ground; the edit draws the text.
}

CUiButton* CUiFindBoxElement::SetVisible(int shown)
{
    CUiEditElement::SetVisible(shown);
    if (m_edit)
        m_edit->setVisible(shown != 0);
    return this;
}

void CUiFindBoxElement::LockRedraw()
{
    if (m_edit)
        m_edit->setUpdatesEnabled(false);
}

void CUiFindBoxElement::UnlockRedraw()
{
    if (m_edit && IsVisible())
        m_edit->setUpdatesEnabled(true);
}

void CUiFindBoxElement::SetText(const QString& text, bool update)
{
    // Without update only the stored copy changes and the edit keeps what it shows.
    m_searchText = text;
    if (update && m_edit)
        m_edit->setText(text);
}

void CUiFindBoxElement::SetClearButton(CUiButton* button)
{
    m_clearButton = button;
    if (m_edit)
        m_edit->SetClearButton(button);
}
