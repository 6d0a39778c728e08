#pragma once
// The two-pixel line along the top edge of the document area, under the tool pane.
#include <QWidget>

class CSeparatorWnd : public QWidget {
    Q_OBJECT
public:
    explicit CSeparatorWnd(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
