#pragma once
// A hot tile with an icon, an optional side icon (a chevron), a bold title and a bold
// subtitle (the account pop-up's entries).
#include <QFont>
#include <QImage>
#include <QWidget>

#include "uikit/DrawingHelpers.h"

class CIconTextStatic : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QImage icon;
        QImage sideIcon;
        QString title;
        QString subtitle;
    };

    explicit CIconTextStatic(QWidget* parent = nullptr);

    void SetContent(const Content& content);
    void SetBkColors(ColorRef normal, ColorRef hover, ColorRef disabled);
    bool IsHovered() const { return m_hover; }
    const Content& GetContent() const { return m_content; }
    const QFont& TitleFont() const { return m_titleFont; }
    const QFont& SubtitleFont() const { return m_subtitleFont; }

    // Where the parts go in the client rectangle c.
    struct Layout {
        QPoint icon;
        QPoint sideIcon;
        QRect title;
        QRect subtitle;
    };
    static Layout ComputeLayout(const QRect& c, const QSize& icon, const QSize& sideIcon, int titleHeight,
                                int subtitleHeight);
    // The parts' places in this tile as it paints them.
    Layout CurrentLayout() const;

Q_SIGNALS:
    // A left-button press and release inside the tile.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ColorRef m_bkColors[3] = {0xFFFFFF, 0xFFFFFF, 0};
    bool m_hover = false;
    Content m_content;
    QFont m_titleFont;
    QFont m_subtitleFont;
    bool m_showSideIcon = true;
    bool m_pressed = false;
};
