#pragma once
// One document tab in the title bar: its rectangle, its state (normal, hovered, active), the
// title, the child frame of its document and its close button.
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

class CChildFrame;
class QFont;
class QPainter;

class CDocTabItem {
public:
    enum State { kNormal = 0, kHovered = 1, kActive = 2 };

    QRect rect;
    // Where the close icon was drawn, set by the last paint; empty without an icon.
    QRect closeRect;
    int state = kActive;
    QPointer<CChildFrame> frame;
    int closeHover = 0;
    QString title;
    // The close mark for the light active tab and for the dark other tabs.
    const QImage* closeIcon = nullptr;
    const QImage* closeIconDark = nullptr;
    const QFont* font = nullptr;
    // 1 while its frame closes, and after the user cancelled that close.
    int closeRefused = 0;

    void Paint(QPainter& painter);
    // The close button's rectangle for the tab's rectangle and an icon of iconSize.
    static QRect CloseRectFor(const QRect& tab, const QSize& iconSize);
    // The area the title is drawn in.
    static QRect TextRectFor(const QRect& tab);
};
