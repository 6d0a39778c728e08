/*
 * Combines a child edit for the current page with a slash and page count painted by the element
 * itself. Measure reserves the width, SetRect places the edit, and Paint derives the other
 * positions from the edit's actual geometry, so the offsets in these three must be changed
 * together. Page and relayout requests leave as synchronous window messages.
 */
#include "uikit/UiPageBoxElement.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "uikit/PageNumberEdit.h"
#include "uikit/UiWindowMessageEvent.h"

CUiPageBoxElement::CUiPageBoxElement() = default;

CUiPageBoxElement::~CUiPageBoxElement()
{
    delete m_edit.data();
}

void CUiPageBoxElement::Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent,
                             QWidget* owner, const QString& iconPath, int commandId)
{
    CUiEditElement::Init(text, tooltip, rect, parent, owner, iconPath, commandId);
    if (!parent || m_edit)
        return;
    m_edit = new CPageNumberEdit(this, commandId, parent);
    m_edit->setFont(ElementFont());
    m_edit->show();
}

CPageNumberEdit* CUiPageBoxElement::GetEdit() const
{
    return m_edit.data();
}

QFont CUiPageBoxElement::ElementFont() const
{
    if (GetFont())
        return *GetFont();
    return GetParentWindow() ? GetParentWindow()->font() : QFont();
}

QSize CUiPageBoxElement::MeasureString(const QString& text) const
{
    return QFontMetrics(ElementFont()).size(Qt::TextSingleLine, text);
}

QSize CUiPageBoxElement::MeasureNumber(int number, bool placeholder) const
{
    // With placeholder set, 0 takes the width of 99, which leaves room for two digits before real
    // numbers arrive.
    return MeasureString(QString::number(placeholder && number == 0 ? 99 : number));
}

void CUiPageBoxElement::Measure(int* cx, int* cy, int /*withText*/)
{
    // For text widths 16, 4 and 24 the total is 24 + 8 + 4 + 10 + 24 + 30 = 100. Paint then starts
    // the count at x 64 and ends it at 92, which leaves 28 pixels for its 24.
    const QSize a = MeasureNumber(m_current, true);
    const int b = MeasureString(QStringLiteral("/")).width();
    const int c = MeasureNumber(m_count, true).width();
    *cx = (a.width() + 8) + 8 + b + 10 + c + 30;
    *cy = a.height() + 8;
    if (m_edit)
        m_edit->setFont(ElementFont());
}

void CUiPageBoxElement::SetRect(const QRect& rect)
{
    CUiEditElement::SetRect(rect);
    if (!m_edit)
        return;
    const QSize number = MeasureNumber(m_current, true);
    int top = rect.y() + rect.height() - number.height();
    const int lift = (rect.height() - number.height()) / 2;
    // In a 40 high rectangle a 20 high number goes from top 20 up to 10, the middle. When the
    // rectangle is lower than the number, the edit stays aligned to its bottom.
    if (lift > 0)
        top -= lift;
    m_edit->setGeometry(rect.x() + 4, top, number.width() + 8, number.height());
}

void CUiPageBoxElement::Paint(QPainter& painter)
{
    if (!IsVisible() || !m_edit)
        return;
    const QRect edit = m_edit->geometry();
    const int left = edit.x(), top = edit.y();
    const int right = edit.x() + edit.width(), bottom = edit.y() + edit.height();
    painter.save();
    painter.setFont(ElementFont());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(left - 2, bottom, right + 2, bottom);
    const int slashWidth = MeasureString(QStringLiteral("/")).width();
    const QRect slash(right + 18, top, slashWidth, bottom - top);
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip | Qt::TextSingleLine;
    painter.drawText(slash, flags, QStringLiteral("/"));
    const int countRight = GetRect().x() + GetRect().width() - 8;
    // The clamp avoids a negative width in a narrow element; Qt::TextDontClip still lets the
    // number draw beyond its rectangle.
    const QRect count(slash.x() + 18, top, std::max(0, countRight - (slash.x() + 18)), bottom - top);
    painter.drawText(count, flags, QString::number(m_count));
    painter.restore();
}

CUiButton* CUiPageBoxElement::SetVisible(int shown)
{
    CUiEditElement::SetVisible(shown);
    if (m_edit)
        m_edit->setVisible(shown != 0);
    return this;
}

void CUiPageBoxElement::LockRedraw()
{
    if (m_edit)
        m_edit->setUpdatesEnabled(false);
}

void CUiPageBoxElement::UnlockRedraw()
{
    if (m_edit && IsVisible())
        m_edit->setUpdatesEnabled(true);
}

void CUiPageBoxElement::SetPageNumbers(int current, int count)
{
    m_current = current;
    m_count = count;
    // Only the text changes here; the edit's width is set in SetRect.
    if (m_edit)
        m_edit->setText(QString::number(current));
}

int CUiPageBoxElement::NeedsResize(int pageNumber) const
{
    if (!m_edit)
        return 0;
    // The test is for inequality, so a number that became narrower asks for a resize as well.
    return m_edit->width() != MeasureNumber(pageNumber, false).width() + 8 ? 1 : 0;
}

void CUiPageBoxElement::SendPage(int pageNumber)
{
    CUiWindowMessageEvent::Send(CommandTarget(), static_cast<unsigned>(GetCommandId()), pageNumber, pageNumber);
}

void CUiPageBoxElement::RequestRelayout(int number)
{
    // The receiver runs before this returns and may already have changed this element's geometry.
    CUiWindowMessageEvent::Send(GetParentWindow(), kRelayoutMessage, number, number);
}
