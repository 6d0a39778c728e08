#pragma once
// CNavPane: the base of the panes of the navigation panel. The panel makes a pane the first time
// its button is chosen, calls OnInitialUpdate once, and shows it under its header bar; a pane
// shown again gets OnShown (it loads what it could not load before).
#include <QWidget>

#include "navigation/NavContext.h"

class CNavPaneTitleBar;

class CNavPane : public QWidget {
    Q_OBJECT
public:
    CNavPane(const CNavContext& context, QWidget* parent);

    virtual void OnInitialUpdate() {}
    virtual void OnShown() {}
    // The header bar above the pane, made by the pane (the panel owns it).
    virtual CNavPaneTitleBar* CreateHeader(QWidget* parent) = 0;

    const CNavContext& Context() const { return m_context; }

protected:
    void showEvent(QShowEvent* event) override;
    // Esc, F11 and Ctrl+P go to the page view, as in every pane.
    bool ForwardViewKey(int key, Qt::KeyboardModifiers modifiers);

    CNavContext m_context;
};
