#pragma once
// A translucent black layer laid over the main window while a modal prompt is open. It is
// drawn with alpha over the window's own content (no copy of the screen is taken).
#include <QWidget>

class CMaskWnd : public QWidget {
    Q_OBJECT
public:
    // The constant opacity of the black layer, out of 255.
    static constexpr int kAlpha = 100;

    explicit CMaskWnd(QWidget* parent = nullptr);

    // Covers the whole of mainWindow and shows the layer.
    bool Create(QWidget* mainWindow);

protected:
    void paintEvent(QPaintEvent* event) override;
};
