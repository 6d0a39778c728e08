#pragma once
// The text box of a popup note: plain text on the note's colour. It tells its note when it takes
// and loses the focus (losing it writes the text into the annotation) and when the pointer
// enters or leaves it (the note frames the box then). The wheel scrolls neither the box nor the
// page under the note.
#include <QPlainTextEdit>

class CPopupFrame;

class CPopupNoteEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    CPopupNoteEdit(CPopupFrame* frame, QWidget* parent);

    void SetBackgroundColor(const QColor& colour);
    bool IsHovered() const { return m_hovered; }
    bool HasFocusFlag() const { return m_focused; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CPopupFrame* m_frame;
    bool m_hovered = false;
    bool m_focused = false;
};
