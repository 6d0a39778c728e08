#pragma once
// CNavIconButton: an icon-only button of the navigation panel (pane buttons of the strip, command
// buttons of the header bars). The icon is a PDF icon of the skin folder rendered at the button's
// icon size; without the file the button shows its tooltip's first letter. Hover, pressed and
// checked backgrounds are painted as round rectangles. A click (press and release on the button,
// enabled) emits clicked(id); a button with a menu opens it below itself instead and emits the
// chosen action's command id.
#include <QAbstractButton>
#include <QImage>

class QMenu;

class CNavIconButton : public QAbstractButton {
    Q_OBJECT
public:
    CNavIconButton(unsigned commandId, const QString& iconPath, const QString& tooltip, int iconSize, QWidget* parent);

    unsigned CommandId() const { return m_commandId; }
    void SetColors(const QColor& hover, const QColor& pressed, const QColor& checked);
    void SetCellSize(const QSize& size) { m_cell = size; }
    // The menu opened on a press (owned by the caller); its actions carry command ids as data.
    void SetMenu(QMenu* menu) { m_menu = menu; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void commandTriggered(unsigned commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    unsigned m_commandId;
    QImage m_icon;
    QString m_letter;
    int m_iconSize;
    QSize m_cell;
    QColor m_hover{0xDC, 0xDE, 0xEB};
    QColor m_pressed{0xC4, 0xC6, 0xC8};
    QColor m_checked{0xC4, 0xC6, 0xC8};
    bool m_hovered = false;
    QMenu* m_menu = nullptr;
};
