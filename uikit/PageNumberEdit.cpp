/*
 * Turns typing in a page box into navigation. keyPressEvent sorts the keys: shortcuts and editing
 * keys go straight to QLineEdit, unsuitable characters are dropped, and accepted ones are first
 * applied to the text and then handed to AfterKey. That reads the number back from the text,
 * passes it to the page box element and asks for a new layout when the edit is getting too narrow.
 */
#include "uikit/PageNumberEdit.h"

#include <QKeyEvent>

#include "uikit/UiPageBoxElement.h"

CPageNumberEdit::CPageNumberEdit(CUiPageBoxElement* element, int commandId, QWidget* parent)
    : QLineEdit(parent), m_element(element), m_commandId(commandId)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::ClickFocus);
}

// Stops at the first non-digit, so "12.5" gives 12. Growth ends once the value passes 100000000,
// so the largest result, 1000000009, still fits an int.
int CPageNumberEdit::LeadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        value = value > 100000000 ? value : value * 10 + c.digitValue();
    }
    return value;
}

void CPageNumberEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool backspace = key == Qt::Key_Backspace;
    QChar typed;
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (shortcut) {
        // Select all, copy, paste and the like are no typed characters.
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (enter || backspace) {
        // Control characters stand for the two keys so that AfterKey can tell them from typed
        // text.
        typed = enter ? QChar(u'\r') : QChar(u'\b');
    } else if (text.size() == 1 && text.at(0).isPrint()) {
        typed = text.at(0);
        // isDigit also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
        if (!(typed.isDigit() && typed.unicode() < 128) && typed != u'.')
            return;  // dropped, as the control never sees it
    } else {
        // Moves, deletions and shortcuts are not typed characters: the edit handles them.
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Must run before AfterKey, which reads the text with this key already applied.
    QLineEdit::keyPressEvent(event);
    AfterKey(typed);
}

void CPageNumberEdit::AfterKey(const QChar& key)
{
    // An emptied box sends nothing, so deleting the last digit does not navigate.
    if (text().isEmpty() || !m_element)
        return;
    const int count = m_element->GetPageCount();
    int n = LeadingNumber(text());
    if (n >= count)
        n = count;
    m_element->SendPage(n);
    m_element->SetPageNumbers(n, count);
    if (key == u'\r')
        return;
    if (key == u'\b') {
        end(false);
        if (n > 99)
            m_element->RequestRelayout(n);
        return;
    }
    // Tests for room before it is needed: below the page count a further digit may follow, so "12"
    // is measured as "120"; at the count no longer number is possible, so the count itself is
    // measured.
    const QString sample = n >= count ? QString::number(count) : text() + QLatin1Char('0');
    if (m_element->MeasureString(sample).width() > width()) {
        m_element->SetPageNumbers(n, count);
        m_element->RequestRelayout(n);
        // Writing the number back also drops leading zeros and anything after a '.'.
        setText(QString::number(n));
        end(false);
        return;
    }
    const int again = LeadingNumber(text());
    m_element->SetPageNumbers(again, count);
    m_element->SendPage(again);
    end(false);
}
