#pragma once
// An edit that shows a grey hint text while it is empty and draws its own frame: white, with a
// single line along the bottom that turns to the accent colour while the edit has the focus.
#include <QLineEdit>

#include "uikit/DrawingHelpers.h"

class CPlaceholderEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr ColorRef kHintColour = 0x7D7D7D;
    static constexpr ColorRef kFocusLineColour = 0xFF4094;  // RGB(148,64,255)
    static constexpr unsigned kDefaultPlaceholderId = 34415;
    static constexpr int kEdge = 2;

    explicit CPlaceholderEdit(QWidget* parent = nullptr);

    // An explicit text wins; the id is used only while the text is empty.
    void SetPlaceholderText(const QString& text)
    {
        m_placeholderText = text;
        updateGeometry();
        update();
    }
    void SetPlaceholderId(unsigned id)
    {
        m_placeholderId = id;
        updateGeometry();
        update();
    }

    // The hint text: the one given, else the language text of the id.
    QString PlaceholderText() const;
    // Wide enough for the whole hint.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // True when the edit shows its hint: the trimmed text is empty or is the hint itself.
    bool ShowsPlaceholder() const;
    ColorRef BottomLineColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void PaintFrame(QPainter& painter) const;
    int HintWidth() const;

    QString m_placeholderText;
    unsigned m_placeholderId = kDefaultPlaceholderId;
};
