#pragma once
// The edit box of the newer dialogs: a flat single-colour frame, an optional thin line along
// the bottom edge that takes the accent colour while the edit has the focus, and a grey
// placeholder shown while the text (ignoring leading spaces) is empty.
#include <QLineEdit>

#include "uikit/DrawingHelpers.h"

class CFlatEdit : public QLineEdit {
    Q_OBJECT
public:
    // The width of the frame around the text area on every side.
    static constexpr int kEdge = 2;

    explicit CFlatEdit(QWidget* parent = nullptr);

    // Switches the bottom line on: mode 0 draws it always, mode 1 only while focused.
    void SetBorder(int mode, ColorRef colour1, ColorRef colour2);
    // The frame colour: owners pass the colour of the dialog behind the edit.
    CFlatEdit* SetFrameColor(ColorRef colour);
    void SetColors(ColorRef frame, ColorRef text, ColorRef background);
    CFlatEdit* SetMultiLine(bool multiLine);
    void SetCentered(bool centered);
    void SetPlaceholder(const QString& placeholder);

    // What the edit shows: the text without its leading spaces, or the placeholder when that is empty.
    static QString ShownText(const QString& text, const QString& placeholder);
    // Whether the line is drawn, and in which colour (accent while focused, grey otherwise).
    static bool BottomLineVisible(bool lineOn, int mode, bool focused);
    static ColorRef BottomLineColour(bool focused);
    bool PaintsItself() const;
    bool IsHovered() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintOwnText(QPainter& painter, const QString& shown, const QColor& colour, bool placeholder);
    void PaintFrame(QPainter& painter);

    QString m_placeholder;
    bool m_lineOn = false;
    int m_lineMode = 0;
    ColorRef m_lineColours[2] = {0xFFFFFF, 0xFFFFFF};
    ColorRef m_frameColour = 0xFFFFFF;
    ColorRef m_textColour = 0;
    ColorRef m_backgroundColour = 0xFFFFFF;
    bool m_centered = false;
    bool m_multiLine = false;
    bool m_hover = false;
};
