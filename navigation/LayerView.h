#pragma once
// COrvEdt_LayerView: the layers pane. It lists nothing: it shows the empty state "无图层" under a
// header whose only button (options) is disabled.
#include "navigation/EmptyState.h"
#include "navigation/NavPane.h"

class COrvEdt_LayerView : public CNavPane {
    Q_OBJECT
public:
    COrvEdt_LayerView(const CNavContext& context, QWidget* parent);
    CNavPaneTitleBar* CreateHeader(QWidget* parent) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CEmptyState m_empty{34251};
};
