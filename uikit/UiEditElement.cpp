/*
 * Adds a highlight behind the kit element's own painting and lets mouse clicks through only while
 * the element is shown. Paint draws the background first and then calls the base class, so
 * whatever the base draws lies on top. A sub-pane, once set, is exposed as the child group and
 * also changes the colour used while checked.
 */
#include "uikit/UiEditElement.h"

#include <QPainter>

#include "uikit/DrawingHelpers.h"
#include "uikit/UiEditGroup.h"

CUiEditElement::CUiEditElement() = default;

CUiEditElement::~CUiEditElement()
{
    delete m_subPane;
}

CUiElementGroup* CUiEditElement::GetChildGroup()
{
    return m_subPane;
}

void CUiEditElement::SetSubPane(CUiEditGroup* subPane)
{
    // Setting the current pane again must return here, or the delete below would leave the member
    // pointing at a destroyed group.
    if (subPane == m_subPane)
        return;
    delete m_subPane;
    m_subPane = subPane;
}

void CUiEditElement::SetEditFlags(int hover, int checked)
{
    m_hoverHighlight = hover;
    m_checkedHighlight = checked;
}

// The order of the tests sets the priority: a checked element with a sub-pane keeps the tab colour
// even under the pointer, while without one hover wins over checked.
UiColorRef CUiEditElement::HighlightColor(bool hasSubPane, bool checked, bool hovered, bool hoverFlag, bool checkedFlag)
{
    if (hasSubPane && checked)
        return kSelectedTabColor;
    if (hoverFlag && hovered)
        return kHoverColor;
    if (checkedFlag && checked)
        return kCheckedColor;
    return kNoColor;
}

void CUiEditElement::Paint(QPainter& painter)
{
    if (!IsSeparator() && IsVisible()) {
        const QRect r = GetRect();
        // A background picture replaces the rounded highlights altogether, even while it is not
        // drawn.
        if (!m_background.isNull()) {
            if (IsHovered() || IsChecked())
                painter.drawImage(0, r.y(), m_background);
        } else if (IsPressed() && m_hoverHighlight) {
            DrawRoundedPanel(painter, r.x() + 2, r.y() + 2, r.width(), r.height(), kPanelDivisor,
                             ColorFromColorRef(kHoverColor), 2.0f, true, ColorFromColorRef(kHoverColor));
        } else {
            const UiColorRef colour =
                HighlightColor(m_subPane != nullptr, IsChecked(), IsHovered(), m_hoverHighlight, m_checkedHighlight);
            if (colour != kNoColor) {
                // The panel reaches beyond the element by 4 pixels left and right and 2 above and
                // below, so a 100 × 30 element gets a 108 × 34 panel.
                const QRect grown = r.adjusted(-4, -2, 4, 2);
                DrawRoundedPanel(painter, grown.x(), grown.y(), grown.width(), grown.height(), kPanelDivisor,
                                 ColorFromColorRef(colour), 2.0f, true, ColorFromColorRef(colour));
            }
        }
    }
    // A disabled element's label greys out with its icon.
    const UiColorRef textColor = m_textColor;
    if (IsDisabled())
        m_textColor = kDisabledTextColor;
    // The grey is swapped in for this call only; restoring the member afterwards keeps the colour
    // the owner set for when the element is enabled again.
    CUiButton::Paint(painter);
    m_textColor = textColor;
}

void CUiEditElement::OnLButtonDown(int flags)
{
    if (IsVisible())
        CUiButton::OnLButtonDown(flags);
}

void CUiEditElement::OnLButtonUp(int flags)
{
    if (!IsVisible())
        return;
    if (IsChecked() && m_uncheckOnRelease)
        SetChecked(0);
    CUiButton::OnLButtonUp(flags);
}
