#pragma once
// The edit of the tool pane's search box. Enter stores the text in its element and sends the
// element's command (the search) to the command target; no line break is typed. The clear button
// is shown exactly while there is text. White while focused, light grey otherwise.
#include <QLineEdit>
#include <QPointer>

class CUiButton;
class CUiFindBoxElement;

class CFindEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QRgb kUnfocused = 0xFFEDEDED;  // RGB(237,237,237)

    CFindEdit(CUiFindBoxElement* element, int commandId, QWidget* parent);

    void SetClearButton(CUiButton* button) { m_clearButton = button; }
    QColor Background() const { return m_background; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateClearButton();

    CUiFindBoxElement* m_element;
    int m_commandId;
    CUiButton* m_clearButton = nullptr;
    QColor m_background;
};
