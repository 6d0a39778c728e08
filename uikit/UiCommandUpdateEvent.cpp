/*
 * Registers the query's own event type on first use and passes the owner's answers straight on to
 * the element, dropping them when it is null.
 */
#include "uikit/UiCommandUpdateEvent.h"

#include "uikit/UiButton.h"

QEvent::Type CUiCommandUpdateEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void CUiCommandUpdateEvent::Enable(bool enabled)
{
    if (m_element)
        m_element->Enable(enabled);
}

void CUiCommandUpdateEvent::SetCheck(int state)
{
    if (m_element)
        m_element->SetChecked(state != 0);
}
