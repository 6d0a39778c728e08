#pragma once
// A button drawn as a hyperlink: underlined text on the dialog's own background.
#include <QAbstractButton>

#include "uikit/DrawingHelpers.h"

class CLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr ColorRef kLinkColour = 0xFF0000;  // RGB(0,0,255)

    explicit CLinkButton(QWidget* parent = nullptr);
    CLinkButton(const QString& text, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
